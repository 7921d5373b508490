// Recording a better result: only money strictly above the best is saved.
#include "scores/score_recording.h"

#include <gtest/gtest.h>

#include "scores/score_file.h"
#include "tests/scores/score_test_records.h"
#include "tests/support/fake_platform.h"

namespace {

using score_test::record;

struct ScoreRecordingTest : ::testing::Test {
  ScoreRecordingTest() {
    door.clock.endTime = 1e9;
    door.clock.idleDeadline = 1e9;
    door.config.callerName = "ALICE SMITH";
  }
  std::string& file() { return platform.files["PELKORN.DAT"]; }

  FakePlatform platform;
  RandomSource random;
  Door door{platform, random};
};

TEST_F(ScoreRecordingTest, MoneyNotAboveTheBestWritesNothing) {
  struct Case {
    const char* name;
    long long money;
    double best;
  } cases[] = {
      {"equal money", 3000, 3000},
      {"less money", 2900, 3000},
      {"zero money, no score yet", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The file deliberately disagrees with bestScore, so any write shows.
    std::string stored = record("ALICE SMITH", 5, {{2, 2000}});
    file() = stored;
    door.game.level = 2;
    door.game.money = c.money;
    door.game.bestScore = c.best;
    door.levelNumber = 7;

    recordScore(door);
    EXPECT_EQ(file(), stored);
    EXPECT_EQ(door.game.bestScore, c.best);
    EXPECT_EQ(door.levelNumber, 7);
  }
}

TEST_F(ScoreRecordingTest, BetterMoneyIsSavedOnceOnItsLevel) {
  std::string bob = record("BOB", 1, {{2, 9000}});
  file() = bob + record("ALICE SMITH", 5, {{2, 3000}, {5, 100}});
  door.game.level = 2;
  lookupScoreRecord(door, 2);
  ASSERT_EQ(door.game.bestScore, 3000);

  door.game.money = 4500;
  recordScore(door);
  EXPECT_EQ(door.game.bestScore, 4500);
  EXPECT_EQ(door.levelNumber, 2);
  EXPECT_EQ(file(), bob + record("ALICE SMITH", 2, {{2, 4500}, {5, 100}}));

  // Quitting right afterwards records the same money again: no write. The
  // stored field is changed behind the door's back to see one.
  std::string changed = bob + record("ALICE SMITH", 2, {{2, 100}, {5, 100}});
  file() = changed;
  recordScore(door);
  EXPECT_EQ(file(), changed);
}

TEST_F(ScoreRecordingTest, SecondLowerGameOnTheSameLevelKeepsTheFirst) {
  lookupScoreRecord(door, 0);  // first visit: a new record
  door.game.level = 3;
  lookupScoreRecord(door, 3);
  door.game.money = 2000;
  recordScore(door);
  lookupScoreRecord(door, 3);
  door.game.money = 1500;
  recordScore(door);
  EXPECT_EQ(door.game.bestScore, 2000);
  EXPECT_EQ(file(), record("ALICE SMITH", 3, {{3, 2000}}));
}

TEST_F(ScoreRecordingTest, BestIsRaisedInMemoryEvenWithoutARecord) {
  file() = record("BOB", 1);
  door.game.level = 4;
  door.game.money = 700;
  recordScore(door);
  EXPECT_EQ(door.game.bestScore, 700);
  EXPECT_EQ(file(), record("BOB", 1));
}

}  // namespace
