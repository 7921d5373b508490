// The --scores command.
#include "visit/score_command.h"

#include <algorithm>
#include <vector>

#include "door/door.h"
#include "league/league_file.h"
#include "league/league_files.h"
#include "league/league_json.h"
#include "platform/files.h"
#include "platform/standard_streams.h"
#include "scores/score_bulletin.h"
#include "scores/score_file.h"
#include "screen/score_bulletin.h"
#include "visit/daily_plays.h"

namespace {

// The files a bulletin must never take the place of: the configuration,
// the drop file as named (by -d even where the configuration cannot be
// read) and as found, the data files and the league's.
std::vector<std::string> doorOwnFiles(const Seams& seams,
                                      const StartOptions& start) {
  Door door(seams);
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

BulletinFormat chosenBulletinFormat(StandardStreams& streams,
                                    const std::string& format,
                                    const std::string& outputPath) {
  BulletinFormat chosen = BulletinFormat::kAnsi;
  if (format.empty()) {
    // A sysop at a terminal reads it there; a file or a pipe gets what a
    // BBS shows.
    if (outputPath.empty() && streams.outputIsTerminal())
      chosen = BulletinFormat::kUtf8;
  } else {
    bulletinFormatNamed(format, &chosen);
  }
  return chosen;
}

int deliverBulletin(const Seams& seams, const std::string& bulletin,
                    const std::string& outputPath, const StartOptions& start) {
  if (!outputPath.empty()) {
    Status problem =
        seams.files.outputFileProblem(outputPath, doorOwnFiles(seams, start));
    if (!problem.ok()) {
      seams.streams.writeError(
          "pelkorn: the bulletin is not written: " + problem.message() + "\n");
      return 1;
    }
    Status written = seams.files.writeWholeFile(outputPath, bulletin);
    if (!written.ok()) {
      seams.streams.writeError("pelkorn: " + written.message() + "\n");
      return 1;
    }
    return 0;
  }
  if (!seams.streams.writeOutput(bulletin)) {
    seams.streams.writeError(
        "pelkorn: cannot write the bulletin to standard output\n");
    return 1;
  }
  return 0;
}

int printScoreBulletin(const Seams& seams, const std::string& level,
                       const std::string& format, const std::string& outputPath,
                       const StartOptions& start) {
  BulletinFormat chosen =
      chosenBulletinFormat(seams.streams, format, outputPath);
  int levelNumber = level == "all" ? 0 : level[0] - '0';

  std::vector<BulletinLevel> levels;
  Status read = readBulletinLevels(seams.files, levelNumber, &levels);
  if (!read.ok()) {
    seams.streams.writeError(
        "pelkorn: cannot read the high scores: " + read.message() + "\n");
    return 1;
  }
  return deliverBulletin(seams, scoreBulletin(levels, chosen), outputPath,
                         start);
}
