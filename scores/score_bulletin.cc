// Reading the score file's tables for a bulletin.
#include "scores/score_bulletin.h"

#include <memory>

#include "scores/score_file.h"
#include "scores/score_ranking.h"

bool readBulletinLevels(Platform& platform, int level,
                        std::vector<BulletinLevel>* levels, std::string* err) {
  levels->clear();
  int first = level == 0 ? 1 : level;
  int last = level == 0 ? kLevelCount : level;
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
  std::vector<int> numbers;
  for (const BulletinLevel& table : *levels)
    numbers.push_back(table.level);
  std::vector<std::vector<RankedScore>> ranked;
  if (!rankEachLevel(*file, numbers, limit, &ranked, err))
    return false;
  for (size_t i = 0; i < levels->size(); ++i) {
    BulletinLevel& table = (*levels)[i];
    for (const RankedScore& entry : ranked[i]) {
      table.rows.push_back(
          {entry.record.playerName, scoreOnLevel(entry.record, table.level)});
    }
  }
  return true;
}
