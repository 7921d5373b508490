// Fuzz target: the daily play limit over an arbitrary TODAY.DAT.
//
// Input: a flags byte, a record selector, the plays per day, then the log's
// bytes. The flags choose the caller's name (a fixed one, or the name field
// of a record in the log, as stored or with its padding cut), whether today
// is the date of the log's last record, a Sunday, file faults and the error
// path. A refused caller presses Enter a second later.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "door/door.h"
#include "door/ending.h"
#include "game/random_source.h"
#include "tests/support/fake_platform.h"
#include "visit/daily_plays.h"
#include "visit/endings.h"
#include "visit/visit.h"

namespace {

constexpr const char* kLogPath = "TODAY.DAT";
constexpr const char* kScorePath = "PELKORN.DAT";
constexpr size_t kRecordSize = 30;
constexpr size_t kLogNameWidth = 20;
constexpr size_t kDateWidth = 10;
constexpr size_t kHeaderBytes = 3;

void check(bool ok, const char* what) {
  if (ok)
    return;
  std::fprintf(stderr, "play_log: %s\n", what);
  std::abort();
}

std::string_view recordOf(std::string_view log, size_t n) {
  return log.substr((n - 1) * kRecordSize, kRecordSize);
}

std::string field(std::string_view text, size_t width) {
  std::string f(text.substr(0, width));
  f.resize(width, ' ');
  return f;
}

std::string callerName(uint8_t how, std::string_view log, uint8_t pick) {
  size_t count = log.size() / kRecordSize;
  if (how == 0 || count == 0)
    return "FUZZ CALLER";
  if (how == 3)
    return "";
  std::string name(recordOf(log, 1 + pick % count).substr(0, kLogNameWidth));
  if (how == 2) {
    while (!name.empty() && name.back() == ' ')
      name.pop_back();
  }
  return name;
}

// The visits the log counts for the caller, this one included, when the
// day has not changed: every record whose name field holds the name.
int expectedVisits(std::string_view log, const std::string& caller) {
  int visits = 1;
  for (size_t n = 1; n <= log.size() / kRecordSize; ++n) {
    if (recordOf(log, n).substr(0, kLogNameWidth).find(caller) !=
        std::string_view::npos) {
      ++visits;
    }
  }
  return visits;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kHeaderBytes)
    return 0;
  uint8_t flags = data[0];
  std::string log(reinterpret_cast<const char*>(data) + kHeaderBytes,
                  size - kHeaderBytes);

  FakePlatform platform;
  RandomSource random;
  Visit visit{platform.seams(), random};
  Door& door = visit.door;
  platform.clock.giveUpAt = platform.clock.now + 3 * 3600;
  size_t count = log.size() / kRecordSize;
  if ((flags & 0x04) && count > 0) {
    // Today is the last record's date (whatever bytes it holds).
    platform.clock.date =
        std::string(recordOf(log, count).substr(kLogNameWidth));
  }
  platform.clock.weekdayNumber = (flags & 0x08) ? 0 : 3;
  door.config.callerName = callerName(flags & 3, log, data[1]);
  door.config.bbsName = "FUZZ BBS";
  door.config.playsPerDay = 1 + data[2] % 4;
  door.config.linkMode = LinkMode::kRemote;
  door.config.commPort = "COM1:";
  platform.line.isOpen = true;
  door.clock.startTime = platform.clock.now;
  door.clock.endTime = platform.clock.now + 45 * 60;
  door.clock.idleDeadline = platform.clock.now + 300;
  bool faultsEndTheVisit = (flags & 0x10) != 0;
  door.fileFaults = faultsEndTheVisit ? FileFaults::kEndTheVisit
                                      : FileFaults::kAbandonTheOperation;
  bool faulty = (flags & 0x60) != 0;
  if (flags & 0x20)
    platform.files.unwritable.insert(kLogPath);
  if (flags & 0x40)
    platform.files.unopenable.insert(kLogPath);
  platform.files.contents[kLogPath] = log;
  const std::string scores = "scores of the week";
  platform.files.contents[kScorePath] = scores;
  platform.line.type(platform.clock.now + 1, "\r");

  bool refused = false;
  try {
    checkDailyPlays(door);
  } catch (const VisitEnding& ending) {
    refused = true;
    endVisit(visit, ending.ending);
  }

  const std::string& after = platform.files.contents[kLogPath];
  if (faulty) {
    // (The ending, if one ran, gives file faults up by now.)
    check(!refused || faultsEndTheVisit,
          "a failing log ended a visit before its clock ran");
    if (flags & 0x40)
      check(after == log, "an unopenable log was changed");
    return 0;
  }

  std::string today = field(platform.clock.date, kDateWidth);
  bool newDay = count > 0 &&
                recordOf(log, count).substr(kLogNameWidth, kDateWidth) != today;
  std::string mine = field(door.config.callerName, kLogNameWidth) + today;
  bool scoresDeleted = platform.files.contents.count(kScorePath) == 0;
  check(scoresDeleted == (newDay && platform.clock.weekdayNumber == 0),
        "the high scores were deleted on the wrong visit");
  if (!scoresDeleted) {
    check(platform.files.contents[kScorePath] == scores,
          "the high scores changed");
  }
  if (newDay || count == 0) {
    // A new day's log (or an empty one, partial bytes and all) holds this
    // visit alone.
    check(after == mine, "a new day's log is not this visit alone");
    check(!refused, "the first visit of the day was refused");
    return 0;
  }
  check(after.size() == (count + 1) * kRecordSize,
        "the log is not its whole records and this visit");
  check(after.substr(0, count * kRecordSize) ==
            log.substr(0, count * kRecordSize),
        "an earlier visit's record changed");
  check(recordOf(after, count + 1) == mine, "this visit was not logged");
  int visits = expectedVisits(log, door.config.callerName);
  check(refused == (visits > door.config.playsPerDay),
        "the refusal does not follow the count");
  if (refused) {
    std::string number = "This is number\x1b[37;1m " + std::to_string(visits);
    check(platform.line.out.find(number) != std::string::npos,
          "the refusal does not show the visit's number");
  }
  return 0;
}
