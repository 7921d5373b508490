// Ranking a level: one stream over the file that keeps 16 bytes of every
// caller with a score, put in order as far as the table is shown. Ties by
// the levels viewed before are broken by reading those levels' scores into
// the same 16 bytes, one level a reading, and the table's own scores back
// at the end.
#include "scores/score_ranking.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <span>

#include "codecs/game_limits.h"
#include "platform/files.h"

namespace {

// The callers of a file's first this many records are ranked: a position
// is kept in 32 bits.
constexpr size_t kMostRankedRecords = std::numeric_limits<uint32_t>::max();
// A table is put in order at least this far at a time.
constexpr size_t kLeastOrdered = 64;
// A sort runs the watch every this many comparisons, about a millisecond.
constexpr unsigned kComparisonsPerWatch = 1u << 16;

static_assert(sizeof(RankedCaller) == 16, "a caller costs 16 bytes");

double wholeDollars(const RankedCaller& c) {
  return std::floor(c.money);
}

// Better whole dollars first, then file order.
bool ranksAbove(const RankedCaller& a, const RankedCaller& b) {
  double x = wholeDollars(a);
  double y = wholeDollars(b);
  if (x != y)
    return x > y;
  return a.position < b.position;
}

// Calls visit(r, record) for each record of a chunk that starts at record
// `first`, inline; false once the records are past the ranked ones.
template <typename Visit>
bool eachRecord(size_t first, std::string_view records, Visit visit) {
  size_t n = records.size() / kScoreRecordSize;
  if (first + n - 1 > kMostRankedRecords)
    n = first > kMostRankedRecords ? 0 : kMostRankedRecords - first + 1;
  for (size_t i = 0; i < n; ++i)
    visit(first + i, records.substr(i * kScoreRecordSize, kScoreRecordSize));
  return first + n - 1 < kMostRankedRecords;
}

// Counts a sort's comparisons and runs the watch every so many of them.
struct SortWatch {
  const ScanWatch& watch;
  unsigned comparisons = 0;
  void tick() {
    if (watch && ++comparisons % kComparisonsPerWatch == 0)
      watch();
  }
};

template <typename Before>
void sortCallers(std::vector<RankedCaller>& callers, SortWatch& sw,
                 Before before) {
  std::sort(callers.begin(), callers.end(),
            [&](const RankedCaller& a, const RankedCaller& b) {
              sw.tick();
              return before(a, b);
            });
}

void sortByPosition(std::vector<RankedCaller>& callers, SortWatch& sw) {
  sortCallers(callers, sw, [](const RankedCaller& a, const RankedCaller& b) {
    return a.position < b.position;
  });
}

// In the present order, gives each caller the index of the first of its
// run: the callers with the same `order` as the caller before and the same
// whole dollars. True when some run holds two callers or more.
bool markRuns(std::vector<RankedCaller>& callers) {
  bool tied = false;
  uint32_t runStart = 0;
  uint32_t lastOrder = 0;
  double lastDollars = 0;
  for (size_t i = 0; i < callers.size(); ++i) {
    RankedCaller& c = callers[i];
    bool same = i > 0 && c.order == lastOrder && wholeDollars(c) == lastDollars;
    if (same) {
      tied = true;
    } else {
      runStart = static_cast<uint32_t>(i);
    }
    lastOrder = c.order;
    lastDollars = wholeDollars(c);
    c.order = runStart;
  }
  return tied;
}

// Reads each caller's score on `level` into its money, the callers sorted
// by position. An error when the file cannot be read, or no longer holds
// them all.
Status readScores(RecordFile& file, int level,
                  std::vector<RankedCaller>& callers, const ScanWatch& watch) {
  size_t next = 0;
  Status read = scanScoreRecords(
      file,
      [&](size_t r, std::string_view bytes) {
        if (next == callers.size())
          return false;
        if (callers[next].position == r)
          callers[next++].money = storedScore(bytes, level);
        return true;
      },
      watch);
  if (read.ok() && next < callers.size()) {
    return Status::error(std::string(kScoreFilePath) +
                         " lost records while it was ranked");
  }
  return read;
}

// Puts the whole table in the order of `viewed`, ties on viewed.front()
// broken by each level after it in turn.
Status breakTies(RecordFile& file, const ViewedLevels& viewed,
                 std::vector<RankedCaller>& callers, const ScanWatch& watch) {
  SortWatch sw{watch};
  sortCallers(callers, sw, ranksAbove);
  bool tied = markRuns(callers);
  if (!tied)
    return Status();
  for (size_t v = 1; v < viewed.size() && tied; ++v) {
    sortByPosition(callers, sw);
    Status read = readScores(file, viewed[v], callers, watch);
    if (!read.ok())
      return read;
    sortCallers(callers, sw, [](const RankedCaller& a, const RankedCaller& b) {
      if (a.order != b.order)
        return a.order < b.order;
      return ranksAbove(a, b);
    });
    tied = markRuns(callers);
  }
  // Every caller's place is its index now; the table's own scores come
  // back, and each caller goes back to its place.
  for (size_t i = 0; i < callers.size(); ++i)
    callers[i].order = static_cast<uint32_t>(i);
  sortByPosition(callers, sw);
  Status read = readScores(file, viewed.front(), callers, watch);
  if (!read.ok())
    return read;
  for (size_t i = 0; i < callers.size(); ++i) {
    while (callers[i].order != i)
      std::swap(callers[i], callers[callers[i].order]);
  }
  return Status();
}

}  // namespace

void noteLevelViewed(ViewedLevels& viewed, int level) {
  if (!isLevel(level))
    return;
  viewed.erase(std::remove(viewed.begin(), viewed.end(), level), viewed.end());
  viewed.insert(viewed.begin(), level);
}

Status rankLevel(RecordFile& file, const ViewedLevels& viewed,
                 RankedTable* table, const ScanWatch& watch) {
  std::vector<RankedCaller>& callers = table->callers;
  callers.clear();
  table->ordered = 0;
  if (viewed.empty() || !isLevel(viewed.front()))
    return Status();
  const int level = viewed.front();
  // A caller in each record at most: reserved whole, the table never
  // grows by doubling.
  callers.reserve(std::min(file.recordCount(), kMostRankedRecords));
  const uint64_t aDollar = scoreOrderKeyOf(1);
  const size_t offset = kLevelBestOffset[level];
  Status read = scanScoreChunks(
      file,
      [&](size_t first, std::string_view records) {
        return eachRecord(
            first, records, [&](size_t r, std::string_view bytes) {
              // A word below a dollar's is a score below it; above it
              // only a damaged (negative) score is no score.
              uint64_t word = scoreWordAt(bytes.data() + offset);
              if (word >= aDollar && scoreOrderKey(bytes, level) != 0)
                callers.push_back(
                    {scoreOfWord(word), static_cast<uint32_t>(r), 0});
            });
      },
      watch);
  if (read.ok() && viewed.size() > 1) {
    read = breakTies(file, viewed, callers, watch);
    table->ordered = callers.size();
  }
  if (!read.ok()) {
    callers.clear();
    table->ordered = 0;
  }
  return read;
}

void orderTableUpTo(RankedTable& table, size_t end, const ScanWatch& watch) {
  std::vector<RankedCaller>& callers = table.callers;
  end = std::min(end, callers.size());
  if (end <= table.ordered)
    return;
  // Pages are asked for one after another: each round orders at least
  // twice as many as the last, so a whole table costs about one sort.
  size_t upTo = std::min(callers.size(),
                         std::max({end, 2 * table.ordered, kLeastOrdered}));
  SortWatch sw{watch};
  auto before = [&sw](const RankedCaller& a, const RankedCaller& b) {
    sw.tick();
    return ranksAbove(a, b);
  };
  auto first = callers.begin() + static_cast<long>(table.ordered);
  auto last = callers.begin() + static_cast<long>(upTo);
  if (last == callers.end()) {
    std::sort(first, last, before);
  } else if ((upTo - table.ordered) * 16 <= callers.size() - table.ordered) {
    // A page or a few of many: one comparison for most callers.
    std::partial_sort(first, last, callers.end(), before);
  } else {
    std::nth_element(first, last, callers.end(), before);
    std::sort(first, last, before);
  }
  table.ordered = upTo;
}

namespace {

// The names of callers this few records apart are read in one read with
// the records between them: cheaper than a read more.
constexpr size_t kReadThrough = 32;
// A read of names takes at most this many records.
constexpr size_t kMostNamedRecordsRead = 1024;

// A caller of the part of a table whose names are read.
struct NamedCaller {
  std::array<char, kNameWidth> name{};
  bool found = false;  // its record was there
  double money = 0;
};

// Reads the names of `part` (ordered by position, each `order` its place
// in the table's part) into named[order]: runs of records near each other
// in one read each. A record past the file's end is gone.
Status readNames(RecordFile& file, std::span<const RankedCaller> part,
                 std::vector<NamedCaller>& named, const ScanWatch& watch) {
  const size_t count = file.recordCount();
  std::string records;
  for (size_t i = 0; i < part.size() && part[i].position <= count;) {
    const size_t first = part[i].position;
    size_t end = i + 1;
    while (end < part.size() && part[end].position <= count &&
           part[end].position - part[end - 1].position <= kReadThrough &&
           part[end].position - first < kMostNamedRecordsRead) {
      ++end;
    }
    if (watch)
      watch();
    Status read =
        file.readRecords(first, part[end - 1].position - first + 1, &records);
    if (!read.ok())
      return read;
    for (; i < end; ++i) {
      const RankedCaller& c = part[i];
      NamedCaller& n = named[c.order];
      size_t at = (c.position - first) * kScoreRecordSize + kNameOffset;
      std::copy_n(records.begin() + static_cast<long>(at), kNameWidth,
                  n.name.begin());
      n.found = true;
      n.money = c.money;
    }
  }
  return Status();
}

}  // namespace

Status eachCallerNamed(
    RecordFile& file, RankedTable& table,
    const std::function<bool(std::string_view storedName, double money)>& row,
    const ScanWatch& watch) {
  std::vector<RankedCaller>& callers = table.callers;
  // Nothing is read while the table is sorted, nor while a part of it is
  // written out (to a pipe that a pager reads, say): no visit waits for
  // the lock meanwhile.
  file.letGo();
  orderTableUpTo(table, callers.size(), watch);
  SortWatch sw{watch};
  std::vector<NamedCaller> named;
  Status read;
  bool going = true;
  for (size_t start = 0; start < callers.size() && going && read.ok();
       start += kNamedAtOnce) {
    std::span<RankedCaller> part(
        callers.data() + start, std::min(kNamedAtOnce, callers.size() - start));
    for (size_t i = 0; i < part.size(); ++i)
      part[i].order = static_cast<uint32_t>(i);
    // In the file's order, the records are read front to back.
    std::sort(part.begin(), part.end(),
              [&sw](const RankedCaller& a, const RankedCaller& b) {
                sw.tick();
                return a.position < b.position;
              });
    named.assign(part.size(), {});
    read = readNames(file, part, named, watch);
    file.letGo();
    for (size_t i = 0; i < named.size() && going && read.ok(); ++i) {
      const NamedCaller& n = named[i];
      if (n.found)
        going = row(std::string_view(n.name.data(), n.name.size()), n.money);
    }
  }
  table = {};
  return read;
}

namespace {

// A caller kept by a table of the best, with its name and its whole
// dollars on the levels viewed.
struct Candidate {
  RankedCaller caller;
  std::array<char, kNameWidth> name{};
  std::array<double, kLevelCount + 1> dollars{};
};

// A table of the best `limit` in the making: the callers met so far that
// may be among them, never more than twice the limit.
struct BestInMaking {
  const ViewedLevels* viewed = nullptr;
  size_t limit = 0;
  std::vector<Candidate>* kept = nullptr;
  // The key below which a later caller cannot be among the best: a
  // dollar at first; once trimmed, the whole dollars of the worst kept
  // (a caller with as many may rank above it by the levels viewed
  // before), or a dollar more where no level was (it ranks below).
  uint64_t admitted = scoreOrderKeyOf(1);
  // The callers of the table, counted when asked for.
  size_t* total = nullptr;

  int level() const { return viewed->front(); }
  bool before(const Candidate& a, const Candidate& b) const {
    for (int v : *viewed) {
      double x = a.dollars[static_cast<size_t>(v)];
      double y = b.dollars[static_cast<size_t>(v)];
      if (x != y)
        return x > y;
    }
    return a.caller.position < b.caller.position;
  }
  void trim() {
    if (kept->size() <= limit)
      return;
    auto nth = kept->begin() + static_cast<long>(limit - 1);
    auto order = [this](const Candidate& a, const Candidate& b) {
      return before(a, b);
    };
    std::nth_element(kept->begin(), nth, kept->end(), order);
    kept->resize(limit);
    double worst = wholeDollars(kept->back().caller);
    if (viewed->size() > 1) {
      admitted = std::max(admitted, scoreOrderKeyOf(worst));
    } else if (worst < 0x1p53) {
      // From 2^53 on a dollar more may be no double: the key stays.
      admitted = std::max(admitted, scoreOrderKeyOf(worst + 1));
    }
  }
  void finish() {
    trim();
    std::sort(kept->begin(), kept->end(),
              [this](const Candidate& a, const Candidate& b) {
                return before(a, b);
              });
  }
  // Offers the callers of a chunk that starts at record `first`, past
  // most of them with a load and a comparison: a word below the key is a
  // score below it, zero among them; the few above it (a damaged,
  // negative score among them) are looked at closely.
  void offerAll(size_t first, std::string_view records) {
    const char* field = records.data() + kLevelBestOffset[level()];
    size_t n = records.size() / kScoreRecordSize;
    if (total != nullptr) {
      const uint64_t aDollar = scoreOrderKeyOf(1);
      for (size_t i = 0; i < n; ++i) {
        *total += scoreOrderKey(
                      records.substr(i * kScoreRecordSize, kScoreRecordSize),
                      level()) >= aDollar;
      }
    }
    for (size_t i = 0; i < n; ++i, field += kScoreRecordSize) {
      if (scoreWordAt(field) >= admitted) {
        offer(first + i,
              records.substr(i * kScoreRecordSize, kScoreRecordSize));
      }
    }
  }
  void offer(size_t r, std::string_view bytes) {
    if (r > kMostRankedRecords || scoreOrderKey(bytes, level()) < admitted)
      return;
    Candidate c{{storedScore(bytes, level()), static_cast<uint32_t>(r), 0}};
    std::copy_n(bytes.begin() + kNameOffset, kNameWidth, c.name.begin());
    for (int v : *viewed) {
      c.dollars[static_cast<size_t>(v)] = std::floor(storedScore(bytes, v));
    }
    kept->push_back(c);
    if (kept->size() >= 2 * limit)
      trim();
  }
};

// Makes the tables of the best from one reading of the file.
Status rankBest(RecordFile& file, std::vector<BestInMaking>& making,
                const ScanWatch& watch) {
  Status read = scanScoreChunks(
      file,
      [&](size_t first, std::string_view records) {
        // A level at a time: the chunk is at hand, and each pass is a
        // tight loop.
        for (BestInMaking& t : making)
          t.offerAll(first, records);
        return first + records.size() / kScoreRecordSize <= kMostRankedRecords;
      },
      watch);
  if (!read.ok())
    return read;
  for (BestInMaking& t : making)
    t.finish();
  return Status();
}

std::vector<NamedScore> namedScores(const std::vector<Candidate>& kept) {
  std::vector<NamedScore> scores;
  for (const Candidate& c : kept)
    scores.push_back(
        {std::string(c.name.begin(), c.name.end()), c.caller.money});
  return scores;
}

}  // namespace

Status rankFirstOfTable(RecordFile& file, const ViewedLevels& viewed,
                        size_t limit, std::vector<NamedScore>* first,
                        size_t* total, const ScanWatch& watch) {
  first->clear();
  *total = 0;
  if (viewed.empty() || !isLevel(viewed.front()) || limit == 0)
    return Status();
  std::vector<Candidate> kept;
  std::vector<BestInMaking> making = {{&viewed, limit, &kept}};
  making.front().total = total;
  Status read = rankBest(file, making, watch);
  if (!read.ok()) {
    *total = 0;
    return read;
  }
  *first = namedScores(kept);
  return Status();
}

Status rankBestOfEachLevel(RecordFile& file, const std::vector<int>& levels,
                           size_t limit,
                           std::vector<std::vector<NamedScore>>* tables) {
  tables->assign(levels.size(), {});
  std::vector<ViewedLevels> viewed;
  viewed.reserve(levels.size());
  std::vector<std::vector<Candidate>> kept(levels.size());
  std::vector<BestInMaking> making;
  for (size_t i = 0; i < levels.size(); ++i) {
    viewed.push_back({levels[i]});
    if (isLevel(levels[i]) && limit > 0)
      making.push_back({&viewed.back(), limit, &kept[i]});
  }
  if (making.empty())
    return Status();
  Status read = rankBest(file, making, {});
  if (!read.ok())
    return read;
  for (size_t i = 0; i < levels.size(); ++i)
    (*tables)[i] = namedScores(kept[i]);
  return Status();
}
