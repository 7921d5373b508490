// The record of the high-score file PELKORN.DAT: 113 bytes per caller,
// holding the caller's name, the level of the last saved score and the
// best money on each level. Bytes in, values out; the file is scores/'s.
#ifndef CODECS_SCORE_RECORD_H_
#define CODECS_SCORE_RECORD_H_

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "codecs/game_limits.h"
#include "codecs/mbf.h"
#include "codecs/name_field.h"

// Record layout. A flat run of 113-byte records, no header; record r starts
// at (r - 1) * 113. Numbers are little-endian.
//   0   20  playerName: the caller's name, space-padded or cut to 20 bytes
//   20   2  lastLevel: 16-bit signed, level (1-8) of the last saved score
//   22+     levelBest[1..8]: fields of unequal width, each an MBF double in
//           its first 8 bytes followed by spaces up to the field's width
constexpr size_t kScoreRecordSize = 113;
constexpr size_t kNameOffset = kNameFieldOffset;
constexpr size_t kNameWidth = kNameFieldWidth;
constexpr size_t kLastLevelOffset = 20;
constexpr size_t kLastLevelWidth = 2;
constexpr size_t kScoreValueWidth = 8;  // the MBF bytes of a score field
// Indexed by level; index 0 is unused.
constexpr std::array<size_t, kLevelCount + 1> kLevelBestOffset = {
    0, 22, 32, 43, 58, 71, 83, 93, 103};
constexpr std::array<size_t, kLevelCount + 1> kLevelBestWidth = {
    0, 10, 11, 15, 13, 12, 10, 10, 10};

static_assert(kLevelBestOffset[kLevelCount] + kLevelBestWidth[kLevelCount] ==
              kScoreRecordSize);

// One record, decoded. Damaged values are made harmless on decoding.
struct ScoreRecord {
  std::string playerName;  // the 20 stored bytes, padding included
  int lastLevel = 1;       // 1-8; a stored value outside that reads as 1
  // Dollars, indexed by level (index 0 unused, always 0). Never negative,
  // never NaN or infinite: such a stored value reads as 0.
  std::array<double, kLevelCount + 1> levelBest{};
};

// The 113 bytes of a new record: the name, lastLevel 1, eight zero scores,
// each followed by its padding spaces.
std::string newScoreRecord(std::string_view callerName);

// Decodes a record. REQUIRES: record.size() == kScoreRecordSize.
ScoreRecord decodeScoreRecord(std::string_view record);

// True when the record's playerName field is byte for byte the caller's
// name as storedName gives it (so case matters).
bool recordBelongsTo(std::string_view record, std::string_view callerName);

// The best score of a level 1-8; 0 for any other level.
double scoreOnLevel(const ScoreRecord& record, int level);

// The same, from a record's bytes, as decodeScoreRecord reads it.
// REQUIRES: record.size() == kScoreRecordSize.
double storedScore(std::string_view record, int level);

// The MBF bytes of a level's score field as one little-endian word, byte 0
// its lowest: at `bytes`, the field's first, or in a record. REQUIRES:
// level 1-8, record.size() == kScoreRecordSize.
inline uint64_t scoreWordAt(const char* bytes) {
  uint64_t word = 0;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&word, bytes, sizeof word);
  } else {
    for (size_t i = 0; i < kScoreValueWidth; ++i)
      word |= static_cast<uint64_t>(static_cast<uint8_t>(bytes[i])) << (8 * i);
  }
  return word;
}
inline uint64_t scoreWord(std::string_view record, int level) {
  return scoreWordAt(record.data() + kLevelBestOffset[level]);
}

// The dollars a score word stands for, as a record's field is read: always
// finite, and a negative (damaged) score reads as 0.
inline double scoreOfWord(uint64_t word) {
  double score = doubleFromMbfWord(word);
  return score < 0 ? 0 : score;
}

// A key of the stored score of a level 1-8 that needs no decoding, for a
// scan that passes over most records: for dollars above zero (a threshold),
// storedScore(record, level) < dollars exactly when scoreOrderKey(record,
// level) < scoreOrderKeyOf(dollars). A score that reads as 0 has key 0, any
// other its word (so scoreOfWord gives its dollars). REQUIRES:
// record.size() == kScoreRecordSize. Inline: a scan of a million records
// asks it for every level of every record.
inline uint64_t scoreOrderKey(std::string_view record, int level) {
  if (!isLevel(level))
    return 0;
  // The word grows with the number for numbers above zero: exponent, sign,
  // fraction from the top. A zero exponent (the number 0) or the sign gives
  // 0, without a branch: a third of the fields of a file may be zero, in no
  // order a processor could foresee.
  uint64_t word = scoreWord(record, level);
  constexpr uint64_t kSignBit = uint64_t{1} << 55;
  uint64_t positive = static_cast<uint64_t>((word >> 56) != 0) &
                      static_cast<uint64_t>((word & kSignBit) == 0);
  return word & (0 - positive);
}
uint64_t scoreOrderKeyOf(double dollars);

// Writes score into levelBest[level] (8 MBF bytes and the field's padding)
// and level into lastLevel, leaving every other byte as it is. Does nothing
// for a level outside 1-8. REQUIRES: record->size() == kScoreRecordSize.
void storeBestScore(std::string* record, int level, double score);

#endif  // CODECS_SCORE_RECORD_H_
