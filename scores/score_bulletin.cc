// Reading the score file's tables for a bulletin.
#include "scores/score_bulletin.h"

#include <memory>

#include "scores/score_file.h"
#include "scores/score_ranking.h"

bool readBulletinLevels(Platform& platform, int level,
                        std::vector<BulletinLevel>* levels, std::string* err) {
  levels->clear();
  int first = level == 0 ? 1 : level;
  int last = level == 0 ? kScoreLevels : level;
  size_t limit = level == 0 ? kBulletinRowsPerLevel : kMostRankedCallers;
  for (int n = first; n <= last; ++n)
    levels->push_back({n, {}});

  bool missing = false;
  std::unique_ptr<RecordFile> file = platform.openRecordFileToRead(
      kScoreFilePath, kScoreRecordSize, &missing, err);
  if (file == nullptr && missing) {
    err->clear();
    return true;  // no file yet: no scores yet
  }
  if (file == nullptr)
    return false;
  for (BulletinLevel& table : *levels) {
    std::vector<RankedScore> ranked;
    if (!rankCallers(*file, ViewedLevels{table.level}, limit, &ranked, err))
      return false;
    for (const RankedScore& entry : ranked) {
      table.rows.push_back(
          {entry.record.playerName, scoreOnLevel(entry.record, table.level)});
    }
  }
  return true;
}
