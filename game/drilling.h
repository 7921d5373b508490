// The pipe: lowering it one section at a time and pulling it up again, and
// the free rig and new board for pulling it up from a board without oil.
#ifndef GAME_DRILLING_H_
#define GAME_DRILLING_H_

#include "door/door.h"
#include "game/game_state.h"

// Spends one section on the cell below the pipe's end (the sea row from the
// surface). Rock, hidden rock, a smiley face or the bottom of the board
// grind it up with a bell; an emptied cavern of rows 4-19 may explode
// (chance 0.06), which destroys the rig; otherwise the pipe grows by one.
// REQUIRES: pipeStock 1 or more.
GameFlow drillSection(Door& door, Game& game);

// Pulls the end section back into stock. When the pipe comes fully up from
// a board without oil, a free rig (three bells) and a new board follow.
// REQUIRES: pipeLength 1 or more.
void withdrawSection(Door& door, Game& game);

#endif  // GAME_DRILLING_H_
