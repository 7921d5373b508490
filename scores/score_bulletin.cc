// Reading the score file's tables for a bulletin.
#include "scores/score_bulletin.h"

#include <memory>
#include <string_view>
#include <utility>

#include "scores/score_file.h"
#include "scores/score_ranking.h"

bool readBulletinLevels(Platform& platform, int level,
                        std::vector<BulletinLevel>* levels, std::string* err) {
  levels->clear();
  int first = level == 0 ? 1 : level;
  int last = level == 0 ? kLevelCount : level;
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
  if (level != 0) {
    // Every caller of the level, each row put at its rank.
    std::vector<BulletinRow>& rows = levels->front().rows;
    rows.reserve(file->recordCount());  // never grown by doubling
    bool read = rankLevelWithNames(
        *file, level,
        [&](size_t rank, std::string_view storedName, double money) {
          if (rows.size() <= rank)
            rows.resize(rank + 1);
          rows[rank] = {std::string(storedName), money};
        },
        err);
    // A caller whose record went between the readings leaves no row.
    std::erase_if(
        rows, [](const BulletinRow& row) { return row.storedName.empty(); });
    return read;
  }
  std::vector<int> numbers;
  for (const BulletinLevel& table : *levels)
    numbers.push_back(table.level);
  std::vector<std::vector<NamedScore>> ranked;
  if (!rankBestOfEachLevel(*file, numbers, kBulletinRowsPerLevel, &ranked,
                           err)) {
    return false;
  }
  for (size_t i = 0; i < levels->size(); ++i) {
    for (NamedScore& entry : ranked[i]) {
      (*levels)[i].rows.push_back({std::move(entry.storedName), entry.money});
    }
  }
  return true;
}
