// The game's drawings of more than one text, or of the board's cells: each
// composes its texts from the game's values (screen/) and sends each as one
// drawing through the Terminal. A drawing of one text the game sends itself,
// sendDrawing(door, xText(...)) with the text of screen/game_screen.h or
// screen/rig_drawing.h. Columns and rows are board coordinates.
#ifndef GAME_GAME_DRAWING_H_
#define GAME_GAME_DRAWING_H_

#include "door/door.h"
#include "game/board.h"
#include "game/game_state.h"
#include "screen/game_screen.h"

// The dynamite field, then drawPipeStatus.
void drawDynamiteStatus(Door& door, const GameState& state);
// The pipe-stock field, then the time field on row 24.
void drawPipeStatus(Door& door, const GameState& state);

// The command bar, then the level bar (two sends).
void drawBars(Door& door, const GameState& state);
// The sea line, then the 18 dirt rows of a new board, one send each.
void drawGround(Door& door);
// The 18 board rows 2-19 of a refresh, one send each.
void drawBoard(Door& door, const Board& board);
// How the cells of board row 2-19 look, column 1 first.
BoardRowLooks boardRowLooks(const Board& board, int row);

#endif  // GAME_GAME_DRAWING_H_
