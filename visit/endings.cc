// The endings of a visit, as the table of ways a door run ends gives them.
#include "visit/endings.h"

#include <set>
#include <string>

#include "door/terminal.h"
#include "scores/score_recording.h"
#include "scores/score_viewer.h"
#include "screen/door_texts.h"

namespace {

// A better result of the game in play, or the last one, is kept; a file
// that fails now is given up, as the visit ends anyway.
void recordTheScore(Visit& visit) {
  const GameState& state = visit.game.state;
  recordScore(visit.door, visit.scores, state.level, state.money);
}

int runEnding(Visit& visit, Ending ending) {
  Door& door = visit.door;
  switch (ending) {
  case Ending::kQuit:
  case Ending::kFileFault:
    recordTheScore(visit);
    clearScreen(door);
    showHighScores(door, visit.scores);
    showClosingScreen(door);
    return 0;
  case Ending::kCallerGone:
    recordTheScore(visit);
    writeConsole(door, droppedCarrierText(door.config.callerName), true);
    // Nothing more goes to the line: the closing screen is the console's.
    door.config.linkMode = LinkMode::kLocalCall;
    showClosingScreen(door);
    return 0;
  case Ending::kTimeLimit:
    sendDrawing(door, std::string(kTimeLimitText));
    recordTheScore(visit);
    return 0;
  case Ending::kAsleep:
    sendDrawing(door, std::string(kAsleepText));
    recordTheScore(visit);
    return 0;
  case Ending::kTerminated:
    // The BBS wants the door gone: no caller is waited on.
    recordTheScore(visit);
    return 0;
  case Ending::kPlaysUsedUp:
    showClosingScreen(door);
    return 0;
  case Ending::kGraphicsDeclined:
    return 0;
  }
  return 0;
}

}  // namespace

int endVisit(Visit& visit, Ending ending) {
  // A file that fails now is given up quietly: the visit is ending anyway.
  visit.door.fileFaults = FileFaults::kAbandonTheOperation;
  std::set<Ending> ran;
  for (;;) {
    ran.insert(ending);
    try {
      return runEnding(visit, ending);
    } catch (const VisitEnding& next) {
      if (ran.count(next.ending) != 0)
        return 0;
      ending = next.ending;
    }
  }
}

void showClosingScreen(Door& door) {
  clearScreen(door);
  sendDrawing(door, closingText(door.config.bbsName));
}
