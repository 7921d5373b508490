// A visit: the records it holds together for the whole run.
#ifndef VISIT_VISIT_H_
#define VISIT_VISIT_H_

#include <string>

#include "door/door.h"
#include "game/game_state.h"
#include "game/random_source.h"
#include "platform/seams.h"
#include "scores/score_file.h"

// Everything of one visit: its input and output, the game in play and the
// caller's scores.
struct Visit {
  Visit(const Seams& seams, RandomSource& random) : door(seams), game(random) {}

  Door door;
  Game game;
  ScoreState scores;
};

#endif  // VISIT_VISIT_H_
