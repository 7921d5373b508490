// The --scores command.
#include "visit/score_command.h"

#include <algorithm>
#include <vector>

#include "door/door.h"
#include "league/league_file.h"
#include "league/league_files.h"
#include "league/league_json.h"
#include "scores/score_bulletin.h"
#include "scores/score_file.h"
#include "screen/score_bulletin.h"
#include "visit/daily_plays.h"

namespace {

// The files a bulletin must never take the place of: the configuration,
// the drop file as named (by -d even where the configuration cannot be
// read) and as found, the data files and the league's.
std::vector<std::string> doorOwnFiles(Platform& platform,
                                      const StartOptions& start) {
  Door door(platform);
  DoorFilesReading reading;
  readDoorFiles(door, start, &reading);
  std::vector<std::string> own = {
      door.config.configPath, kScoreFilePath,   kPlayLogPath,   kLeagueFilePath,
      kLeagueKeyPath,         kLeagueStatePath, kLeagueLockPath};
  for (const std::string& drop :
       {start.dropFile, door.config.dropFilePath, reading.dropFileFound}) {
    if (!drop.empty() && std::find(own.begin(), own.end(), drop) == own.end())
      own.push_back(drop);
  }
  return own;
}

}  // namespace

BulletinFormat chosenBulletinFormat(Platform& platform,
                                    const std::string& format,
                                    const std::string& outputPath) {
  BulletinFormat chosen = BulletinFormat::kAnsi;
  if (format.empty()) {
    // A sysop at a terminal reads it there; a file or a pipe gets what a
    // BBS shows.
    if (outputPath.empty() && platform.standardOutputIsTerminal())
      chosen = BulletinFormat::kUtf8;
  } else {
    bulletinFormatNamed(format, &chosen);
  }
  return chosen;
}

int deliverBulletin(Platform& platform, const std::string& bulletin,
                    const std::string& outputPath, const StartOptions& start) {
  if (!outputPath.empty()) {
    Status problem =
        platform.outputFileProblem(outputPath, doorOwnFiles(platform, start));
    if (!problem.ok()) {
      platform.writeStandardError(
          "pelkorn: the bulletin is not written: " + problem.message() + "\n");
      return 1;
    }
    Status written = platform.writeWholeFile(outputPath, bulletin);
    if (!written.ok()) {
      platform.writeStandardError("pelkorn: " + written.message() + "\n");
      return 1;
    }
    return 0;
  }
  if (!platform.writeStandardOutput(bulletin)) {
    platform.writeStandardError(
        "pelkorn: cannot write the bulletin to standard output\n");
    return 1;
  }
  return 0;
}

int printScoreBulletin(Platform& platform, const std::string& level,
                       const std::string& format, const std::string& outputPath,
                       const StartOptions& start) {
  BulletinFormat chosen = chosenBulletinFormat(platform, format, outputPath);
  int levelNumber = level == "all" ? 0 : level[0] - '0';

  std::vector<BulletinLevel> levels;
  Status read = readBulletinLevels(platform, levelNumber, &levels);
  if (!read.ok()) {
    platform.writeStandardError(
        "pelkorn: cannot read the high scores: " + read.message() + "\n");
    return 1;
  }
  return deliverBulletin(platform, scoreBulletin(levels, chosen), outputPath,
                         start);
}
