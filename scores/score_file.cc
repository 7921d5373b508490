// Reading and writing PELKORN.DAT. Each operation opens the file, scans it
// from the first record and closes it again; nothing is kept between them.
#include "scores/score_file.h"

#include <algorithm>
#include <functional>
#include <memory>

#include "door/ending.h"

namespace {

// Records read per system call while scanning: a file of thousands of
// callers is read in a few chunks, not one call per record, and never all
// at once.
constexpr size_t kRecordsPerChunk = 512;

}  // namespace

bool scanScoreRecords(
    RecordFile& file,
    const std::function<bool(size_t, std::string_view)>& visit,
    std::string* err) {
  const size_t count = file.recordCount();
  std::string chunk;
  for (size_t first = 1; first <= count; first += kRecordsPerChunk) {
    size_t n = std::min(kRecordsPerChunk, count - first + 1);
    if (!file.readRecords(first, n, &chunk, err))
      return false;
    if (chunk.size() != n * kScoreRecordSize) {
      *err = std::string(kScoreFilePath) + ": a short read";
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

bool withScoreFile(Door& door,
                   const std::function<bool(RecordFile&, std::string*)>& use) {
  std::string err;
  bool ok = false;
  if (fileFailedBefore(door, kScoreFilePath)) {
    err = std::string(kScoreFilePath) + " failed earlier in this visit";
  } else {
    // The file is closed, and its lock let go, before any failure is
    // handled: the ending opens it again for the viewer.
    std::unique_ptr<RecordFile> file =
        door.platform.openRecordFile(kScoreFilePath, kScoreRecordSize, &err);
    ok = file != nullptr && use(*file, &err);
  }
  if (!ok)
    fileFault(door, kScoreFilePath, err);
  return ok;
}

void lookupScoreRecord(Door& door, ScoreState& scores, int levelWanted) {
  if (levelWanted != 0)
    scores.levelNumber = levelWanted;
  const std::string name = storedName(door.config.callerName);
  bool found = false;
  int levelNumber = scores.levelNumber;
  double bestScore = scores.bestScore;
  bool ok = withScoreFile(door, [&](RecordFile& file, std::string* err) {
    bool read = scanScoreRecords(
        file,
        [&](size_t, std::string_view record) {
          if (nameField(record) != name)
            return true;
          // Every record is examined: with several of the caller's, the
          // level comes from the first and the score from the last.
          found = true;
          ScoreRecord decoded = decodeScoreRecord(record);
          if (levelNumber == 0)
            levelNumber = decoded.lastLevel;
          bestScore = scoreOnLevel(decoded, levelNumber);
          return true;
        },
        err);
    if (!read || found)
      return read;
    return file.writeRecord(file.recordCount() + 1,
                            newScoreRecord(door.config.callerName), err);
  });
  // A lookup that failed part of the way leaves both as they were.
  if (!ok)
    return;
  scores.levelNumber = found ? levelNumber : 1;
  scores.bestScore = found ? bestScore : 0;
}

void saveBestScore(Door& door, ScoreState& scores, int level) {
  scores.levelNumber = level;
  const std::string name = storedName(door.config.callerName);
  withScoreFile(door, [&](RecordFile& file, std::string* err) {
    bool written = true;
    bool read = scanScoreRecords(
        file,
        [&](size_t r, std::string_view found) {
          if (nameField(found) != name)
            return true;
          std::string record(found);
          storeBestScore(&record, scores.levelNumber, scores.bestScore);
          written = file.writeRecord(r, record, err);
          return false;  // only the first of the caller's records is updated
        },
        err);
    return read && written;
  });
}
