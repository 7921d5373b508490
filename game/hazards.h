// What can cost the player a rig, and the rigs themselves: explosions in the
// rig's column, dynamite, the loss of a rig, a new rig and the game's end.
#ifndef GAME_HAZARDS_H_
#define GAME_HAZARDS_H_

#include "door/door.h"

// What the command loop does after a command: wait for the next key, or
// return to the title menu because the game is over.
enum class GameFlow {
  kPlaying,
  kGameOver,
};

// The explosion of the cells (rigColumn, row) and (rigColumn, row - 1):
// draws its frames and turns both cells into emptied caverns, whatever they
// held. REQUIRES: row 4-19.
void blast(Door& door, int row);

// Drops a stick down the pipe: it falls through the pipe and any caverns
// below it and goes off on the first solid cell, or in row 19 at the latest.
// A blast right under the pipe's end costs that section. Takes one stick and
// redraws the dynamite status.
// REQUIRES: pipeLength 3 or more, dynamite 1 or more.
void dropDynamite(Door& door);

// The rig in play is lost with its pipe: the blow-out climbs the pipe, a
// free rig comes when the board holds no oil, then the next rig is placed.
// kGameOver when no rig was left.
GameFlow destroyRig(Door& door);

// Throws away waiting input, takes the rig off the screen and brings the
// next spare rig into play at column 12 with a full stock. kGameOver (after
// endGame) when no spare rig was left.
GameFlow placeNewRig(Door& door);

// Ends the game at once. The title menu records a better result.
GameFlow endGame(Door& door);

#endif  // GAME_HAZARDS_H_
