// The dealing of a board.
#ifndef GAME_NEW_BOARD_H_
#define GAME_NEW_BOARD_H_

#include "door/door.h"
#include "game/game_state.h"

// Deals a fresh board and draws it as it is dealt, then the bars. Changes
// no GameState field and does not touch the rig.
void newBoard(Door& door, Game& game);

#endif  // GAME_NEW_BOARD_H_
