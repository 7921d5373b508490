// Ranking a level's table: the order of equal scores after level changes,
// put in order a page at a time, the callers left out, every caller of a
// long file, the best of a level for a bulletin, and a watch that ends it.
#include "scores/score_ranking.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/scores/score_test_records.h"
#include "tests/support/fake_platform.h"
#include "tests/support/status_testing.h"

namespace {

using score_test::record;

struct Caller {
  std::string name;
  std::map<int, double> scores;
};

// The sort as it is written in the door's first form: passes of neighbour
// swaps over the whole table, swapping only on a strictly greater whole
// number of dollars, each level's sort starting from the order the last
// one left.
void neighbourSwapSort(std::vector<Caller>& table, int level) {
  auto whole = [level](const Caller& c) {
    auto it = c.scores.find(level);
    return it == c.scores.end() ? 0.0 : std::floor(it->second);
  };
  for (size_t i = table.size(); i-- > 1;) {
    for (size_t j = 0; j < i; ++j) {
      if (whole(table[j + 1]) > whole(table[j]))
        std::swap(table[j], table[j + 1]);
    }
  }
}

// The names the old sort shows on `level`: those with a whole dollar.
std::vector<std::string> shownBySwaps(const std::vector<Caller>& table,
                                      int level) {
  std::vector<std::string> names;
  for (const Caller& c : table) {
    auto it = c.scores.find(level);
    if (it != c.scores.end() && std::floor(it->second) >= 1)
      names.push_back(c.name);
  }
  return names;
}

struct RankingTest : ::testing::Test {
  std::string trimmed(std::string name) {
    name.erase(name.find_last_not_of(' ') + 1);
    return name;
  }
  // The table's names, put in order `step` rows at a time as the viewer's
  // pages ask for them.
  std::vector<std::string> ranked(const ViewedLevels& viewed,
                                  size_t step = 15) {
    std::unique_ptr<RecordFile> file = open();
    RankedTable table;
    EXPECT_TRUE(succeeded(rankLevel(*file, viewed, &table)));
    for (size_t end = step; table.ordered < table.callers.size(); end += step)
      orderTableUpTo(table, end);
    std::vector<std::string> names;
    std::string bytes;
    for (const RankedCaller& entry : table.callers) {
      EXPECT_TRUE(succeeded(file->readRecord(entry.position, &bytes)));
      names.push_back(trimmed(bytes.substr(0, 20)));
    }
    return names;
  }
  // The best `limit` of a level, as a bulletin of every level has them.
  std::vector<std::string> best(int level, size_t limit) {
    std::unique_ptr<RecordFile> file = open();
    std::vector<std::vector<NamedScore>> tables;
    EXPECT_TRUE(succeeded(rankBestOfEachLevel(*file, {level}, limit, &tables)));
    std::vector<std::string> names;
    for (const NamedScore& entry : tables.at(0))
      names.push_back(trimmed(entry.storedName));
    return names;
  }
  // A table's first `limit` and how many it holds, as the viewer's first
  // page has them.
  std::vector<std::string> firstOf(const ViewedLevels& viewed, size_t limit,
                                   size_t* total) {
    std::unique_ptr<RecordFile> file = open();
    std::vector<NamedScore> first;
    EXPECT_TRUE(
        succeeded(rankFirstOfTable(*file, viewed, limit, &first, total)));
    std::vector<std::string> names;
    for (const NamedScore& entry : first)
      names.push_back(trimmed(entry.storedName));
    return names;
  }
  // Every caller of a level with its name, as a bulletin of one level has
  // them.
  std::vector<std::string> withNames(int level) {
    std::unique_ptr<RecordFile> file = open();
    std::vector<std::string> names;
    RankedTable table;
    EXPECT_TRUE(succeeded(rankLevel(*file, {level}, &table)));
    EXPECT_TRUE(succeeded(
        eachCallerNamed(*file, table, [&](std::string_view name, double) {
          names.push_back(trimmed(std::string(name)));
          return true;
        })));
    return names;
  }
  std::unique_ptr<RecordFile> open() {
    std::unique_ptr<RecordFile> file;
    EXPECT_TRUE(
        succeeded(platform.files.openRecordFile("PELKORN.DAT", 113, &file)));
    return file;
  }
  void store(const std::vector<Caller>& callers) {
    std::string& bytes = platform.files.contents["PELKORN.DAT"];
    bytes.clear();
    for (const Caller& c : callers)
      bytes += record(c.name, 1, c.scores);
  }
  FakePlatform platform;
};

TEST_F(RankingTest, AgreesWithNeighbourSwapsOnTablesFullOfTies) {
  std::mt19937 gen(99);
  for (int round = 0; round < 300; ++round) {
    std::vector<Caller> callers;
    int n = static_cast<int>(gen() % 80);
    for (int i = 0; i < n; ++i) {
      Caller c{"P" + std::to_string(i), {}};
      for (int level = 1; level <= 8; ++level) {
        // Few distinct values, and fractions that tie by whole dollars.
        c.scores[level] =
            100.0 * static_cast<double>(gen() % 4) +
            (gen() % 3 == 0 ? 0.25 * static_cast<double>(gen() % 4) : 0);
      }
      callers.push_back(c);
    }
    store(callers);
    // A run of level changes: each sort starts from the order the last
    // left; 0 and 9 sort nothing.
    std::vector<Caller> expected = callers;
    ViewedLevels viewed;
    for (int step = 0; step < 5; ++step) {
      int level = static_cast<int>(gen() % 10);
      neighbourSwapSort(expected, level);
      noteLevelViewed(viewed, level);
      if (level < 1 || level > 8)
        continue;
      std::vector<std::string> shown = shownBySwaps(expected, level);
      ASSERT_EQ(ranked(viewed, 1 + gen() % 20), shown)
          << "round " << round << " step " << step;
      size_t limit = 1 + gen() % 16;
      size_t total = 0;
      ASSERT_EQ(
          firstOf(viewed, limit, &total),
          std::vector<std::string>(
              shown.begin(), shown.begin() + std::min(limit, shown.size())))
          << "round " << round << " step " << step;
      ASSERT_EQ(total, shown.size());
      if (viewed.size() == 1) {
        ASSERT_EQ(withNames(level), shown);
        ASSERT_EQ(best(level, 5),
                  std::vector<std::string>(
                      shown.begin(),
                      shown.begin() + std::min<size_t>(5, shown.size())));
      }
    }
  }
}

TEST_F(RankingTest, TheBestUpToTheLimitAndEveryCallerPastTenThousand) {
  std::vector<Caller> callers;
  for (int i = 0; i < 50; ++i) {
    // Scores go up and down through the file; ties by file order.
    double dollars = 100.0 * ((i * 37) % 23);
    callers.push_back({"C" + std::to_string(i), {{3, dollars}}});
  }
  store(callers);
  std::vector<Caller> sorted = callers;
  neighbourSwapSort(sorted, 3);
  std::vector<std::string> all = shownBySwaps(sorted, 3);
  ASSERT_EQ(ranked({3}), all);
  for (size_t limit : {1u, 2u, 7u, 20u, 1000u}) {
    SCOPED_TRACE(limit);
    EXPECT_EQ(best(3, limit),
              std::vector<std::string>(
                  all.begin(), all.begin() + std::min(limit, all.size())));
  }
  // More callers than any table of the viewer ever held: all of them, the
  // last in the file last on ties, each in 16 bytes.
  callers.clear();
  for (int i = 0; i < 10050; ++i)
    callers.push_back({"N" + std::to_string(i), {{2, 100.0 + (i % 3)}}});
  store(callers);
  std::vector<std::string> names = ranked({2});
  ASSERT_EQ(names.size(), 10050u);
  EXPECT_EQ(names.front(), "N2");
  EXPECT_EQ(names.back(), "N10047");
  EXPECT_EQ(withNames(2), names);
  std::unique_ptr<RecordFile> file = open();
  RankedTable table;
  ASSERT_TRUE(succeeded(rankLevel(*file, {2}, &table)));
  EXPECT_LE(table.callers.capacity() * sizeof(RankedCaller), 16u * 10050);
}

// The names of a long table are read a part of it at a time: every caller
// still comes in the table's order with its own name and money, across
// the parts; a caller whose record is gone by then has no row, and the
// rows stop when asked to.
TEST_F(RankingTest, EveryCallerNamedInTheTablesOrderAcrossItsParts) {
  const size_t count = 2 * kNamedAtOnce + 1234;
  std::mt19937 gen(7);
  std::string& bytes = platform.files.contents["PELKORN.DAT"];
  struct Expected {
    size_t position;
    double money;
  };
  std::vector<Expected> expected;
  for (size_t i = 1; i <= count; ++i) {
    // One caller in five without a dollar on level 6; ties by the hundred.
    double money = gen() % 5 == 0 ? 0.5 : 100.0 * (gen() % 3000) + 1.25;
    bytes += record("N" + std::to_string(i), 6, {{6, money}});
    if (money >= 1)
      expected.push_back({i, money});
  }
  std::stable_sort(expected.begin(), expected.end(),
                   [](const Expected& a, const Expected& b) {
                     return std::floor(a.money) > std::floor(b.money);
                   });
  struct Row {
    std::string name;
    double money;
    bool operator==(const Row&) const = default;
  };
  auto rowsOf = [&](size_t stopAfter) {
    std::unique_ptr<RecordFile> file = open();
    RankedTable table;
    EXPECT_TRUE(succeeded(rankLevel(*file, {6}, &table)));
    // The scores are reset and begun again after the ranking: the records
    // past the new end are gone.
    std::string before = bytes;
    bytes.resize(113 * (count - 1000));
    std::vector<Row> rows;
    EXPECT_TRUE(succeeded(
        eachCallerNamed(*file, table, [&](std::string_view name, double money) {
          rows.push_back({trimmed(std::string(name)), money});
          return rows.size() < stopAfter;
        })));
    EXPECT_TRUE(table.callers.empty());
    bytes = before;
    return rows;
  };
  std::vector<Row> want;
  for (const Expected& e : expected) {
    if (e.position <= count - 1000)
      want.push_back({"N" + std::to_string(e.position), e.money});
  }
  ASSERT_GT(want.size(), kNamedAtOnce + 1);
  EXPECT_EQ(rowsOf(want.size() + 1), want);
  std::vector<Row> first = rowsOf(kNamedAtOnce + 1);
  EXPECT_EQ(first,
            std::vector<Row>(want.begin(), want.begin() + kNamedAtOnce + 1));
}

TEST_F(RankingTest, AWatchThatEndsTheWorkStopsTheReadingAndTheSort) {
  std::vector<Caller> callers;
  for (int i = 0; i < 60000; ++i)
    callers.push_back({"W" + std::to_string(i), {{4, 1.0 + i % 1000}}});
  store(callers);
  std::unique_ptr<RecordFile> file = open();
  struct Ended {};
  // A table with ties on another level: readings and sorts, all watched.
  int looks = 0;
  RankedTable table;
  ASSERT_TRUE(succeeded(rankLevel(*file, {4, 5}, &table, [&] { ++looks; })));
  for (int after : {1, looks}) {
    SCOPED_TRACE(after);
    int seen = 0;
    EXPECT_THROW(static_cast<void>(rankLevel(*file, {4, 5}, &table,
                                             [&] {
                                               if (++seen == after)
                                                 throw Ended{};
                                             })),
                 Ended);
  }
  ASSERT_TRUE(succeeded(rankLevel(*file, {4}, &table)));
  int seen = 0;
  EXPECT_THROW(orderTableUpTo(table, table.callers.size(),
                              [&] {
                                if (++seen == 2)
                                  throw Ended{};
                              }),
               Ended);
}

TEST_F(RankingTest, CallersWithoutAWholeDollarAndOtherLevelsAreLeftOut) {
  store({{"ZERO", {}},
         {"CENTS", {{2, 0.75}}},
         {"ONE", {{2, 1}}},
         {"OTHER", {{5, 900}}}});
  EXPECT_EQ(ranked({2}), std::vector<std::string>{"ONE"});
  EXPECT_EQ(best(2, 10), std::vector<std::string>{"ONE"});
  EXPECT_TRUE(ranked({}).empty());
  EXPECT_TRUE(ranked({0}).empty());
  EXPECT_TRUE(best(0, 10).empty());
  ViewedLevels viewed;
  noteLevelViewed(viewed, 0);
  noteLevelViewed(viewed, 9);
  EXPECT_TRUE(viewed.empty());
  noteLevelViewed(viewed, 5);
  noteLevelViewed(viewed, 2);
  noteLevelViewed(viewed, 5);
  EXPECT_EQ(viewed, (ViewedLevels{5, 2}));
}

}  // namespace
