// The score record's fields, encoded and decoded in place.
#include "codecs/score_record.h"

#include <algorithm>
#include <cassert>
#include <cstdint>

#include "codecs/mbf.h"

namespace {

// The level indexes the offset table unchecked, so callers test isLevel or loop over 1 to
// kLevelCount first.
double decodeScoreField(std::string_view record, int level) {
  return scoreOfWord(scoreWord(record, level));
}

void encodeScoreField(std::string* record, int level, double score) {
  MbfBytes bytes = mbfFromDouble(score);
  size_t offset = kLevelBestOffset[level];
  std::copy(bytes.begin(), bytes.end(), record->begin() + offset);
  // Level 3 is 15 bytes wide: its value fills offsets 43 to 50, and 7 spaces fill 51 to 57.
  std::fill_n(record->begin() + offset + kScoreValueWidth,
              kLevelBestWidth[level] - kScoreValueWidth, ' ');
}

}  // namespace

std::string newScoreRecord(std::string_view callerName) {
  std::string record(kScoreRecordSize, ' ');
  record.replace(kNameOffset, kNameWidth, storedName(callerName));
  record[kLastLevelOffset] = 1;
  record[kLastLevelOffset + 1] = 0;
  // The zeros must be written: eight spaces left in a score field have exponent byte 0x20 and
  // would read as a tiny positive number.
  for (int level = 1; level <= kLevelCount; ++level) {
    encodeScoreField(&record, level, 0);
  }
  return record;
}

ScoreRecord decodeScoreRecord(std::string_view record) {
  assert(record.size() == kScoreRecordSize);
  ScoreRecord decoded;
  decoded.playerName = std::string(nameField(record));
  auto low = static_cast<uint8_t>(record[kLastLevelOffset]);
  auto high = static_cast<uint8_t>(record[kLastLevelOffset + 1]);
  // Both bytes are unsigned before they are joined, so a low byte of 0x80 or more cannot spill
  // into the high one; FF FF becomes -1 and reads as level 1.
  auto lastLevel = static_cast<int16_t>(low | (high << 8));
  // The door writes only 1 to 8; anything else would index past the table.
  decoded.lastLevel = isLevel(lastLevel) ? lastLevel : 1;
  for (int level = 1; level <= kLevelCount; ++level) {
    decoded.levelBest[level] = decodeScoreField(record, level);
  }
  return decoded;
}

bool recordBelongsTo(std::string_view record, std::string_view callerName) {
  return nameField(record) == storedName(callerName);
}

double scoreOnLevel(const ScoreRecord& record, int level) {
  return isLevel(level) ? record.levelBest[level] : 0;
}

double storedScore(std::string_view record, int level) {
  assert(record.size() == kScoreRecordSize);
  return isLevel(level) ? decodeScoreField(record, level) : 0;
}

uint64_t scoreOrderKeyOf(double dollars) {
  // A record whose first level holds the dollars.
  std::string record(kScoreRecordSize, ' ');
  // The threshold goes through the same encoder as stored scores, so an amount too large for the
  // format is clamped alike and the two keys compare as plain integers.
  encodeScoreField(&record, 1, dollars);
  return scoreOrderKey(record, 1);
}

void storeBestScore(std::string* record, int level, double score) {
  assert(record->size() == kScoreRecordSize);
  // Tested before anything is written, since encodeScoreField would index its tables with the
  // level as it is.
  if (!isLevel(level))
    return;
  encodeScoreField(record, level, score);
  (*record)[kLastLevelOffset] = static_cast<char>(level & 0xFF);
  (*record)[kLastLevelOffset + 1] = static_cast<char>((level >> 8) & 0xFF);
}
