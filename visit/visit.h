// A visit from start-up to the exit: the records it holds together, and
// the one function that runs it.
#ifndef VISIT_VISIT_H_
#define VISIT_VISIT_H_

#include <string>

#include "door/door.h"
#include "game/game_state.h"
#include "game/random_source.h"
#include "platform/platform.h"
#include "scores/score_file.h"

// Everything of one visit: its input and output, the game in play and the
// caller's scores.
struct Visit {
  Visit(Platform& platform, RandomSource& random)
      : door(platform), game(random) {}

  Door door;
  Game game;
  ScoreState scores;
};

// Runs a visit for the configuration path of the command line (blank means
// "PELKORN.CFG"): start-up, the title menu, and the ending the visit comes
// to. Returns the exit status: 0 for every way a visit ends, 1 when the
// door cannot serve the caller at all. Closes nothing: the platform's
// owner does.
int runVisit(Visit& visit, const std::string& commandLine);

#endif  // VISIT_VISIT_H_
