// Reading the score file's tables for a bulletin.
#include "scores/score_bulletin.h"

#include <memory>
#include <string_view>
#include <utility>

#include "platform/files.h"
#include "scores/score_file.h"
#include "scores/score_ranking.h"

Status readBulletinLevels(Files& files, int level,
                          std::vector<BulletinLevel>* levels) {
  levels->clear();
  int first = level == 0 ? 1 : level;
  int last = level == 0 ? kLevelCount : level;
  for (int n = first; n <= last; ++n)
    levels->push_back({n, {}});

  std::unique_ptr<RecordFile> file;
  Status opened =
      files.openRecordFileToRead(kScoreFilePath, kScoreRecordSize, &file);
  if (opened.isNotFound())
    return Status();  // no file yet: no scores yet
  if (!opened.ok())
    return opened;
  if (level != 0) {
    // Every caller of the level, each row put at its rank.
    std::vector<BulletinRow>& rows = levels->front().rows;
    rows.reserve(file->recordCount());  // never grown by doubling
    Status read = rankLevelWithNames(
        *file, level,
        [&](size_t rank, std::string_view storedName, double money) {
          if (rows.size() <= rank)
            rows.resize(rank + 1);
          rows[rank] = {std::string(storedName), money};
        });
    // A caller whose record went between the readings leaves no row.
    std::erase_if(
        rows, [](const BulletinRow& row) { return row.storedName.empty(); });
    return read;
  }
  std::vector<int> numbers;
  for (const BulletinLevel& table : *levels)
    numbers.push_back(table.level);
  std::vector<std::vector<NamedScore>> ranked;
  Status read =
      rankBestOfEachLevel(*file, numbers, kBulletinRowsPerLevel, &ranked);
  if (!read.ok())
    return read;
  for (size_t i = 0; i < levels->size(); ++i) {
    for (NamedScore& entry : ranked[i]) {
      (*levels)[i].rows.push_back({std::move(entry.storedName), entry.money});
    }
  }
  return Status();
}
