// The high-score file PELKORN.DAT: one 113-byte record per caller, holding
// the caller's name, the level of the last saved score and the best money
// on each of the eight levels. Opened for one operation at a time.
#ifndef SCORES_SCORE_FILE_H_
#define SCORES_SCORE_FILE_H_

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "door/door.h"
#include "platform/platform.h"

constexpr const char* kScoreFilePath = "PELKORN.DAT";

// The file holds a best score for each of this many levels.
constexpr int kScoreLevels = 8;

// The score state of a visit, beside the game's.
struct ScoreState {
  int levelNumber = 0;   // level of the last score lookup, 0 before it
  double bestScore = 0;  // dollars: the caller's stored best on the level
                         // in play
};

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
constexpr std::array<size_t, kScoreLevels + 1> kLevelBestOffset = {
    0, 22, 32, 43, 58, 71, 83, 93, 103};
constexpr std::array<size_t, kScoreLevels + 1> kLevelBestWidth = {
    0, 10, 11, 15, 13, 12, 10, 10, 10};

static_assert(kLevelBestOffset[kScoreLevels] + kLevelBestWidth[kScoreLevels] ==
              kScoreRecordSize);

// One record, decoded. Damaged values are made harmless on decoding.
struct ScoreRecord {
  std::string playerName;  // the 20 stored bytes, padding included
  int lastLevel = 1;       // 1-8; a stored value outside that reads as 1
  // Dollars, indexed by level (index 0 unused, always 0). Never negative,
  // never NaN or infinite: such a stored value reads as 0.
  std::array<double, kScoreLevels + 1> levelBest{};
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

// Writes score into levelBest[level] (8 MBF bytes and the field's padding)
// and level into lastLevel, leaving every other byte as it is. Does nothing
// for a level outside 1-8. REQUIRES: record->size() == kScoreRecordSize.
void storeBestScore(std::string* record, int level, double score);

// What long work on the file runs now and then, a few milliseconds of work
// apart at most: in a visit, its watch for a hang-up, a signal and the time
// limit (watchLongWork), which may raise the visit's ending.
using ScanWatch = std::function<void()>;

// Calls visit(r, record) for records 1 to N of an open score file in order,
// until it returns false, reading them a chunk at a time so the memory
// used stays the same however long the file is; `watch` (when set) runs
// before each chunk. False + *err when a chunk cannot be read whole.
bool scanScoreRecords(
    RecordFile& file,
    const std::function<bool(size_t, std::string_view)>& visit,
    std::string* err, const ScanWatch& watch = {});

// Opens the score file for one operation, runs `use` on it, and closes it
// again; false after the failure went to fileFault (the file closed by
// then) when it cannot be opened, `use` fails, or it failed earlier in this
// visit.
bool withScoreFile(Door& door,
                   const std::function<bool(RecordFile&, std::string*)>& use);

// Finds the caller's record, appending a new one (as record N + 1, over a
// partial record at the end if there is one) on the first visit.
// levelWanted 1-8 sets levelNumber and loads that level's best into
// bestScore; levelWanted 0 takes levelNumber from the caller's first record
// when levelNumber is still 0. With several records of the caller, bestScore
// comes from the last. A new record leaves bestScore 0 and levelNumber 1.
// A file that cannot be opened, read or written goes to fileFault and the
// lookup is abandoned: bestScore stays as it was. The scan of a long file
// watches for the visit's end (watchLongWork), which abandons it too.
void lookupScoreRecord(Door& door, ScoreState& scores, int levelWanted);

// Sets levelNumber to `level`, the level in play, and writes bestScore into
// the caller's first record for that level, with lastLevel = that level.
// Writes nothing when the caller has no record. File failures as
// lookupScoreRecord; nothing cuts the save short (an ending saves the
// score of a caller already gone).
void saveBestScore(Door& door, ScoreState& scores, int level);

#endif  // SCORES_SCORE_FILE_H_
