// The --scores command.
#include "visit/score_command.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "door/door.h"
#include "door/key_table.h"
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
                                      const StartOptions& start,
                                      const BulletinLookOptions& look) {
  Door door(platform);
  DoorFilesReading reading;
  readDoorFiles(door, start, &reading);
  std::vector<std::string> own = {
      door.config.configPath, kScoreFilePath,   kPlayLogPath,   kLeagueFilePath,
      kLeagueKeyPath,         kLeagueStatePath, kLeagueLockPath};
  // The look's files are none of the door's, but a bulletin written over
  // its own header would lose it.
  for (const std::string& other :
       {start.dropFile, door.config.dropFilePath, reading.dropFileFound,
        look.headerPath, look.footerPath, look.stylePath}) {
    if (!other.empty() &&
        std::find(own.begin(), own.end(), other) == own.end()) {
      own.push_back(other);
    }
  }
  return own;
}

// One of the look's files, whole: a regular file no longer than
// kLongestHtmlPart. False with the reason on standard error.
bool readLookFile(Platform& platform, const std::string& path,
                  std::string* text) {
  std::string why;
  if (!platform.readTextFile(path, kLongestHtmlPart + 1, text, &why)) {
    platform.writeStandardError("pelkorn: the bulletin is not written: " + why +
                                "\n");
    return false;
  }
  if (text->size() > kLongestHtmlPart) {
    platform.writeStandardError(
        "pelkorn: the bulletin is not written: " + path + " is over " +
        std::to_string(kLongestHtmlPart / 1024) + " KiB\n");
    return false;
  }
  return true;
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

bool readBulletinLook(Platform& platform, const BulletinLookOptions& options,
                      BulletinLook* look) {
  *look = {};
  if (!options.begin.empty())
    bulletinStartNamed(options.begin, &look->start);
  if (!options.headerPath.empty() &&
      !readLookFile(platform, options.headerPath, &look->header)) {
    return false;
  }
  if (!options.footerPath.empty() &&
      !readLookFile(platform, options.footerPath, &look->footer)) {
    return false;
  }
  if (!options.stylePath.empty()) {
    std::string sheet;
    if (!readLookFile(platform, options.stylePath, &sheet))
      return false;
    look->styleSheet = std::move(sheet);
  }
  return true;
}

int deliverBulletin(Platform& platform, const std::string& bulletin,
                    const std::string& outputPath, const StartOptions& start,
                    const BulletinLookOptions& look) {
  std::string why;
  if (!outputPath.empty()) {
    std::string problem = platform.outputFileProblem(
        outputPath, doorOwnFiles(platform, start, look));
    if (!problem.empty()) {
      platform.writeStandardError(
          "pelkorn: the bulletin is not written: " + problem + "\n");
      return 1;
    }
    if (!platform.writeWholeFile(outputPath, bulletin, &why)) {
      platform.writeStandardError("pelkorn: " + why + "\n");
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
                       const StartOptions& start,
                       const BulletinLookOptions& look) {
  BulletinFormat chosen = chosenBulletinFormat(platform, format, outputPath);
  // "all" is level 0: every level.
  const int* picked = findKey(kLevelKeys, level);
  int levelNumber = picked != nullptr ? *picked : 0;
  BulletinLook chosenLook;
  if (!readBulletinLook(platform, look, &chosenLook))
    return 1;

  std::vector<BulletinLevel> levels;
  std::string why;
  if (!readBulletinLevels(platform, levelNumber, &levels, &why)) {
    platform.writeStandardError("pelkorn: cannot read the high scores: " + why +
                                "\n");
    return 1;
  }
  return deliverBulletin(platform, scoreBulletin(levels, chosen, chosenLook),
                         outputPath, start, look);
}
