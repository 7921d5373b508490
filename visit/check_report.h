// The sysop's check: what the door would use for a visit started with a
// configuration path, read the way start-up reads it, and nothing opened,
// written or changed.
#ifndef VISIT_CHECK_REPORT_H_
#define VISIT_CHECK_REPORT_H_

#include <string>

#include "door/drop_files.h"
#include "platform/seams.h"

// Reads the configuration file and the door-information file the options
// name, as start-up does, and returns a text for the sysop, one line end
// ("\n") per line: each configuration item with its number and meaning,
// the door-information file found (DOOR.SYS or DOOR32.SYS), the port, the
// speed after the override, the caller, the minutes after the cap, the
// graphics mode with where it and the minutes came from, whether the run
// falls back to a local one and why, the line setting it would open and
// where that comes from, the node, the console's encoding, and whether
// each data file is ready. Opens, writes and changes nothing.
std::string checkReport(const Seams& seams, const StartOptions& options);

#endif  // VISIT_CHECK_REPORT_H_
