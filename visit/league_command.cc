// The league's commands, or, in a door built without the league, the
// message that says so.
#include "visit/league_command.h"

#ifdef PELKORN_LEAGUE
#include <vector>

#include "door/key_table.h"
#include "league/league_sync.h"
#include "visit/score_command.h"
#endif

namespace {

#ifndef PELKORN_LEAGUE
int withoutLeague(Platform& platform) {
  platform.writeStandardError(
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

int runLeagueCommand(Platform& platform, const std::string& action) {
  if (action == "init") {
    InitOutcome outcome;
    std::string err;
    if (!initLeague(platform, &outcome, &err)) {
      platform.writeStandardError("pelkorn: " + err + "\n");
      return 1;
    }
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
    return platform.writeStandardOutput(text) ? 0 : 1;
  }
  SyncOutcome outcome;
  bool ok = syncLeague(platform, &outcome);
  for (const std::string& problem : outcome.problems)
    platform.writeStandardError("pelkorn: league: " + problem + "\n");
  if (platform.standardOutputIsTerminal()) {
    std::string sent =
        outcome.exported
            ? "sent sequence " + std::to_string(outcome.sequence) + " to " +
                  std::to_string(outcome.boardsSentTo) + " boards"
            : "nothing new to send";
    platform.writeStandardOutput(
        "League sync: " + sent + "; took " + std::to_string(outcome.taken) +
        " packets, " + std::to_string(outcome.duplicates) +
        " duplicates, refused " + std::to_string(outcome.refused) + "\n");
  }
  return ok ? 0 : 1;
}

int printLeagueBulletin(Platform& platform, const std::string& level,
                        const std::string& format,
                        const std::string& outputPath,
                        const StartOptions& start,
                        const BulletinLookOptions& look) {
  BulletinFormat chosen = chosenBulletinFormat(platform, format, outputPath);
  // "all" is level 0: every level.
  const int* picked = findKey(kLevelKeys, level);
  int levelNumber = picked != nullptr ? *picked : 0;
  BulletinLook chosenLook;
  if (!readBulletinLook(platform, look, &chosenLook))
    return 1;
  std::string league, weekStart, why;
  std::vector<BulletinLevel> levels;
  if (!readLeagueTables(platform, levelNumber, &league, &weekStart, &levels,
                        &why)) {
    platform.writeStandardError(
        "pelkorn: cannot read the league's scores: " + why + "\n");
    return 1;
  }
  return deliverBulletin(
      platform, leagueBulletin(league, weekStart, levels, chosen, chosenLook),
      outputPath, start, look);
}

#else

bool leagueBuiltIn() {
  return false;
}

int runLeagueCommand(Platform& platform, const std::string& action) {
  (void)action;
  return withoutLeague(platform);
}

int printLeagueBulletin(Platform& platform, const std::string& level,
                        const std::string& format,
                        const std::string& outputPath,
                        const StartOptions& start,
                        const BulletinLookOptions& look) {
  (void)level;
  (void)format;
  (void)outputPath;
  (void)start;
  (void)look;
  return withoutLeague(platform);
}

#endif
