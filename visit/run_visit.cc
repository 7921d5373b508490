// A visit's run: start-up and the title menu until an ending is raised,
// then that ending.
#include "visit/run_visit.h"

#include <optional>

#include "door/ending.h"
#include "visit/endings.h"
#include "visit/start_up.h"
#include "visit/title_menu.h"

int runVisit(Visit& visit, const std::string& commandLine) {
  Ending ending = Ending::kQuit;
  try {
    std::optional<int> cannotServe = startVisit(visit, commandLine);
    if (cannotServe)
      return *cannotServe;
    titleMenu(visit);
  } catch (const VisitEnding& raised) {
    ending = raised.ending;
  }
  return endVisit(visit, ending);
}
