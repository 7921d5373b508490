// The order of a level's high-score table: every caller with a whole dollar
// on the level, best first by whole dollars, read from the score file in 16
// bytes a caller (the tables of a bulletin of every level in a fixed amount
// of memory) however long the file is.
#ifndef SCORES_SCORE_RANKING_H_
#define SCORES_SCORE_RANKING_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/status.h"
#include "scores/score_file.h"

class RecordFile;

// The levels a viewer has shown since it read the file, the latest first,
// each once. A table is sorted by the latest, ties by the one before it,
// and so on, then by file order: the order that sorting one table again
// and again, stably, by each level in turn would leave.
using ViewedLevels = std::vector<int>;

// Puts level 1-8 first among the levels viewed; any other level sorts
// nothing and changes nothing.
void noteLevelViewed(ViewedLevels& viewed, int level);

// One caller in a level's table: 16 bytes, the whole cost of a caller.
struct RankedCaller {
  double money = 0;       // dollars on the table's level, as read
  uint32_t position = 0;  // the record's number in the file, from 1
  uint32_t order = 0;     // the ranking's own use while it sorts
};

// A level's table. Its callers are put in order as far as they are asked
// for (orderTableUpTo): the first page costs one reading of the file and a
// selection, not a sort of every caller.
struct RankedTable {
  std::vector<RankedCaller> callers;
  // callers[0, ordered) are in the table's order, and every caller after
  // them ranks below all of them.
  size_t ordered = 0;
};

// Reads the open score file into the table of viewed.front(): every caller
// with at least one whole dollar on it. An empty `viewed`, or a level
// outside 1-8 first, gives an empty table. `watch` (when set) runs between
// the chunks of records read and now and then while the callers are
// sorted; it may raise the visit's ending, which leaves the table
// unfinished. The callers of a file's records past the 4,294,967,295th are
// not ranked. An error, and an empty table, when the file cannot be read.
Status rankLevel(RecordFile& file, const ViewedLevels& viewed,
                 RankedTable* table, const ScanWatch& watch = {});

// Puts the table's first `end` callers (at most all of them) in order;
// `watch` as for rankLevel.
void orderTableUpTo(RankedTable& table, size_t end,
                    const ScanWatch& watch = {});

// The callers eachCallerNamed reads the names of at a time.
constexpr size_t kNamedAtOnce = size_t{1} << 16;

// Gives every caller of the table, in its order, to row(storedName,
// money) with the name its record stores, until row returns false. The
// table is put in order whole, then the names are read for
// kNamedAtOnce callers at a time, each time from the part of the file
// their records lie in: 32 bytes a caller of those beyond the table's 16.
// The file's lock is let go (RecordFile::letGo) while the table is sorted
// and while a part's rows are given. A caller whose record is gone by then (the
// scores were reset meanwhile) gets no call. `watch` as for rankLevel, run also
// between the reads. Uses the table up: it is left empty. An error when the
// file cannot be read.
Status eachCallerNamed(
    RecordFile& file, RankedTable& table,
    const std::function<bool(std::string_view storedName, double money)>& row,
    const ScanWatch& watch = {});
// One caller of a table that keeps only its best, with its stored name.
struct NamedScore {
  std::string storedName;  // the 20 stored bytes
  double money = 0;        // dollars on the table's level
};

// The first `limit` callers of the table of viewed.front(), in its order,
// with their stored names, and in *total how many callers the whole table
// holds: one reading of the file in memory that does not grow with it,
// for a table's first page. `watch` as for rankLevel. An error when the
// file cannot be read.
Status rankFirstOfTable(RecordFile& file, const ViewedLevels& viewed,
                        size_t limit, std::vector<NamedScore>* first,
                        size_t* total, const ScanWatch& watch = {});

// For each of `levels`, in *tables at the same place, the best `limit`
// callers of its table viewed alone, in order: all from one reading of the
// file, in memory that does not grow with it. An error, and every table
// empty, when the file cannot be read.
Status rankBestOfEachLevel(RecordFile& file, const std::vector<int>& levels,
                           size_t limit,
                           std::vector<std::vector<NamedScore>>* tables);

#endif  // SCORES_SCORE_RANKING_H_
