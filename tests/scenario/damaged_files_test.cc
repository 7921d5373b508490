// Damaged PELKORN.DAT and TODAY.DAT files through the file operations of a
// whole visit: the daily play check, the caller's lookups, recording a
// better money and the high-score viewer on the way out. Whatever the
// bytes, the visit ends cleanly, shows no broken number, and leaves the
// records of other callers as they were.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "door/door.h"
#include "door/watchdog.h"
#include "scores/score_file.h"
#include "tests/scores/score_test_records.h"
#include "tests/support/door_fixture.h"
#include "tests/support/fake_platform.h"
#include "tests/support/seam_wrappers.h"
#include "visit/daily_plays.h"

namespace {

using score_test::record;

constexpr const char* kCaller = "JOE CALLER";
constexpr const char* kToday = "12-22-2026";
constexpr int kLevel = 3;
constexpr long long kMoney = 123400;
constexpr size_t kLogRecordSize = 30;

// Eight MBF bytes put into a record's score field for a level.
std::string withField(std::string rec, int level, std::string_view mbf) {
  rec.replace(kLevelBestOffset[static_cast<size_t>(level)], 8, mbf);
  return rec;
}
std::string withLastLevel(std::string rec, int lastLevel) {
  rec[20] = static_cast<char>(lastLevel & 0xFF);
  rec[21] = static_cast<char>((lastLevel >> 8) & 0xFF);
  return rec;
}

// Field bytes no honest save writes.
const std::string kIeeeNaN("\x00\x00\x00\x00\x00\x00\xF8\x7F", 8);
const std::string kNegative("\x00\x00\x00\x00\x00\x00\xC8\x90", 8);  // -1e5
const std::string kLargest("\xFF\xFF\xFF\xFF\xFF\xFF\x7F\xFF", 8);
const std::string kSmallest("\x01\x00\x00\x00\x00\x00\x00\x01", 8);

std::string randomBytes(size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::string bytes(n, '\0');
  for (char& c : bytes)
    c = static_cast<char>(gen() & 0xFF);
  return bytes;
}

std::string logRecord(std::string name, std::string date) {
  name.resize(20, ' ');
  date.resize(10, ' ');
  return name + date;
}

// A caller who presses Enter whenever the door waits: it turns the
// viewer's pages, leaves its prompt and ends a refusal's wait.
class EnterPressingClock : public ClockWrapper {
 public:
  explicit EnterPressingClock(FakePlatform& platform)
      : ClockWrapper(platform.clock), platform_(platform) {}

  std::string shown;  // everything sent to the line
  void waitForInput(double maxSeconds) override {
    shown += platform_.line.take();
    platform_.writes.clear();
    if (platform_.line.in.empty())
      platform_.line.type(platform_.clock.now + 0.5, "\r");
    ClockWrapper::waitForInput(maxSeconds);
  }

 private:
  FakePlatform& platform_;
};

struct DamagedCase {
  const char* name;
  std::string scores;     // PELKORN.DAT before the visit
  std::string log;        // TODAY.DAT before the visit
  bool callerSavesMoney;  // the caller's level-3 best ends as kMoney
};

std::vector<DamagedCase> damagedCases() {
  std::string alice = record("ALICE", 2, {{2, 5000}, {kLevel, 900}});
  std::string bob = record("BOB", 8, {{kLevel, 250000}});
  std::string mine = record(kCaller, 1, {{1, 100}});
  std::string otherToday = logRecord("ALICE", kToday);

  std::string huge;
  for (int i = 0; huge.size() < 3'000'000; ++i) {
    huge += record("PLAYER " + std::to_string(i), 1 + i % 8,
                   {{1 + i % 8, 100.0 * i}, {kLevel, 100.0 * (i % 977)}});
  }
  std::string hugeLog;
  while (hugeLog.size() < 3'000'000)
    hugeLog += otherToday;

  std::vector<DamagedCase> cases = {
      {"empty files", "", "", true},
      {"a partial record only", alice.substr(0, 50), "", true},
      {"a partial tail", alice + bob + record("CAROL", 4).substr(0, 57), "",
       true},
      {"the caller's own record cut short", alice + mine.substr(0, 40), "",
       true},
      {"huge, the caller last", huge + mine, "", true},
      {"huge, without the caller", huge, "", true},
      {"random bytes", randomBytes(5000, 1), "", true},
      {"random bytes after the caller", mine + randomBytes(4321, 2), "", true},
      {"lastLevel 0", withLastLevel(mine, 0) + withLastLevel(alice, 0), "",
       true},
      {"lastLevel 300", withLastLevel(alice, 300) + withLastLevel(mine, 300),
       "", true},
      {"lastLevel -1", withLastLevel(mine, -1) + bob, "", true},
      {"NaN scores",
       withField(alice, kLevel, kIeeeNaN) + withField(mine, kLevel, kIeeeNaN),
       "", true},
      {"negative scores",
       withField(bob, kLevel, kNegative) + withField(mine, kLevel, kNegative),
       "", true},
      {"the largest and smallest MBF",
       withField(alice, kLevel, kLargest) + withField(bob, kLevel, kSmallest) +
           mine,
       "", true},
      {"a best the money cannot beat", withField(mine, kLevel, kLargest), "",
       false},
      {"names of NUL bytes and odd padding",
       std::string(20, '\0') + alice.substr(20, 93) + std::string(113, '\xFF') +
           mine,
       "", true},
      {"play log with a partial tail", alice, otherToday + "JOE C", true},
      {"play log huge", alice + mine, hugeLog, true},
      {"play log of random bytes", bob, randomBytes(3000, 3), true},
      {"play log of random bytes, dated today", bob,
       randomBytes(20, 4) + kToday + randomBytes(17, 5), true},
  };
  return cases;
}

struct DamagedVisit {
  FakePlatform platform;
  EnterPressingClock pressing{platform};
  RandomSource random;
  Visit visit{withSeam(platform.seams(), pressing), random};
  Door& door = visit.door;
  Game& game = visit.game;
  ScoreState& scores = visit.scores;
  bool refused = false;

  explicit DamagedVisit(const DamagedCase& c) {
    setUpRemoteCaller(door, platform, std::string(kCaller));
    platform.clock.date = kToday;
    platform.clock.giveUpAt = platform.clock.now + 86400;
    platform.files.contents["PELKORN.DAT"] = c.scores;
    platform.files.contents["TODAY.DAT"] = c.log;
  }

  // Start-up's file steps, a game's lookup and its money, and the quit
  // path, which records the money and shows the viewer.
  void run() {
    if (endingOf([&] { checkDailyPlays(door); })) {
      refused = true;
      return;
    }
    lookupScoreRecord(door, scores, 0);
    EXPECT_GE(scores.levelNumber, 1);
    EXPECT_LE(scores.levelNumber, 8);
    game.state.level = kLevel;
    lookupScoreRecord(door, scores, kLevel);
    game.state.money = kMoney;
    int status = endVisit(visit, Ending::kQuit);
    EXPECT_EQ(status, 0);
    pressing.shown += platform.line.out;
  }
};

std::string_view recordAt(std::string_view file, size_t r) {
  return file.substr((r - 1) * kScoreRecordSize, kScoreRecordSize);
}

TEST(DamagedFiles, VisitEndsCleanlyAndOtherCallersKeepTheirRecords) {
  for (const DamagedCase& c : damagedCases()) {
    SCOPED_TRACE(c.name);
    DamagedVisit visit(c);
    visit.run();
    ASSERT_FALSE(visit.refused) << "the caller has not played today";

    const std::string& after = visit.platform.files.contents["PELKORN.DAT"];
    size_t count = c.scores.size() / kScoreRecordSize;
    size_t mine = 0;  // the caller's first record, 0 for none
    for (size_t r = 1; r <= count; ++r) {
      std::string_view before = recordAt(c.scores, r);
      if (recordBelongsTo(before, kCaller)) {
        if (mine == 0)
          mine = r;
        continue;
      }
      ASSERT_EQ(recordAt(after, r), before) << "record " << r;
    }
    if (mine == 0) {
      // A new record after the whole ones, over any partial tail.
      ASSERT_EQ(after.size(), (count + 1) * kScoreRecordSize);
      mine = count + 1;
    } else {
      ASSERT_EQ(after.size(), c.scores.size());
    }
    ScoreRecord saved = decodeScoreRecord(recordAt(after, mine));
    if (c.callerSavesMoney) {
      EXPECT_EQ(saved.levelBest[kLevel], static_cast<double>(kMoney));
      EXPECT_EQ(saved.lastLevel, kLevel);
    }

    // No damaged value reaches the screen as a broken number.
    const std::string& shown = visit.pressing.shown;
    EXPECT_NE(shown.find("HIGH SCORES"), std::string::npos);
    if (c.callerSavesMoney) {
      EXPECT_NE(shown.find("$123,400"), std::string::npos)
          << "the viewer does not show the caller's new best";
    }
    for (const char* broken : {"nan", "NaN", "inf", "$-", "-$"}) {
      EXPECT_EQ(shown.find(broken), std::string::npos) << broken;
    }
  }
}

TEST(DamagedFiles, PlayLogKeepsEarlierVisitsOrStartsTheDayAfresh) {
  for (const DamagedCase& c : damagedCases()) {
    if (c.log.empty())
      continue;
    SCOPED_TRACE(c.name);
    DamagedVisit visit(c);
    visit.run();

    const std::string& after = visit.platform.files.contents["TODAY.DAT"];
    std::string thisVisit = logRecord(kCaller, kToday);
    size_t count = c.log.size() / kLogRecordSize;
    std::string lastDate =
        count == 0 ? "" : c.log.substr((count - 1) * kLogRecordSize + 20, 10);
    if (count == 0 || lastDate != kToday) {
      EXPECT_EQ(after, thisVisit) << "a new day's log holds this visit alone";
    } else {
      ASSERT_EQ(after.size(), (count + 1) * kLogRecordSize);
      EXPECT_EQ(after.substr(0, count * kLogRecordSize),
                c.log.substr(0, count * kLogRecordSize));
      EXPECT_EQ(after.substr(count * kLogRecordSize), thisVisit);
    }
  }
}

// A caller already logged today, in a log with a damaged tail: refused,
// logged again, and the high scores untouched.
TEST(DamagedFiles, RefusedCallerInADamagedLog) {
  DamagedCase c{"refused", record("ALICE", 2, {{2, 5000}}),
                logRecord(kCaller, kToday) + randomBytes(29, 6), true};
  DamagedVisit visit(c);
  visit.run();
  EXPECT_TRUE(visit.refused);
  EXPECT_EQ(visit.platform.files.contents["TODAY.DAT"],
            logRecord(kCaller, kToday) + logRecord(kCaller, kToday));
  EXPECT_EQ(visit.platform.files.contents["PELKORN.DAT"], c.scores);
  EXPECT_NE(visit.pressing.shown.find("This is number\x1b[37;1m 2"),
            std::string::npos);
}

}  // namespace
