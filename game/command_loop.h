// The command loop of a game: one key at a time, dispatched by the key table
// of the mode the pipe puts the rig in; and the rig's moves and the refresh.
#ifndef GAME_COMMAND_LOOP_H_
#define GAME_COMMAND_LOOP_H_

#include "door/door.h"
#include "game/game_state.h"

// Waits for keys and runs the commands they stand for until the game ends
// (Q, or no rig left). With no pipe in the ground the surface keys apply,
// otherwise the drilling keys; other keys are ignored without output. Ends
// the visit (raises its ending) on the time limit or inactivity.
void commandLoop(Door& door, Game& game);

// Moves the rig one column right (step +1) or left (step -1) and draws the
// step. REQUIRES: the new column lies in 1-24; pipeLength 0.
void moveRig(Door& door, Game& game, int step);

// Redraws the whole screen from the board and the game state; the pipe is
// pulled up into stock without drawing it and without any empty-board check.
void refreshScreen(Door& door, Game& game);

#endif  // GAME_COMMAND_LOOP_H_
