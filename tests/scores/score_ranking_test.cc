// Ranking a level's table: the order of equal scores after level changes,
// the callers left out, and the bound on how many are kept.
#include "scores/score_ranking.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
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
  std::vector<std::string> ranked(const ViewedLevels& viewed, size_t limit) {
    std::unique_ptr<RecordFile> file;
    EXPECT_TRUE(
        succeeded(platform.files.openRecordFile("PELKORN.DAT", 113, &file)));
    std::vector<RankedScore> table;
    EXPECT_TRUE(succeeded(rankCallers(*file, viewed, limit, &table)));
    std::vector<std::string> names;
    for (const RankedScore& entry : table) {
      std::string name = entry.record.playerName;
      name.erase(name.find_last_not_of(' ') + 1);
      names.push_back(name);
    }
    return names;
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
    int n = static_cast<int>(gen() % 60);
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
      ASSERT_EQ(ranked(viewed, kMostRankedCallers),
                shownBySwaps(expected, level))
          << "round " << round << " step " << step;
    }
  }
}

TEST_F(RankingTest, KeepsOnlyTheBestUpToTheLimit) {
  std::vector<Caller> callers;
  std::vector<std::string> best;
  for (int i = 0; i < 50; ++i) {
    // Scores go up and down through the file; ties by file order.
    double dollars = 100.0 * ((i * 37) % 23);
    callers.push_back({"C" + std::to_string(i), {{3, dollars}}});
  }
  store(callers);
  std::vector<Caller> sorted = callers;
  neighbourSwapSort(sorted, 3);
  std::vector<std::string> all = shownBySwaps(sorted, 3);
  ASSERT_EQ(ranked({3}, 1000), all);
  for (size_t limit : {1u, 2u, 7u, 20u}) {
    SCOPED_TRACE(limit);
    EXPECT_EQ(ranked({3}, limit),
              std::vector<std::string>(all.begin(), all.begin() + limit));
  }
}

TEST_F(RankingTest, CallersWithoutAWholeDollarAndOtherLevelsAreLeftOut) {
  store({{"ZERO", {}},
         {"CENTS", {{2, 0.75}}},
         {"ONE", {{2, 1}}},
         {"OTHER", {{5, 900}}}});
  EXPECT_EQ(ranked({2}, 10), std::vector<std::string>{"ONE"});
  EXPECT_TRUE(ranked({}, 10).empty());
  EXPECT_TRUE(ranked({0}, 10).empty());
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
