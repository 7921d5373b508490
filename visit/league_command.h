// The sysop's league commands: --league init and --league sync in the door
// folder, and --scores league, the league's bulletin. A door built without
// the league's libraries says so and fails each of them.
#ifndef VISIT_LEAGUE_COMMAND_H_
#define VISIT_LEAGUE_COMMAND_H_

#include <string>

#include "door/drop_files.h"
#include "platform/seams.h"
#include "visit/score_command.h"

// True when the door was built with the league (nlohmann-json and
// libsodium were found).
bool leagueBuiltIn();

// Runs `--league init` or `--league sync` in the working folder. init
// prints what it made and the roster's line for this board; sync prints a
// summary only to a terminal, every fault on standard error (and the
// system log). Returns 0, or 1 when anything failed or a packet was
// refused. REQUIRES: action is "init" or "sync".
int runLeagueCommand(const Seams& seams, const std::string& action);

// `--scores league`: the league's tables of this week, as printScoreBulletin
// prints the board's own (level "1" to "8" or "all", format, -o file,
// look). Returns 0, or 1 with the reason on standard error.
int printLeagueBulletin(const Seams& seams, const std::string& level,
                        const std::string& format,
                        const std::string& outputPath,
                        const StartOptions& start,
                        const BulletinLookOptions& look = {});

#endif  // VISIT_LEAGUE_COMMAND_H_
