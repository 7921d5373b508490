// Raising an ending, and the one rule for data files that fail.
#include "door/ending.h"

#include "platform/system_log.h"

void raiseEnding(Ending ending) {
  throw VisitEnding{ending};
}

bool fileFailedBefore(const Door& door, const std::string& path) {
  return !door.failedFile.empty() && door.failedFile == path;
}

void fileFault(Door& door, const std::string& path, const std::string& reason) {
  if (door.failedFile.empty()) {
    door.failedFile = path;
    door.log.report("the visit of " + door.config.callerName +
                    " cannot use its file: " + reason);
  }
  if (door.fileFaults == FileFaults::kEndTheVisit)
    raiseEnding(Ending::kFileFault);
}
