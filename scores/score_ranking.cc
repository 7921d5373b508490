// Ranking a level: a stream over the file that keeps the best callers met
// so far, never more than twice the limit, and sorts them at the end.
#include "scores/score_ranking.h"

#include <algorithm>
#include <cmath>

namespace {

double wholeDollars(const ScoreRecord& record, int level) {
  return std::floor(scoreOnLevel(record, level));
}

bool isLevel(int level) {
  return level >= 1 && level <= kScoreLevels;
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

bool rankCallers(RecordFile& file, const ViewedLevels& viewed, size_t limit,
                 std::vector<RankedScore>* table, std::string* err) {
  table->clear();
  if (viewed.empty() || !isLevel(viewed.front()) || limit == 0)
    return true;
  const int level = viewed.front();
  auto before = [&viewed](const RankedScore& a, const RankedScore& b) {
    return ranksBefore(a, b, viewed);
  };
  // Keeps the best `limit` of what has been read whenever the table has
  // doubled past it.
  auto trim = [&] {
    if (table->size() <= limit)
      return;
    std::nth_element(table->begin(), table->begin() + (limit - 1), table->end(),
                     before);
    table->resize(limit);
  };
  bool read = scanScoreRecords(
      file,
      [&](size_t position, std::string_view bytes) {
        RankedScore entry{decodeScoreRecord(bytes), position};
        if (wholeDollars(entry.record, level) < 1)
          return true;  // never shown
        table->push_back(std::move(entry));
        if (table->size() >= 2 * limit)
          trim();
        return true;
      },
      err);
  if (!read) {
    table->clear();
    return false;
  }
  trim();
  std::sort(table->begin(), table->end(), before);
  return true;
}
