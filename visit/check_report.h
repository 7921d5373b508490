// The sysop's check: what the door would use for a visit started with a
// configuration path, read the way start-up reads it, and nothing opened,
// written or changed.
#ifndef VISIT_CHECK_REPORT_H_
#define VISIT_CHECK_REPORT_H_

#include <string>

#include "platform/platform.h"

// Reads the configuration file named by `commandLine` (blank means
// "PELKORN.CFG") and the door-information file it names, as start-up does,
// and returns a text for the sysop, one line end ("\n") per line: each
// configuration item with its number and meaning, the door-information
// file found, the port, the speed after the override, the caller, the
// minutes after the cap, the graphics mode with the items of its mark and
// of the minutes, whether the run falls back to a local one and why, the
// line the port is reached through (Platform::lineTarget) and the console's
// encoding (Platform::consoleEncoding). Uses only readTextFile, listFolder,
// isFolder, lineTarget and consoleEncoding of the platform.
std::string checkReport(Platform& platform, const std::string& commandLine);

#endif  // VISIT_CHECK_REPORT_H_
