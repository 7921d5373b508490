// Reading the score file's tables for a bulletin.
#include "scores/score_bulletin.h"

#include <memory>

#include "platform/files.h"
#include "scores/score_file.h"
#include "scores/score_ranking.h"

Status readBulletinLevels(Files& files, int level,
                          std::vector<BulletinLevel>* levels) {
  levels->clear();
  int first = level == 0 ? 1 : level;
  int last = level == 0 ? kLevelCount : level;
  size_t limit = level == 0 ? kBulletinRowsPerLevel : kMostRankedCallers;
  for (int n = first; n <= last; ++n)
    levels->push_back({n, {}});

  std::unique_ptr<RecordFile> file;
  Status opened =
      files.openRecordFileToRead(kScoreFilePath, kScoreRecordSize, &file);
  if (opened.isNotFound())
    return Status();  // no file yet: no scores yet
  if (!opened.ok())
    return opened;
  std::vector<int> numbers;
  for (const BulletinLevel& table : *levels)
    numbers.push_back(table.level);
  std::vector<std::vector<RankedScore>> ranked;
  Status read = rankEachLevel(*file, numbers, limit, &ranked);
  if (!read.ok())
    return read;
  for (size_t i = 0; i < levels->size(); ++i) {
    BulletinLevel& table = (*levels)[i];
    for (const RankedScore& entry : ranked[i]) {
      table.rows.push_back(
          {entry.record.playerName, scoreOnLevel(entry.record, table.level)});
    }
  }
  return Status();
}
