// Reading and writing PELKORN.DAT. Each operation opens the file, scans it
// from the first record and closes it again; nothing is kept between them.
#include "scores/score_file.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>

#include "door/ending.h"
#include "door/watchdog.h"
#include "platform/files.h"

namespace {

// Records read per system call while scanning: a file of thousands of
// callers is read in a few chunks, not one call per record, and never all
// at once.
constexpr size_t kRecordsPerChunk = 1024;

// Scans the file for the records whose name field is `name` (20 bytes):
// found(r, record) for each, in file order, until it returns false. The
// comparison of every record's name runs inline, chunk by chunk: the
// caller may be the last of a million.
template <typename Found>
Status scanForName(RecordFile& file, std::string_view name, Found found,
                   const ScanWatch& watch = {}) {
  assert(name.size() == kNameWidth);
  return scanScoreChunks(
      file,
      [&](size_t first, std::string_view records) {
        for (size_t at = 0; at < records.size(); at += kScoreRecordSize) {
          std::string_view record = records.substr(at, kScoreRecordSize);
          if (std::memcmp(record.data() + kNameOffset, name.data(),
                          kNameWidth) == 0 &&
              !found(first + at / kScoreRecordSize, record)) {
            return false;
          }
        }
        return true;
      },
      watch);
}

}  // namespace

Status scanScoreChunks(
    RecordFile& file,
    const std::function<bool(size_t, std::string_view)>& visit,
    const ScanWatch& watch) {
  const size_t count = file.recordCount();
  std::string chunk;
  for (size_t first = 1; first <= count; first += kRecordsPerChunk) {
    if (watch)
      watch();
    size_t n = std::min(kRecordsPerChunk, count - first + 1);
    Status read = file.readRecords(first, n, &chunk);
    if (!read.ok())
      return read;
    if (chunk.size() != n * kScoreRecordSize)
      return Status::error(std::string(kScoreFilePath) + ": a short read");
    if (!visit(first, chunk))
      return Status();
  }
  return Status();
}

Status scanScoreRecords(
    RecordFile& file,
    const std::function<bool(size_t, std::string_view)>& visit,
    const ScanWatch& watch) {
  return scanScoreChunks(
      file,
      [&](size_t first, std::string_view records) {
        for (size_t i = 0; i * kScoreRecordSize < records.size(); ++i) {
          if (!visit(first + i,
                     records.substr(i * kScoreRecordSize, kScoreRecordSize))) {
            return false;
          }
        }
        return true;
      },
      watch);
}

bool withScoreFile(Door& door, const std::function<Status(RecordFile&)>& use) {
  Status status;
  if (fileFailedBefore(door, kScoreFilePath)) {
    status = Status::error(std::string(kScoreFilePath) +
                           " failed earlier in this visit");
  } else {
    // The file is closed, and its lock let go, before any failure is
    // handled: the ending opens it again for the viewer.
    std::unique_ptr<RecordFile> file;
    status = door.files.openRecordFile(kScoreFilePath, kScoreRecordSize, &file);
    if (status.ok())
      status = use(*file);
  }
  if (!status.ok())
    fileFault(door, kScoreFilePath, status.message());
  return status.ok();
}

void lookupScoreRecord(Door& door, ScoreState& scores, int levelWanted) {
  if (levelWanted != 0)
    scores.levelNumber = levelWanted;
  const std::string name = storedName(door.config.callerName);
  bool found = false;
  int levelNumber = scores.levelNumber;
  double bestScore = scores.bestScore;
  bool ok = withScoreFile(door, [&](RecordFile& file) {
    Status read = scanForName(
        file, name,
        [&](size_t, std::string_view record) {
          // Every record is examined: with several of the caller's, the
          // level comes from the first and the score from the last.
          found = true;
          ScoreRecord decoded = decodeScoreRecord(record);
          if (levelNumber == 0)
            levelNumber = decoded.lastLevel;
          bestScore = scoreOnLevel(decoded, levelNumber);
          return true;
        },
        [&door] { watchLongWork(door); });
    if (!read.ok() || found)
      return read;
    return file.writeRecord(file.recordCount() + 1,
                            newScoreRecord(door.config.callerName));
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
  withScoreFile(door, [&](RecordFile& file) {
    Status written;
    Status read =
        scanForName(file, name, [&](size_t r, std::string_view found) {
          std::string record(found);
          storeBestScore(&record, scores.levelNumber, scores.bestScore);
          written = file.writeRecord(r, record);
          return false;  // only the first of the caller's records is updated
        });
    return read.ok() ? written : read;
  });
}
