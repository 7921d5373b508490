// The rig's life: a new rig in play, a rig destroyed, the free rigs the
// game gives (for a cleared board and for every 200,000 dollars), the end
// of a game when no rig is left, and the status line that shows them.
#ifndef GAME_RIGS_H_
#define GAME_RIGS_H_

#include "door/door.h"
#include "game/game_state.h"

// One more spare rig, with three bells.
void awardFreeRig(Door& door, Game& game);

// A free rig for each 200,000 dollars of money not rewarded yet.
void awardMoneyBonuses(Door& door, Game& game);

// The whole status line from money onward: the money, the free rigs that
// money earned, the spare rigs, then the dynamite and pipe status.
void updateStatusLine(Door& door, Game& game);

// The rig in play is lost with its pipe: the blow-out climbs the pipe, a
// free rig comes when the board holds no oil, then the next rig is placed.
// kGameOver when no rig was left.
GameFlow destroyRig(Door& door, Game& game);

// Throws away waiting input, takes the rig off the screen and brings the
// next spare rig into play at column 12 with a full stock. kGameOver, the
// end of the game, when no spare rig was left.
GameFlow placeNewRig(Door& door, Game& game);

#endif  // GAME_RIGS_H_
