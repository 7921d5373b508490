// The game screen: the status line on row 1, the level bar on row 2, the sea
// line and the dirt rows, the command bar on row 24, a new board as it is
// dealt and the board part of a refresh. Rows and columns given to these
// operations are board coordinates (column 1-24, row 1-19); the drawings
// place them on the screen. Each operation sends its text(s) through the
// Terminal.
#ifndef SCREEN_GAME_SCREEN_H_
#define SCREEN_GAME_SCREEN_H_

#include <string>

#include "door/door.h"
#include "game/board.h"

// Sends one drawing: outText becomes text, then sendText.
void sendDrawing(Door& door, std::string text);

// Status fields, from the GameState and minutesLeft.
void drawMoneyField(Door& door);
void drawRigsField(Door& door);
// The dynamite field, then drawPipeStatus.
void drawDynamiteStatus(Door& door);
// The pipe-stock field, then the time field on row 24.
void drawPipeStatus(Door& door);

// The command bar, then the level bar (two sends).
void drawBars(Door& door);
void drawSeaLine(Door& door);
// The sea line, then the 18 dirt rows of a new board, one send each.
void drawGround(Door& door);
// One cavern or visible rock placed while a new board is dealt.
void drawOilCavern(Door& door, int column, int row);
void drawRock(Door& door, int column, int row);
// The 18 board rows 2-19 of a refresh, from the Board, one send each.
void drawBoard(Door& door);

// The texts behind the drawings above, without sending. Rows are screen
// rows where the name says so, else board rows.
//
// A count field: its glyph count times from its column, then one blank that
// clears the glyph left over when the count dropped by one; a count below 1
// is that blank alone.
std::string spareRigsFieldText(int spareRigs);  // row 1 from column 3
std::string dynamiteFieldText(int dynamite);    // row 1 from column 19
std::string pipeStockFieldText(int pipeStock);  // row 1 from column 34
// "$" and numberText of money, row 1 from column 66. Amounts of any length
// are written as plain digits.
std::string moneyFieldText(long long money);
// The minutes as given, padded with blanks to 3 columns, row 24 from 76.
std::string timeFieldText(const std::string& minutesLeft);
std::string commandBarText();
// REQUIRES: level 1-8 for the bar to fill columns 1 to 78 exactly.
std::string levelBarText(int level);
std::string seaLineText();
std::string dirtRowText(int screenRow);  // screen rows 6-23
// Board row 2-19 as the refresh draws it: the borders and 24 cell texts.
std::string boardRowText(const Board& board, int boardRow);
std::string oilCavernText(int column, int boardRow);
std::string rockText(int column, int boardRow);

#endif  // SCREEN_GAME_SCREEN_H_
