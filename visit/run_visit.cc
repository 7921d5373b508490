// A visit's run: start-up and the title menu until an ending is raised,
// then that ending.
#include "visit/run_visit.h"

#include <optional>

#include "door/ending.h"
#include "platform/line.h"
#include "visit/endings.h"
#include "visit/start_up.h"
#include "visit/title_menu.h"

int runVisit(Visit& visit, const StartOptions& options) {
  Ending ending = Ending::kQuit;
  try {
    std::optional<int> cannotServe = startVisit(visit, options);
    if (cannotServe)
      return *cannotServe;
    titleMenu(visit);
  } catch (const VisitEnding& raised) {
    ending = raised.ending;
  }
  int status = endVisit(visit, ending);
  // Back to the BBS: the caller's terminal gets the time to take the last
  // screen before the line closes; a signal to end is obeyed at once.
  if (ending == Ending::kTerminated) {
    visit.door.line.close();
  } else {
    visit.door.line.finish();
  }
  return status;
}

int runVisit(Visit& visit, const std::string& configPath) {
  StartOptions options;
  options.configPath = configPath;
  return runVisit(visit, options);
}
