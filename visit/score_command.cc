// The --scores command.
#include "visit/score_command.h"

#include <vector>

#include "scores/score_bulletin.h"
#include "screen/score_bulletin.h"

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
                    const std::string& outputPath) {
  std::string why;
  if (!outputPath.empty()) {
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
                       const std::string& format,
                       const std::string& outputPath) {
  BulletinFormat chosen = chosenBulletinFormat(platform, format, outputPath);
  int levelNumber = level == "all" ? 0 : level[0] - '0';

  std::vector<BulletinLevel> levels;
  std::string why;
  if (!readBulletinLevels(platform, levelNumber, &levels, &why)) {
    platform.writeStandardError("pelkorn: cannot read the high scores: " + why +
                                "\n");
    return 1;
  }
  return deliverBulletin(platform, scoreBulletin(levels, chosen), outputPath);
}
