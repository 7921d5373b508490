// Ranking a level: a stream over the file that keeps the best callers met
// so far, never more than twice the limit, and sorts them at the end.
#include "scores/score_ranking.h"

#include <algorithm>
#include <cmath>

#include "codecs/game_limits.h"
#include "platform/files.h"

namespace {

double wholeDollars(const ScoreRecord& record, int level) {
  return std::floor(scoreOnLevel(record, level));
}

}  // namespace

void noteLevelViewed(ViewedLevels& viewed, int level) {
  if (!isLevel(level))
    return;
  viewed.erase(std::remove(viewed.begin(), viewed.end(), level), viewed.end());
  viewed.insert(viewed.begin(), level);
}

bool ranksBefore(const RankedScore& a, const RankedScore& b,
                 const ViewedLevels& viewed) {
  for (int level : viewed) {
    double x = wholeDollars(a.record, level);
    double y = wholeDollars(b.record, level);
    if (x != y)
      return x > y;
  }
  return a.position < b.position;
}

namespace {

// One table in the making: the callers with a dollar on its level, kept
// to the best `limit` whenever it has doubled past it.
struct TableInMaking {
  const ViewedLevels* viewed;
  size_t limit;
  std::vector<RankedScore>* table;

  bool before(const RankedScore& a, const RankedScore& b) const {
    return ranksBefore(a, b, *viewed);
  }
  void trim() {
    if (table->size() <= limit)
      return;
    std::nth_element(
        table->begin(), table->begin() + static_cast<long>(limit - 1),
        table->end(), [this](const RankedScore& a, const RankedScore& b) {
          return before(a, b);
        });
    table->resize(limit);
  }
  void offer(const RankedScore& entry) {
    if (wholeDollars(entry.record, viewed->front()) < 1)
      return;  // never shown
    table->push_back(entry);
    if (table->size() >= 2 * limit)
      trim();
  }
  void finish() {
    trim();
    std::sort(table->begin(), table->end(),
              [this](const RankedScore& a, const RankedScore& b) {
                return before(a, b);
              });
  }
};

// Builds every table from one reading of the file.
Status rankTables(RecordFile& file, std::vector<TableInMaking>& tables) {
  for (TableInMaking& t : tables)
    t.table->clear();
  if (tables.empty())
    return Status();
  Status read =
      scanScoreRecords(file, [&](size_t position, std::string_view bytes) {
        RankedScore entry{decodeScoreRecord(bytes), position};
        for (TableInMaking& t : tables)
          t.offer(entry);
        return true;
      });
  for (TableInMaking& t : tables) {
    if (read.ok()) {
      t.finish();
    } else {
      t.table->clear();
    }
  }
  return read;
}

}  // namespace

Status rankCallers(RecordFile& file, const ViewedLevels& viewed, size_t limit,
                   std::vector<RankedScore>* table) {
  table->clear();
  if (viewed.empty() || !isLevel(viewed.front()) || limit == 0)
    return Status();
  std::vector<TableInMaking> tables = {{&viewed, limit, table}};
  return rankTables(file, tables);
}

Status rankEachLevel(RecordFile& file, const std::vector<int>& levels,
                     size_t limit,
                     std::vector<std::vector<RankedScore>>* tables) {
  tables->assign(levels.size(), {});
  std::vector<ViewedLevels> viewed;
  viewed.reserve(levels.size());
  std::vector<TableInMaking> making;
  for (size_t i = 0; i < levels.size(); ++i) {
    viewed.push_back(ViewedLevels{levels[i]});
    if (isLevel(levels[i]) && limit > 0)
      making.push_back({&viewed.back(), limit, &(*tables)[i]});
  }
  return rankTables(file, making);
}
