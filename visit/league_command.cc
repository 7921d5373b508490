// The league's commands, or, in a door built without the league, the
// message that says so.
#include "visit/league_command.h"

#include "platform/standard_streams.h"

#ifdef PELKORN_LEAGUE
#include <vector>

#include "door/key_table.h"
#include "league/league_sync.h"
#include "visit/score_command.h"
#endif

namespace {

#ifndef PELKORN_LEAGUE
// Both commands of such a build end here, so they fail with the same message and status 1, and
// nothing goes to standard output.
int withoutLeague(StandardStreams& streams) {
  streams.writeError(
      "pelkorn: this door was built without league support (it needs "
      "nlohmann-json3-dev and libsodium-dev)\n");
  return 1;
}
#endif

}  // namespace

#ifdef PELKORN_LEAGUE

bool leagueBuiltIn() {
  return true;
}

int runLeagueCommand(const Seams& seams, const std::string& action) {
  // The caller settles the name beforehand: whatever is not "init" goes on to the sync below.
  if (action == "init") {
    InitOutcome outcome;
    Status made = initLeague(seams.files, &outcome);
    if (!made.ok()) {
      seams.streams.writeError("pelkorn: " + made.message() + "\n");
      return 1;
    }
    // The key and LEAGUE.CFG are reported separately, since a folder can hold one and lack the
    // other: with keyMade false and fileMade true the sysop reads that the key was kept and
    // LEAGUE.CFG made.
    std::string text =
        outcome.keyMade
            ? "Made LEAGUE.KEY, this board's key (readable by its owner "
              "alone).\n"
            : "Kept the key in LEAGUE.KEY.\n";
    text += outcome.fileMade
                ? "Made LEAGUE.CFG: fill in the league's name, this board's "
                  "name and its address.\n"
                : "Kept LEAGUE.CFG.\n";
    text += "Send this line to the league's coordinator:\n" +
            outcome.memberLine + "\n";
    // A member line that cannot be printed counts as a failure, though initLeague has done its
    // work by then.
    return seams.streams.writeOutput(text) ? 0 : 1;
  }
  SyncOutcome outcome;
  bool ok = syncLeague(seams.files, seams.clock, seams.log, &outcome);
  // Problems are printed whatever `ok` says, so a sync that goes through can still report some.
  for (const std::string& problem : outcome.problems)
    seams.streams.writeError("pelkorn: league: " + problem + "\n");
  if (seams.streams.outputIsTerminal()) {
    std::string sent =
        outcome.exported
            ? "sent sequence " + std::to_string(outcome.sequence) + " to " +
                  std::to_string(outcome.boardsSentTo) + " boards"
            : "nothing new to send";
    // The result of this write is left aside: the exit status tells of the sync alone, and is the
    // same with or without a summary.
    seams.streams.writeOutput(
        "League sync: " + sent + "; took " + std::to_string(outcome.taken) +
        " packets, " + std::to_string(outcome.duplicates) +
        " duplicates, refused " + std::to_string(outcome.refused) + "\n");
  }
  return ok ? 0 : 1;
}

int printLeagueBulletin(const Seams& seams, const std::string& level,
                        const std::string& format,
                        const std::string& outputPath,
                        const StartOptions& start,
                        const BulletinLookOptions& look) {
  BulletinFormat chosen =
      chosenBulletinFormat(seams.streams, format, outputPath);
  // "all" is level 0: every level.
  const int* picked = findKey(kLevelKeys, level);
  // "3" is found in the table and "all" is not; the null must become a number here because
  // readLeagueTables takes a plain int.
  int levelNumber = picked != nullptr ? *picked : 0;
  BulletinLook chosenLook;
  if (!readBulletinLook(seams.files, seams.streams, look, &chosenLook))
    return 1;
  std::string league, weekStart;
  std::vector<BulletinLevel> levels;
  Status read = readLeagueTables(seams.files, seams.clock, levelNumber, &league,
                                 &weekStart, &levels);
  if (!read.ok()) {
    seams.streams.writeError(
        "pelkorn: cannot read the league's scores: " + read.message() + "\n");
    return 1;
  }
  // The bulletin is made as one string after every read has succeeded, so a failed read leaves no
  // half-written one. `start` and `look` go along to name the files that the output must not
  // replace.
  return deliverBulletin(
      seams, leagueBulletin(league, weekStart, levels, chosen, chosenLook),
      outputPath, start, look);
}

#else

bool leagueBuiltIn() {
  return false;
}

int runLeagueCommand(const Seams& seams, const std::string& action) {
  (void)action;
  return withoutLeague(seams.streams);
}

int printLeagueBulletin(const Seams& seams, const std::string& level,
                        const std::string& format,
                        const std::string& outputPath,
                        const StartOptions& start,
                        const BulletinLookOptions& look) {
  (void)level;
  (void)format;
  (void)outputPath;
  (void)start;
  (void)look;
  return withoutLeague(seams.streams);
}

#endif
