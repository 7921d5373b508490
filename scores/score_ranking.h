// The order of a level's high-score table: the callers with a score on the
// level, best first by whole dollars, read from the score file in a bounded
// amount of memory however long the file is.
#ifndef SCORES_SCORE_RANKING_H_
#define SCORES_SCORE_RANKING_H_

#include <cstddef>
#include <string>
#include <vector>

#include "platform/status.h"
#include "scores/score_file.h"

// The most callers one table holds: the best this many of a level are
// ranked and the rest are left out, so no file can take the memory.
constexpr size_t kMostRankedCallers = 10000;

// One caller in a level's table.
struct RankedScore {
  ScoreRecord record;
  size_t position = 0;  // the record's number in the file, from 1
};

// The levels a viewer has shown since it read the file, the latest first,
// each once. A table is sorted by the latest, ties by the one before it,
// and so on, then by file order: the order that sorting one table again
// and again, stably, by each level in turn would leave.
using ViewedLevels = std::vector<int>;

// Puts level 1-8 first among the levels viewed; any other level sorts
// nothing and changes nothing.
void noteLevelViewed(ViewedLevels& viewed, int level);

// True when a goes before b in the table of viewed.front().
bool ranksBefore(const RankedScore& a, const RankedScore& b,
                 const ViewedLevels& viewed);

// Reads the open score file and returns in *table, in order, at most
// `limit` callers with at least one whole dollar on viewed.front(): the
// best of them. An empty `viewed`, or a level outside 1-8 first, gives an
// empty table. An error when the file cannot be read.
Status rankCallers(RecordFile& file, const ViewedLevels& viewed, size_t limit,
                   std::vector<RankedScore>* table);

// For each of `levels`, in *tables at the same place, the table that
// rankCallers gives for that level viewed alone: all from one reading of
// the file, so several levels cost no more reading than one. An error, and
// every table empty, when the file cannot be read.
Status rankEachLevel(RecordFile& file, const std::vector<int>& levels,
                     size_t limit,
                     std::vector<std::vector<RankedScore>>* tables);

#endif  // SCORES_SCORE_RANKING_H_
