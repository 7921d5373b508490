// The texts of the game screen: the status line on row 1, the level bar on
// row 2, the sea line and the dirt rows, the command bar on row 24, a new
// board as it is dealt and the board rows of a refresh. Columns and rows
// given to these functions are board coordinates (column 1-24, row 1-19)
// unless the name says screen row; the texts place them on the screen.
#ifndef SCREEN_GAME_SCREEN_H_
#define SCREEN_GAME_SCREEN_H_

#include <array>
#include <string>

#include "codecs/game_limits.h"
#include "screen/cell_texts.h"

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
// Board row 2-19 as the refresh draws it: the borders and the 24 cells,
// column 1 first.
using BoardRowLooks = std::array<CellLook, kBoardColumns>;
std::string boardRowText(int boardRow, const BoardRowLooks& cells);
std::string oilCavernText(int column, int boardRow);
std::string rockText(int column, int boardRow);

#endif  // SCREEN_GAME_SCREEN_H_
