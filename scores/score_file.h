// The high-score file PELKORN.DAT: one record per caller (its layout in
// codecs/score_record.h), opened for one operation at a time.
#ifndef SCORES_SCORE_FILE_H_
#define SCORES_SCORE_FILE_H_

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "codecs/score_record.h"
#include "door/door.h"
#include "platform/status.h"

class RecordFile;

constexpr const char* kScoreFilePath = "PELKORN.DAT";

// The score state of a visit, beside the game's.
struct ScoreState {
  int levelNumber = 0;   // level of the last score lookup, 0 before it
  double bestScore = 0;  // dollars: the caller's stored best on the level
                         // in play
};

// What long work on the file runs now and then, a few milliseconds of work
// apart at most: in a visit, its watch for a hang-up, a signal and the time
// limit (watchLongWork), which may raise the visit's ending.
using ScanWatch = std::function<void()>;

// Calls visit(first, records) for records 1 to N of an open score file in
// order, a chunk of whole records at a time (record `first` the chunk's
// first), until it returns false: the memory used stays the same however
// long the file is. `watch` (when set) runs before each chunk. An error
// when a chunk cannot be read whole.
Status scanScoreChunks(
    RecordFile& file,
    const std::function<bool(size_t, std::string_view)>& visit,
    const ScanWatch& watch = {});

// Calls visit(r, record) for records 1 to N of an open score file in order,
// until it returns false, reading them a chunk at a time so the memory
// used stays the same however long the file is; `watch` (when set) runs
// before each chunk. An error when a chunk cannot be read whole.
Status scanScoreRecords(
    RecordFile& file,
    const std::function<bool(size_t, std::string_view)>& visit,
    const ScanWatch& watch = {});

// Opens the score file for one operation, runs `use` on it, and closes it
// again; false after the failure went to fileFault (the file closed by
// then) when it cannot be opened, `use` fails, or it failed earlier in this
// visit.
bool withScoreFile(Door& door, const std::function<Status(RecordFile&)>& use);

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
