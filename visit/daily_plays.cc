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
bool readWhole(RecordFile& log, size_t first, size_t count, std::string* bytes,
               std::string* err) {
  if (!log.readRecords(first, count, bytes, err))
    return false;
  if (bytes->size() != count * kPlayLogRecordSize) {
    *err = std::string(kPlayLogPath) + ": a short read";
    return false;
  }
  return true;
}

// Day change, count and append, all under the one lock of `log`. Returns
// the visit counter, or 0 with *err when the log failed.
int logVisit(Door& door, RecordFile& log, std::string* err) {
  std::string records;
  std::string today = playDateField(door.platform.todayDate());

  size_t count = log.recordCount();
  if (count > 0) {
    if (!readWhole(log, count, 1, &records, err))
      return 0;
    if (playDateOf(records) != today) {
      // Emptied in place rather than deleted and created again, so another
      // node never finds the log missing in between.
      if (!log.truncate(err))
        return 0;
      if (door.platform.weekday() == kSunday) {
        door.platform.deleteFile(kScoreFilePath);
      }
      count = 0;
    }
  }

  int visits = 1;  // this visit
  const std::string& caller = door.config.callerName;
  for (size_t first = 1; first <= count; first += kRecordsPerChunk) {
    size_t n = std::min(kRecordsPerChunk, count - first + 1);
    if (!readWhole(log, first, n, &records, err))
      return 0;
    for (size_t i = 0; i < n; ++i) {
      std::string_view record = std::string_view(records).substr(
          i * kPlayLogRecordSize, kPlayLogRecordSize);
      if (loggedFor(record, caller))
        ++visits;
    }
  }

  // Lands at the aligned offset after the whole records, over any partial
  // tail a damaged log may have.
  if (!log.writeRecord(count + 1,
                       playLogRecord(caller, door.platform.todayDate()), err)) {
    return 0;
  }
  return visits;
}

}  // namespace

void checkDailyPlays(Door& door) {
  std::string err;
  int visits = 0;
  {
    std::unique_ptr<RecordFile> log =
        door.platform.openRecordFile(kPlayLogPath, kPlayLogRecordSize, &err);
    if (log)
      visits = logVisit(door, *log, &err);
    // Released before anything is shown: a refused caller may sit at the
    // Enter prompt for minutes, other nodes must not wait for the lock,
    // and the ending of a file fault opens the score file.
  }
  if (visits == 0) {
    fileFault(door, kPlayLogPath, err);
    return;
  }
  if (visits > door.config.playsPerDay)
    refuseVisit(door, visits);
}
