// The score record: a new record's bytes, a best score written into its
// field alone, each level's field read back, and whose record it is.
#include "codecs/score_record.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "tests/scores/score_test_records.h"

namespace {

// 1700 dollars as MBF.
const std::string k1700("\x00\x00\x00\x00\x00\x80\x54\x8B", 8);

// Eight zero MBF bytes followed by `pad` spaces.
std::string zeroField(size_t pad) {
  return std::string(8, '\0') + std::string(pad, ' ');
}

TEST(ScoreRecord, ANewRecordIsTheNameLevelOneAndEightZeroFields) {
  // The widths after the two level bytes are 10, 11, 15, 13, 12, 10, 10 and 10, each made of eight
  // number bytes and its own padding.
  std::string want = std::string("ALICE SMITH         ") +
                     std::string("\x01\x00", 2) + zeroField(2) + zeroField(3) +
                     zeroField(7) + zeroField(5) + zeroField(4) + zeroField(2) +
                     zeroField(2) + zeroField(2);
  EXPECT_EQ(newScoreRecord("ALICE SMITH"), want);
  // The explicit length of 22 keeps the trailing zero byte, which would otherwise end the literal
  // early.
  EXPECT_EQ(newScoreRecord("ABCDEFGHIJKLMNOPQRSTUVWXY").substr(0, 22),
            std::string("ABCDEFGHIJKLMNOPQRST\x01\x00", 22));
}

TEST(ScoreRecord, StoringABestWritesItsFieldAndTheLastLevelOnly) {
  struct Case {
    int level;
    size_t offset;  // of the level's field
    size_t width;
  } cases[] = {{1, 22, 10}, {3, 43, 15}, {4, 58, 13}, {8, 103, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    // Bytes a decode-and-rewrite would disturb, in every other field.
    std::string record(kScoreRecordSize, '#');
    // The expected record starts as the same filler and is changed in two ranges only, so
    // comparing whole records also catches a write outside them.
    std::string want = record;
    // The last level takes two bytes at offset 20, low byte first, so level 3 is 03 00.
    want.replace(20, 2, std::string(1, static_cast<char>(c.level)) + '\0');
    // Padding fills the rest of the field: level 3 is 15 wide and gets 7 blanks after the number.
    want.replace(c.offset, c.width, k1700 + std::string(c.width - 8, ' '));
    storeBestScore(&record, c.level, 1700);
    EXPECT_EQ(record, want);
  }
  // A level outside the valid range must leave even the last-level bytes untouched.
  for (int level : {0, 9, -1}) {
    std::string record(kScoreRecordSize, '#');
    storeBestScore(&record, level, 1700);
    EXPECT_EQ(record, std::string(kScoreRecordSize, '#')) << level;
  }
}

TEST(ScoreRecord, EachLevelIsReadFromItsOwnField) {
  std::map<int, double> scores;
  // Each level gets a different score, so reading a neighbour's field would give a wrong number.
  for (int level = 1; level <= kLevelCount; ++level)
    scores[level] = 100.0 * level;
  ScoreRecord decoded = decodeScoreRecord(score_test::record("BOB", 7, scores));
  EXPECT_EQ(decoded.playerName, "BOB                 ");
  EXPECT_EQ(decoded.lastLevel, 7);
  for (int level = 1; level <= kLevelCount; ++level) {
    EXPECT_EQ(decoded.levelBest[level], 100.0 * level) << level;
    EXPECT_EQ(scoreOnLevel(decoded, level), 100.0 * level) << level;
  }
  EXPECT_EQ(scoreOnLevel(decoded, 0), 0);
  EXPECT_EQ(scoreOnLevel(decoded, 9), 0);
}

// The given name is matched in its 20-byte stored form, so letters past the twentieth don't
// matter, while a 19-letter name fails because its last byte is a blank instead of T.
TEST(ScoreRecord, ARecordBelongsToTheNameItStores) {
  std::string record = score_test::record("ABCDEFGHIJKLMNOPQRST", 1);
  EXPECT_TRUE(recordBelongsTo(record, "ABCDEFGHIJKLMNOPQRST"));
  EXPECT_TRUE(recordBelongsTo(record, "ABCDEFGHIJKLMNOPQRSTUVW"));  // cut
  EXPECT_FALSE(recordBelongsTo(record, "abcdefghijklmnopqrst"));
  EXPECT_FALSE(recordBelongsTo(record, "ABCDEFGHIJKLMNOPQRS"));
  EXPECT_TRUE(recordBelongsTo(score_test::record("AL", 1), "AL"));
  EXPECT_FALSE(recordBelongsTo(score_test::record("AL", 1), "ALX"));
}

}  // namespace
