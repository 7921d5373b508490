// The high-score file: the record's bytes, finding a caller's record, saving
// a best score in place, reading the table, and damaged files.
#include "scores/score_file.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "tests/scores/score_test_records.h"
#include "tests/support/door_fixture.h"

namespace {

using score_test::record;

struct ScoreFileTest : ::testing::Test, DoorFixture {
  ScoreFileTest() {
    door.config.callerName = "ALICE SMITH";
    door.fileFaults =
        FileFaults::kAbandonTheOperation;  // as before the clock starts
  }
  std::string& file() { return platform.files.contents["PELKORN.DAT"]; }
  // Record r (1-based) of the file as it stands.
  std::string recordAt(size_t r) { return file().substr((r - 1) * 113, 113); }

  // Every whole record of the file, decoded, in file order; nullopt when
  // the file fails.
  std::optional<std::vector<ScoreRecord>> readAll() {
    std::vector<ScoreRecord> records;
    bool ok = withScoreFile(door, [&](RecordFile& f) {
      return scanScoreRecords(f, [&](size_t, std::string_view bytes) {
        records.push_back(decodeScoreRecord(bytes));
        return true;
      });
    });
    if (!ok)
      return std::nullopt;
    return records;
  }
};

// Eight zero MBF bytes followed by `pad` spaces.
std::string zeroField(size_t pad) {
  return std::string(8, '\0') + std::string(pad, ' ');
}

TEST_F(ScoreFileTest, FirstVisitCreatesTheRecord) {
  scores.bestScore = 4200;  // left over from nothing: must be cleared
  lookupScoreRecord(door, scores, 0);

  std::string expected =
      std::string("ALICE SMITH         ") + std::string("\x01\x00", 2) +
      zeroField(2) + zeroField(3) + zeroField(7) + zeroField(5) + zeroField(4) +
      zeroField(2) + zeroField(2) + zeroField(2);
  ASSERT_EQ(expected.size(), 113u);
  EXPECT_EQ(file(), expected);
  EXPECT_EQ(scores.bestScore, 0);
  EXPECT_EQ(scores.levelNumber, 1);
}

TEST_F(ScoreFileTest, NewGameLookupOfANewCallerStillGivesLevelOne) {
  lookupScoreRecord(door, scores, 6);
  EXPECT_EQ(scores.levelNumber, 1);
  EXPECT_EQ(scores.bestScore, 0);
  EXPECT_EQ(file().size(), 113u);
}

TEST_F(ScoreFileTest, SavingChangesOnlyTheLevelFieldAndLastLevel) {
  // Bytes a decode-and-rewrite would disturb: odd padding, fraction bits a
  // double cannot carry, a score on another level.
  std::string mine = record("ALICE SMITH", 5, {{1, 100}, {7, 200000}});
  mine[30] = '#';
  mine[31] = '#';
  mine[22] = 0x07;  // the three lowest fraction bits of level 1
  mine[60] = 'x';   // level 3 field: its MBF bytes, damaged
  mine[70] = '!';   // level 3 field padding
  std::string other = record("BOB", 2, {{2, 300}});
  file() = other + mine;

  game.state.level = 2;
  scores.bestScore = 1700;
  saveBestScore(door, scores, game.state.level);

  std::string expected = mine;
  expected.replace(20, 2, std::string("\x02\x00", 2));
  expected.replace(32, 11,
                   std::string("\x00\x00\x00\x00\x00\x80\x54\x8B   ", 11));
  EXPECT_EQ(recordAt(1), other);
  EXPECT_EQ(recordAt(2), expected);
  EXPECT_EQ(file().size(), 226u);
  EXPECT_EQ(scores.levelNumber, 2);
}

TEST_F(ScoreFileTest, ReturningCallerStartsOnTheLastSavedLevel) {
  file() = record("BOB", 1, {{3, 900}}) +
           record("ALICE SMITH", 3, {{2, 100}, {3, 200000}});
  lookupScoreRecord(door, scores, 0);
  EXPECT_EQ(scores.levelNumber, 3);
  EXPECT_EQ(scores.bestScore, 200000);

  // A new game on level 2 takes that level's best.
  lookupScoreRecord(door, scores, 2);
  EXPECT_EQ(scores.levelNumber, 2);
  EXPECT_EQ(scores.bestScore, 100);
  // And a level with no score yet gives 0.
  lookupScoreRecord(door, scores, 8);
  EXPECT_EQ(scores.bestScore, 0);
  EXPECT_EQ(file().size(), 226u);
}

TEST_F(ScoreFileTest, LongNameIsStoredCutAndFoundAgain) {
  door.config.callerName = "ABCDEFGHIJKLMNOPQRSTUVWXY";  // 25 characters
  lookupScoreRecord(door, scores, 0);
  ASSERT_EQ(file().size(), 113u);
  EXPECT_EQ(file().substr(0, 20), "ABCDEFGHIJKLMNOPQRST");

  game.state.level = 4;
  scores.bestScore = 1700;
  saveBestScore(door, scores, game.state.level);
  scores.bestScore = 0;
  scores.levelNumber = 0;
  lookupScoreRecord(door, scores, 0);
  EXPECT_EQ(file().size(), 113u);
  EXPECT_EQ(scores.levelNumber, 4);
  EXPECT_EQ(scores.bestScore, 1700);
}

TEST_F(ScoreFileTest, NamesThatOnlyResembleEachOtherAreDifferentCallers) {
  struct Case {
    const char* stored;
    const char* caller;
  } cases[] = {
      {"BOB", "BOBBY"},     {"BOBBY", "BOB"},
      {"ALICE", "alice"},   {"Alice Smith", "ALICE SMITH"},
      {"BOB JONES", "BOB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.stored) + " / " + c.caller);
    std::string theirs = record(c.stored, 4, {{4, 200000}});
    file() = theirs;
    door.config.callerName = c.caller;
    scores.levelNumber = 0;
    scores.bestScore = 55;

    lookupScoreRecord(door, scores, 0);
    EXPECT_EQ(scores.levelNumber, 1);
    EXPECT_EQ(scores.bestScore, 0);
    ASSERT_EQ(file().size(), 226u);
    EXPECT_EQ(recordAt(2), record(c.caller, 1));

    game.state.level = 4;
    scores.bestScore = 1700;
    saveBestScore(door, scores, game.state.level);
    EXPECT_EQ(recordAt(1), theirs);
    EXPECT_EQ(recordAt(2), record(c.caller, 4, {{4, 1700}}));
  }
}

TEST_F(ScoreFileTest, SeveralRecordsOfOneCaller) {
  std::string first = record("ALICE SMITH", 4, {{4, 100}});
  std::string between = record("BOB", 6, {{4, 5000}});
  std::string last = record("ALICE SMITH", 6, {{4, 1700}, {6, 900}});
  file() = first + between + last;

  lookupScoreRecord(door, scores, 0);
  EXPECT_EQ(scores.levelNumber, 4);   // from the first
  EXPECT_EQ(scores.bestScore, 1700);  // from the last
  EXPECT_EQ(file().size(), 3 * 113u);

  // A save goes to the first record only.
  game.state.level = 6;
  scores.bestScore = 2500;
  saveBestScore(door, scores, game.state.level);
  EXPECT_EQ(recordAt(1), record("ALICE SMITH", 6, {{4, 100}, {6, 2500}}));
  EXPECT_EQ(recordAt(2), between);
  EXPECT_EQ(recordAt(3), last);
}

TEST_F(ScoreFileTest, SaveWithoutARecordWritesNothing) {
  std::string theirs = record("BOB", 2, {{2, 300}});
  file() = theirs;
  game.state.level = 3;
  scores.bestScore = 900;
  saveBestScore(door, scores, game.state.level);
  EXPECT_EQ(file(), theirs);
  EXPECT_EQ(scores.levelNumber, 3);
  EXPECT_EQ(scores.bestScore, 900);
}

TEST_F(ScoreFileTest, PartialTailIsNeverReadAndTheNewRecordGoesOverIt) {
  std::string bob = record("BOB", 2, {{2, 300}});
  // The tail starts like the caller's record: it must not be taken for one.
  std::string tail = record("ALICE SMITH", 5, {{5, 9900}}).substr(0, 60);
  file() = bob + tail;

  lookupScoreRecord(door, scores, 0);
  EXPECT_EQ(scores.levelNumber, 1);
  EXPECT_EQ(scores.bestScore, 0);
  EXPECT_EQ(file(), bob + record("ALICE SMITH", 1));

  EXPECT_EQ(readAll()->size(), 2u);
}

TEST_F(ScoreFileTest, DamagedValuesReadHarmlessly) {
  struct Case {
    const char* name;
    int lastLevel;
    std::string levelField;  // the 8 MBF bytes of the level-1 field
    int wantLevel;
    double wantScore;
  } cases[] = {
      {"lastLevel 0", 0, std::string("\0\0\0\0\0\0\x48\x87", 8), 1, 100},
      {"lastLevel 300", 300, std::string("\0\0\0\0\0\0\x48\x87", 8), 1, 100},
      {"lastLevel -1", -1, std::string("\0\0\0\0\0\0\x48\x87", 8), 1, 100},
      {"lastLevel 9", 9, std::string("\0\0\0\0\0\0\x48\x87", 8), 1, 100},
      {"negative score", 1, std::string("\0\0\0\0\0\0\xC8\x87", 8), 1, 0},
      {"exponent 0", 1, std::string("\xFF\xFF\xFF\xFF\xFF\xFF\x7F\x00", 8), 1,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bob = record("BOB", 3, {{1, 777}});
    std::string mine = record("ALICE SMITH", c.lastLevel);
    mine.replace(22, 8, c.levelField);
    file() = bob + mine;
    scores.levelNumber = 0;
    scores.bestScore = 1;

    lookupScoreRecord(door, scores, 0);
    EXPECT_EQ(scores.levelNumber, c.wantLevel);
    EXPECT_EQ(scores.bestScore, c.wantScore);

    ScoreRecord decoded = decodeScoreRecord(mine);
    EXPECT_EQ(decoded.lastLevel, c.wantLevel);
    EXPECT_EQ(decoded.levelBest[1], c.wantScore);
    EXPECT_EQ(file(), bob + mine);
  }
}

TEST(ScoreOrderKey, AThresholdOnTheKeysIsOneOnTheDollars) {
  // Level 3's field of records holding these, as the door and damage
  // leave them: zero, fractions either side of a whole dollar, large
  // numbers past what a double counts in ones, a negative and a zero
  // exponent with a fraction.
  std::vector<std::string> fields;
  for (double dollars : {0.0, 0.5, 0.999999, 1.0, 1.000001, 99.5, 100.0, 100.25,
                         123456789.0, 0x1p53, 0x1p53 + 2, 1e30, -250.0}) {
    fields.push_back(record("X", 3, {{3, dollars}}));
  }
  std::string damaged = record("X", 3);
  damaged.replace(43, 8, std::string("\xFF\xFF\xFF\xFF\xFF\xFF\x7F\x00", 8));
  fields.push_back(damaged);
  std::string lowBits = record("X", 3, {{3, 100.0}});
  lowBits[43] = 0x07;  // the 3 fraction bits a double does not hold
  fields.push_back(lowBits);
  for (const std::string& r : fields) {
    double stored = storedScore(r, 3);
    uint64_t key = scoreOrderKey(r, 3);
    SCOPED_TRACE(stored);
    EXPECT_EQ(key == 0, stored == 0);
    if (key != 0) {
      EXPECT_EQ(scoreOfWord(key), stored);
    }
    for (double threshold : {1.0, 2.0, 100.0, 101.0, 123456789.0, 123456790.0,
                             0x1p53, 0x1p53 + 2, 1e30}) {
      SCOPED_TRACE(threshold);
      EXPECT_EQ(stored < threshold,
                scoreOrderKey(r, 3) < scoreOrderKeyOf(threshold));
    }
    EXPECT_EQ(scoreOrderKey(r, 0), 0u);
    EXPECT_EQ(scoreOrderKey(r, 9), 0u);
  }
}

TEST_F(ScoreFileTest, RandomBytesNeverCrashAndLeaveOthersAlone) {
  std::mt19937 gen(2024);
  for (int round = 0; round < 300; ++round) {
    size_t length = gen() % 700;
    std::string junk(length, '\0');
    for (char& ch : junk)
      ch = static_cast<char>(gen());
    file() = junk;
    scores.levelNumber = static_cast<int>(gen() % 9);

    lookupScoreRecord(door, scores, static_cast<int>(gen() % 9));
    EXPECT_GE(scores.bestScore, 0);
    EXPECT_GE(scores.levelNumber, 1);
    EXPECT_LE(scores.levelNumber, 8);
    game.state.level = 1 + static_cast<int>(gen() % 8);
    scores.bestScore = 4500;
    saveBestScore(door, scores, game.state.level);

    size_t whole = length / 113;
    ASSERT_EQ(file().size(), (whole + 1) * 113);
    EXPECT_EQ(file().substr(0, whole * 113), junk.substr(0, whole * 113));
    EXPECT_EQ(recordAt(whole + 1), record("ALICE SMITH", game.state.level,
                                          {{game.state.level, 4500}}));

    std::vector<ScoreRecord> records = readAll().value();
    ASSERT_EQ(records.size(), whole + 1);
    for (const ScoreRecord& entry : records) {
      EXPECT_GE(entry.lastLevel, 1);
      EXPECT_LE(entry.lastLevel, 8);
      for (double score : entry.levelBest) {
        EXPECT_TRUE(std::isfinite(score));
        EXPECT_GE(score, 0);
      }
    }
  }
}

TEST_F(ScoreFileTest, ScanVisitsEveryRecordInFileOrder) {
  file() = record("CAROL", 2, {{2, 1700}}) + record("BOB", 1, {{1, 100}}) +
           record("ALICE SMITH", 8, {{8, 200000}, {3, 100}});
  std::vector<ScoreRecord> records = readAll().value();
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].playerName, "CAROL               ");
  EXPECT_EQ(records[0].levelBest[2], 1700);
  EXPECT_EQ(records[1].playerName, "BOB                 ");
  EXPECT_EQ(records[1].levelBest[1], 100);
  EXPECT_EQ(records[2].playerName, "ALICE SMITH         ");
  EXPECT_EQ(records[2].levelBest[8], 200000);
  EXPECT_EQ(records[2].levelBest[3], 100);

  // Many more records than one chunk of the scan, and a missing file.
  std::string many;
  for (int i = 0; i < 1300; ++i)
    many += record("P" + std::to_string(i), 1, {{1, 100.0 * i}});
  file() = many;
  records = readAll().value();
  ASSERT_EQ(records.size(), 1300u);
  EXPECT_EQ(records[1299].levelBest[1], 129900);
  platform.files.contents.clear();
  EXPECT_TRUE(readAll()->empty());
}

TEST_F(ScoreFileTest, FileFailuresBeforeStartUpArmsTheErrorPathAbandon) {
  // Unopenable: nothing changes.
  platform.files.unopenable.insert("PELKORN.DAT");
  scores.bestScore = 300;
  lookupScoreRecord(door, scores, 0);
  EXPECT_EQ(scores.bestScore, 300);
  EXPECT_EQ(scores.levelNumber, 0);
  EXPECT_FALSE(readAll().has_value());

  // A file that failed is not opened again in the same visit.
  EXPECT_EQ(door.failedFile, "PELKORN.DAT");
  platform.files.unopenable.clear();
  lookupScoreRecord(door, scores, 0);
  EXPECT_EQ(platform.files.contents.count("PELKORN.DAT"), 0u);

  // Unwritable: the new record is not appended, the lookup is abandoned.
  door.failedFile.clear();
  platform.files.unwritable.insert("PELKORN.DAT");
  lookupScoreRecord(door, scores, 0);
  EXPECT_EQ(file(), "");
  EXPECT_EQ(scores.levelNumber, 0);
}

TEST_F(ScoreFileTest, FileFailureWithTheErrorPathArmedEndsTheVisit) {
  door.fileFaults = FileFaults::kEndTheVisit;
  platform.files.unopenable.insert("PELKORN.DAT");
  platform.console.type(36005, "\r");  // leaves the viewer of the error path
  EXPECT_EQ(endingOf([&] { lookupScoreRecord(door, scores, 0); }),
            Ending::kFileFault);
  // The ending's viewer does not open the file again; the closing screen
  // follows.
  EXPECT_EQ(endVisit(visit, Ending::kFileFault), 0);
  EXPECT_EQ(platform.files.opens["PELKORN.DAT"], 1);
  EXPECT_NE(platform.console.out.find("Returning to"), std::string::npos);
}

TEST_F(ScoreFileTest, AFileThatFailsWhileAnEndingRunsIsGivenUp) {
  // The visit is played, and the caller quits; the score file fails only
  // now, as the ending records the score: the ending goes on to its
  // closing screen, and the visit is as it was for the next one.
  door.fileFaults = FileFaults::kEndTheVisit;
  game.state.level = 3;
  game.state.money = 1200;
  platform.files.unopenable.insert("PELKORN.DAT");
  platform.console.type(36005, "\r");  // leaves the viewer
  EXPECT_EQ(runToTheEnd([] { raiseEnding(Ending::kQuit); }), 0);
  EXPECT_EQ(door.failedFile, "PELKORN.DAT");
  EXPECT_EQ(platform.log.lines.size(), 1u);
  EXPECT_NE(platform.console.out.find("Returning to"), std::string::npos);
  EXPECT_EQ(door.fileFaults, FileFaults::kEndTheVisit);
}

}  // namespace
