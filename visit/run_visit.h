// Running a visit from start-up to the exit.
#ifndef VISIT_RUN_VISIT_H_
#define VISIT_RUN_VISIT_H_

#include <string>

#include "door/drop_files.h"
#include "visit/visit.h"

// Runs a visit for the configuration path of the command line (blank means
// "PELKORN.CFG"): start-up, the title menu, and the ending the visit comes
// to. Returns the exit status: 0 for every way a visit ends, 1 when the
// door cannot serve the caller at all. Closes nothing: the platform's
// owner does.
int runVisit(Visit& visit, const StartOptions& options);
// The same with the configuration path alone.
int runVisit(Visit& visit, const std::string& configPath);

#endif  // VISIT_RUN_VISIT_H_
