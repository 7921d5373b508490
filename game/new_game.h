// The start of a game.
#ifndef GAME_NEW_GAME_H_
#define GAME_NEW_GAME_H_

#include "door/door.h"
#include "game/game_state.h"
#include "scores/score_file.h"

// Sets up a game of level 1-8 (looking up the caller's best on it), deals
// the first board, places the first rig and runs the command loop. Returns
// when the game ends.
void newGame(Door& door, Game& game, ScoreState& scores, int level);

#endif  // GAME_NEW_GAME_H_
