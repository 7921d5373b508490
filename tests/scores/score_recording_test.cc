// Recording a better result: only money strictly above the best is saved.
#include "scores/score_recording.h"

#include <gtest/gtest.h>

#include "scores/score_file.h"
#include "tests/scores/score_test_records.h"
#include "tests/support/door_fixture.h"

namespace {

using score_test::record;

// The tests set a level and money in the game state, call recordScore, then compare both the
// scores in memory and the file's bytes. The whole file is compared, so a write to the wrong
// record or field fails a test as well as a missing one.
struct ScoreRecordingTest : ::testing::Test, DoorFixture {
  ScoreRecordingTest() {
    door.config.callerName = "ALICE SMITH";
    door.fileFaults = FileFaults::kAbandonTheOperation;
  }
  // A reference into the fake platform's contents: assigning replaces the stored file, and reading
  // shows what the last call wrote.
  std::string& file() { return platform.files.contents["PELKORN.DAT"]; }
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
    game.state.level = 2;
    game.state.money = c.money;
    scores.bestScore = c.best;
    // 7 is neither the level played nor the stored last level, so setting the level without saving
    // would show below.
    scores.levelNumber = 7;

    recordScore(door, scores, game.state.level, game.state.money);
    EXPECT_EQ(file(), stored);
    EXPECT_EQ(scores.bestScore, c.best);
    EXPECT_EQ(scores.levelNumber, 7);
  }
}

TEST_F(ScoreRecordingTest, BetterMoneyIsSavedOnceOnItsLevel) {
  std::string bob = record("BOB", 1, {{2, 9000}});
  // ALICE SMITH comes second and has another level's score, so the save must find her record,
  // leave 100 on level 5 alone and change the last level from 5 to 2.
  file() = bob + record("ALICE SMITH", 5, {{2, 3000}, {5, 100}});
  game.state.level = 2;
  lookupScoreRecord(door, scores, 2);
  ASSERT_EQ(scores.bestScore, 3000);

  game.state.money = 4500;
  recordScore(door, scores, game.state.level, game.state.money);
  EXPECT_EQ(scores.bestScore, 4500);
  EXPECT_EQ(scores.levelNumber, 2);
  EXPECT_EQ(file(), bob + record("ALICE SMITH", 2, {{2, 4500}, {5, 100}}));

  // Quitting right afterwards records the same money again: no write. The
  // stored field is changed behind the door's back to see one.
  std::string changed = bob + record("ALICE SMITH", 2, {{2, 100}, {5, 100}});
  file() = changed;
  // The best in memory is 4500 by now, and 4500 is not strictly above 4500.
  recordScore(door, scores, game.state.level, game.state.money);
  EXPECT_EQ(file(), changed);
}

TEST_F(ScoreRecordingTest, SecondLowerGameOnTheSameLevelKeepsTheFirst) {
  lookupScoreRecord(door, scores, 0);  // first visit: a new record
  game.state.level = 3;
  lookupScoreRecord(door, scores, 3);
  game.state.money = 2000;
  recordScore(door, scores, game.state.level, game.state.money);
  // This reads 2000 back from the file, so 1500 is measured against the saved result.
  lookupScoreRecord(door, scores, 3);
  game.state.money = 1500;
  recordScore(door, scores, game.state.level, game.state.money);
  EXPECT_EQ(scores.bestScore, 2000);
  EXPECT_EQ(file(), record("ALICE SMITH", 3, {{3, 2000}}));
}

TEST_F(ScoreRecordingTest, BestIsRaisedInMemoryEvenWithoutARecord) {
  // No lookup runs first and the caller has no record, so 700 has nowhere to go in the file; BOB's
  // bytes must stay as they are.
  file() = record("BOB", 1);
  game.state.level = 4;
  game.state.money = 700;
  recordScore(door, scores, game.state.level, game.state.money);
  EXPECT_EQ(scores.bestScore, 700);
  EXPECT_EQ(file(), record("BOB", 1));
}

}  // namespace
