// The daily play limit: TODAY.DAT logs every visit of the day, is emptied by
// the first visit of a new day (which on a Sunday also clears the high-score
// file), and a caller past the day's plays is sent back to the BBS.
#include "visit/daily_plays.h"

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>

#include "codecs/play_log_record.h"
#include "door/ending.h"
#include "door/terminal.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "scores/score_file.h"
#include "screen/door_texts.h"

namespace {

constexpr int kSunday = 0;

[[noreturn]] void refuseVisit(Door& door, int visits) {
  clearScreen(door);
  sendDrawing(door, refusalText(door.config.playsPerDay, visits));
  waitForEnter(door);
  raiseEnding(Ending::kPlaysUsedUp);
}

// Records read per system call while counting.
constexpr size_t kRecordsPerChunk = 512;

// Reads records first to first + count - 1 whole into *bytes.
Status readWhole(RecordFile& log, size_t first, size_t count,
                 std::string* bytes) {
  Status read = log.readRecords(first, count, bytes);
  if (read.ok() && bytes->size() != count * kPlayLogRecordSize)
    return Status::error(std::string(kPlayLogPath) + ": a short read");
  return read;
}

// Day change, count and append, all under the one lock of `log`. *visits
// is the visit counter once the log took this visit.
Status logVisit(Door& door, RecordFile& log, int* visits) {
  std::string records;
  std::string today = playDateField(door.time.todayDate());

  size_t count = log.recordCount();
  if (count > 0) {
    Status read = readWhole(log, count, 1, &records);
    if (!read.ok())
      return read;
    if (playDateOf(records) != today) {
      // Emptied in place rather than deleted and created again, so another
      // node never finds the log missing in between.
      Status emptied = log.truncate();
      if (!emptied.ok())
        return emptied;
      if (door.time.weekday() == kSunday) {
        door.files.deleteFile(kScoreFilePath);
      }
      count = 0;
    }
  }

  int found = 1;  // this visit
  const std::string& caller = door.config.callerName;
  for (size_t first = 1; first <= count; first += kRecordsPerChunk) {
    size_t n = std::min(kRecordsPerChunk, count - first + 1);
    Status read = readWhole(log, first, n, &records);
    if (!read.ok())
      return read;
    for (size_t i = 0; i < n; ++i) {
      std::string_view record = std::string_view(records).substr(
          i * kPlayLogRecordSize, kPlayLogRecordSize);
      if (loggedFor(record, caller))
        ++found;
    }
  }

  // Lands at the aligned offset after the whole records, over any partial
  // tail a damaged log may have.
  Status written =
      log.writeRecord(count + 1, playLogRecord(caller, door.time.todayDate()));
  if (written.ok())
    *visits = found;
  return written;
}

}  // namespace

void checkDailyPlays(Door& door) {
  int visits = 0;
  Status logged;
  {
    std::unique_ptr<RecordFile> log;
    logged = door.files.openRecordFile(kPlayLogPath, kPlayLogRecordSize, &log);
    if (logged.ok())
      logged = logVisit(door, *log, &visits);
    // Released before anything is shown: a refused caller may sit at the
    // Enter prompt for minutes, other nodes must not wait for the lock,
    // and the ending of a file fault opens the score file.
  }
  if (!logged.ok()) {
    fileFault(door, kPlayLogPath, logged.message());
    return;
  }
  if (visits > door.config.playsPerDay)
    refuseVisit(door, visits);
}
