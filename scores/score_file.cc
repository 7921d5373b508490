// Reading and writing PELKORN.DAT. Each operation opens the file, scans it
// from the first record and closes it again; nothing is kept between them.
#include "scores/score_file.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <memory>

#include "door/watchdog.h"
#include "scores/mbf.h"

namespace {

std::unique_ptr<RecordFile> openScoreFile(Door& door) {
  std::string err;
  std::unique_ptr<RecordFile> file =
      door.platform.openRecordFile(kScoreFilePath, kScoreRecordSize, &err);
  if (!file)
    fileFailure(door);
  return file;
}

// Records read per system call while scanning: a file of thousands of
// callers is read in a few chunks, not one call per record.
constexpr size_t kRecordsPerChunk = 512;

// Calls visit(r, record) for records 1 to N in order until it returns false.
// False (after fileFailure) when a chunk cannot be read whole.
template <typename Visit>
bool scanRecords(Door& door, RecordFile& file, Visit visit) {
  const size_t count = file.recordCount();
  std::string chunk;
  std::string err;
  for (size_t first = 1; first <= count; first += kRecordsPerChunk) {
    size_t n = std::min(kRecordsPerChunk, count - first + 1);
    if (!file.readRecords(first, n, &chunk, &err) ||
        chunk.size() != n * kScoreRecordSize) {
      fileFailure(door);
      return false;
    }
    std::string_view records = chunk;
    for (size_t i = 0; i < n; ++i) {
      if (!visit(first + i,
                 records.substr(i * kScoreRecordSize, kScoreRecordSize))) {
        return true;
      }
    }
  }
  return true;
}

bool writeScoreRecord(Door& door, RecordFile& file, size_t n,
                      std::string_view record) {
  std::string err;
  if (!file.writeRecord(n, record, &err)) {
    fileFailure(door);
    return false;
  }
  return true;
}

double decodeScoreField(std::string_view record, int level) {
  MbfBytes bytes;
  std::string_view field =
      record.substr(kLevelBestOffset[level], kScoreValueWidth);
  std::copy(field.begin(), field.end(), bytes.begin());
  double score = doubleFromMbf(bytes);
  // Scores are never negative; a damaged field must not show up as one.
  if (!std::isfinite(score) || score < 0)
    return 0;
  return score;
}

void encodeScoreField(std::string* record, int level, double score) {
  MbfBytes bytes = mbfFromDouble(score);
  size_t offset = kLevelBestOffset[level];
  std::copy(bytes.begin(), bytes.end(), record->begin() + offset);
  std::fill_n(record->begin() + offset + kScoreValueWidth,
              kLevelBestWidth[level] - kScoreValueWidth, ' ');
}

bool isLevel(int level) {
  return level >= 1 && level <= kLevelCount;
}

}  // namespace

std::string scoreRecordName(std::string_view callerName) {
  std::string name(callerName.substr(0, kNameWidth));
  name.resize(kNameWidth, ' ');
  return name;
}

std::string newScoreRecord(std::string_view callerName) {
  std::string record(kScoreRecordSize, ' ');
  record.replace(kNameOffset, kNameWidth, scoreRecordName(callerName));
  record[kLastLevelOffset] = 1;
  record[kLastLevelOffset + 1] = 0;
  for (int level = 1; level <= kLevelCount; ++level) {
    encodeScoreField(&record, level, 0);
  }
  return record;
}

ScoreRecord decodeScoreRecord(std::string_view record) {
  assert(record.size() == kScoreRecordSize);
  ScoreRecord decoded;
  decoded.playerName = std::string(record.substr(kNameOffset, kNameWidth));
  auto low = static_cast<uint8_t>(record[kLastLevelOffset]);
  auto high = static_cast<uint8_t>(record[kLastLevelOffset + 1]);
  auto lastLevel = static_cast<int16_t>(low | (high << 8));
  // The door writes only 1 to 8; anything else would index past the table.
  decoded.lastLevel = isLevel(lastLevel) ? lastLevel : 1;
  for (int level = 1; level <= kLevelCount; ++level) {
    decoded.levelBest[level] = decodeScoreField(record, level);
  }
  return decoded;
}

bool recordBelongsTo(std::string_view record, std::string_view callerName) {
  return record.substr(kNameOffset, kNameWidth) == scoreRecordName(callerName);
}

double scoreOnLevel(const ScoreRecord& record, int level) {
  return isLevel(level) ? record.levelBest[level] : 0;
}

void storeBestScore(std::string* record, int level, double score) {
  assert(record->size() == kScoreRecordSize);
  if (!isLevel(level))
    return;
  encodeScoreField(record, level, score);
  (*record)[kLastLevelOffset] = static_cast<char>(level & 0xFF);
  (*record)[kLastLevelOffset + 1] = static_cast<char>((level >> 8) & 0xFF);
}

void lookupScoreRecord(Door& door, int levelWanted) {
  if (levelWanted != 0)
    door.levelNumber = levelWanted;
  std::unique_ptr<RecordFile> file = openScoreFile(door);
  if (!file)
    return;
  const std::string name = scoreRecordName(door.config.callerName);
  bool found = false;
  bool read = scanRecords(door, *file, [&](size_t, std::string_view record) {
    if (record.substr(kNameOffset, kNameWidth) != name)
      return true;
    // Every record is examined: with several of the caller's, the level
    // comes from the first and the score from the last.
    found = true;
    ScoreRecord decoded = decodeScoreRecord(record);
    if (door.levelNumber == 0)
      door.levelNumber = decoded.lastLevel;
    door.game.bestScore = scoreOnLevel(decoded, door.levelNumber);
    return true;
  });
  if (!read || found)
    return;
  if (!writeScoreRecord(door, *file, file->recordCount() + 1,
                        newScoreRecord(door.config.callerName))) {
    return;
  }
  door.game.bestScore = 0;
  door.levelNumber = 1;
}

void saveBestScore(Door& door) {
  door.levelNumber = door.game.level;
  std::unique_ptr<RecordFile> file = openScoreFile(door);
  if (!file)
    return;
  const std::string name = scoreRecordName(door.config.callerName);
  scanRecords(door, *file, [&](size_t r, std::string_view found) {
    if (found.substr(kNameOffset, kNameWidth) != name)
      return true;
    std::string record(found);
    storeBestScore(&record, door.levelNumber, door.game.bestScore);
    writeScoreRecord(door, *file, r, record);
    return false;  // only the first of the caller's records is updated
  });
}

ScoreTable loadScoreTable(Door& door) {
  ScoreTable table;
  std::unique_ptr<RecordFile> file = openScoreFile(door);
  if (file) {
    table.entries.reserve(file->recordCount() + 1);
    bool read = scanRecords(door, *file, [&](size_t, std::string_view record) {
      table.entries.push_back(decodeScoreRecord(record));
      return true;
    });
    if (!read)
      table.entries.clear();
  }
  // The end entry: empty name, every score zero.
  table.entries.push_back(ScoreRecord{});
  return table;
}
