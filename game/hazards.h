// What blows up in the rig's column: the two-cell explosion of gas and of
// dynamite, and the stick of dynamite that falls down the pipe.
#ifndef GAME_HAZARDS_H_
#define GAME_HAZARDS_H_

#include "door/door.h"
#include "game/game_state.h"

// The explosion of the cells (rigColumn, row) and (rigColumn, row - 1):
// draws its frames and turns both cells into emptied caverns, whatever they
// held. REQUIRES: row 4-19.
void blast(Door& door, Game& game, int row);

// Drops a stick down the pipe: it falls through the pipe and any caverns
// below it and goes off on the first solid cell, or in row 19 at the latest.
// A blast right under the pipe's end costs that section. Takes one stick and
// redraws the dynamite status.
// REQUIRES: pipeLength 3 or more, dynamite 1 or more.
void dropDynamite(Door& door, Game& game);

#endif  // GAME_HAZARDS_H_
