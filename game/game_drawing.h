// The game's drawing operations: each composes its text from the game's
// values (screen/) and sends it as one drawing through the Terminal. The
// engine decides; these draw. Columns and rows are board coordinates.
#ifndef GAME_GAME_DRAWING_H_
#define GAME_GAME_DRAWING_H_

#include "door/door.h"
#include "game/board.h"
#include "game/game_state.h"
#include "screen/game_screen.h"

// The status line's fields.
void drawMoneyField(Door& door, const GameState& state);
void drawRigsField(Door& door, const GameState& state);
// The dynamite field, then drawPipeStatus.
void drawDynamiteStatus(Door& door, const GameState& state);
// The pipe-stock field, then the time field on row 24.
void drawPipeStatus(Door& door, const GameState& state);

// The command bar, then the level bar (two sends).
void drawBars(Door& door, const GameState& state);
void drawSeaLine(Door& door);
// The sea line, then the 18 dirt rows of a new board, one send each.
void drawGround(Door& door);
// One cavern or visible rock placed while a new board is dealt.
void drawOilCavern(Door& door, int column, int row);
void drawRock(Door& door, int column, int row);
// The 18 board rows 2-19 of a refresh, one send each.
void drawBoard(Door& door, const Board& board);
// How the cells of board row 2-19 look, column 1 first.
BoardRowLooks boardRowLooks(const Board& board, int row);

// The rig over rigColumn and what happens in its column.
void drawRig(Door& door, const GameState& state);
void eraseRig(Door& door, const GameState& state);
// Sent after rigColumn has grown (right) or shrunk (left) by one.
void stepRigRight(Door& door, const GameState& state);
void stepRigLeft(Door& door, const GameState& state);
void drawPipeHead(Door& door, const GameState& state);  // white, on the deck
void drawRigHub(Door& door, const GameState& state);    // once the pipe is up
void drawPipeSection(Door& door, const GameState& state, int row);
void restoreCentre(Door& door, const GameState& state, int row, CellCode code);
void drawPumpedCell(Door& door, const GameState& state, int column, int row);
void drawSmiley(Door& door, int column, int row);

// Frames.
void drawPipeHeadRed(Door& door, const GameState& state);  // the flicker
void drawStick(Door& door, const GameState& state, int row);
// Both frames over row and row - 1, back to back.
void drawExplosion(Door& door, const GameState& state, int row);
void drawFlare(Door& door, const GameState& state, int row, CellCode code);
void drawWreckedDeck(Door& door, const GameState& state);
void drawGusher(Door& door, const GameState& state);
void drawGusherGone(Door& door, const GameState& state);

#endif  // GAME_GAME_DRAWING_H_
