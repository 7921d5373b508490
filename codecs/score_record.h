// The record of the high-score file PELKORN.DAT: 113 bytes per caller,
// holding the caller's name, the level of the last saved score and the
// best money on each level. Bytes in, values out; the file is scores/'s.
#ifndef CODECS_SCORE_RECORD_H_
#define CODECS_SCORE_RECORD_H_

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "codecs/game_limits.h"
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

// Writes score into levelBest[level] (8 MBF bytes and the field's padding)
// and level into lastLevel, leaving every other byte as it is. Does nothing
// for a level outside 1-8. REQUIRES: record->size() == kScoreRecordSize.
void storeBestScore(std::string* record, int level, double score);

#endif  // CODECS_SCORE_RECORD_H_
