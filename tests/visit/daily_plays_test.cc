// The daily play limit: the log's day change, the counting rule, damaged
// logs, and the refusal screen byte for byte.
#include "visit/daily_plays.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/door_fixture.h"

namespace {

// Runs checkDailyPlays against in-memory files, a settable clock and a fake line, then checks the
// verdict and the exact bytes left behind. A test seeds TODAY.DAT through log() or leaves it
// absent, makes visits with playAs, and compares the log, the deleted files and the line's output.
// Log records are 30 bytes with no separator: a name padded or cut to 20, then a 10-character
// date. Files and clock last for the whole test, so a later visit counts the records that earlier
// ones wrote.
constexpr const char* kToday = "12-22-2026";
constexpr const char* kYesterday = "12-21-2026";

struct PlayLogTest : testing::Test, DoorFixture {
  PlayLogTest() {
    door.config.callerName = "JOHN SMITH";
    door.config.bbsName = "THE OIL BBS";
    door.config.linkMode = LinkMode::kRemote;
    door.fileFaults = FileFaults::kEndTheVisit;
    platform.line.isOpen = true;
    // The date stays fixed in these tests; a day change is staged by seeding the log with records
    // dated kYesterday.
    platform.clock.date = kToday;
  }

  // Runs the check for `name`; true when the caller may play. A refused
  // caller presses Enter a second later.
  bool playAs(const std::string& name) {
    door.config.callerName = name;
    // Enter is queued on every call, because the verdict is not known yet; without it a refused
    // visit would have no answer at its prompt.
    platform.line.type(platform.clock.now + 1, "\r");
    // A refusal ends the visit inside the check, and runToTheEnd then gives an exit status of 0 or
    // more. A negative result means the check returned and play may go on.
    if (runToTheEnd([&] { checkDailyPlays(door); }) >= 0) {
      platform.line.in.clear();
      return false;
    }
    // An allowed caller never reads the queued Enter, so it is dropped here before it can answer a
    // prompt in the next visit.
    platform.line.in.clear();
    return true;
  }

  // The [] lookup creates an empty entry when there is none, so calling this before a visit turns
  // "no log yet" into "empty log".
  std::string& log() { return platform.files.contents["TODAY.DAT"]; }
};

TEST_F(PlayLogTest, FirstVisitEverPlaysAndIsLogged) {
  EXPECT_TRUE(playAs("JOHN SMITH"));
  // Ten characters of name, ten blanks and ten of date make the 30-byte record.
  EXPECT_EQ(log(), "JOHN SMITH          12-22-2026");
  EXPECT_TRUE(platform.files.deleted.empty());
  EXPECT_EQ(platform.line.out, "");  // an allowed caller sees nothing
}

TEST_F(PlayLogTest, RefusedVisitsAreLoggedAndCounted) {
  EXPECT_TRUE(playAs("JOHN SMITH"));

  EXPECT_FALSE(playAs("JOHN SMITH"));
  // The number shown includes the present visit: one record in the log gives 2, and the refused
  // visit's own record makes the next one 3.
  EXPECT_NE(platform.line.take().find("This is number\x1b[37;1m 2\x1b[5;3H"),
            std::string::npos);
  EXPECT_EQ(log().size(), 60u);

  EXPECT_FALSE(playAs("JOHN SMITH"));
  EXPECT_NE(platform.line.take().find("This is number\x1b[37;1m 3\x1b[5;3H"),
            std::string::npos);
  EXPECT_EQ(log(),
            "JOHN SMITH          12-22-2026"
            "JOHN SMITH          12-22-2026"
            "JOHN SMITH          12-22-2026");
}

TEST_F(PlayLogTest, RefusalScreenBytes) {
  log() = "JOHN SMITH          12-22-2026";
  platform.line.type(platform.clock.now + 5, "x");  // thrown away by the prompt
  platform.line.type(platform.clock.now + 6, "\r");
  // Called directly, since playAs would queue its Enter ahead of the "x" and the prompt would end
  // before discarding anything.
  EXPECT_EQ(runToTheEnd([&] { checkDailyPlays(door); }), 0);
  EXPECT_EQ(platform.line.out,
            // clearScreen and the status bar's share of the line
            "\x1b[0m\x1b[2J\r"
            "\x1b[5;3H\x1b[40m\x1b[5;3H"
            // the refusal
            "\x1b[33;1m\x1b[10;10HYou are allowed \x1b[37;1m 1 "
            "\x1b[33;1mPlays per Day, This is number\x1b[37;1m 2\x1b[5;3H"
            // the Enter prompt, and its erasure once Enter came
            "\n\r\n\r"
            "\x1b[23;27H\x1b[33;40;1mPress [\x1b[37;1mEnter\x1b[33;1m] To "
            "Continue\x1b[5;3H"
            "\x1b[23;27H                           \x1b[5;3H"
            // the closing screen
            "\x1b[0m\x1b[2J\r"
            "\x1b[5;3H\x1b[40m\x1b[5;3H"
            "\x1b[18;20H\x1b[36;1mReturning to \x1b[37;1m THE OIL BBS "
            "\x1b[0m\x1b[33;1m...... \x1b[0m\x1b[5;3H");
}

TEST_F(PlayLogTest, NewDayEmptiesTheLogAndSundayClearsTheScores) {
  struct Case {
    const char* name;
    int weekday;
    std::vector<std::string> deleted;
  } cases[] = {
      {"Saturday", 6, {}},
      {"Sunday", 0, {"PELKORN.DAT"}},
      {"Monday", 1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one platform, so deletions noted for an earlier case must go before this one
    // is compared.
    platform.files.deleted.clear();
    platform.clock.weekdayNumber = c.weekday;
    platform.files.contents["PELKORN.DAT"] = "scores";
    // The caller's own record is among yesterday's, so he may play only if the log is emptied
    // before the counting.
    log() = std::string("JOHN SMITH          ") + kYesterday +
            "JANE DOE            " + kYesterday;

    EXPECT_TRUE(playAs("JOHN SMITH"));
    EXPECT_EQ(log(), "JOHN SMITH          12-22-2026");
    // The log is emptied in place, never deleted.
    EXPECT_EQ(platform.files.deleted, c.deleted);
    EXPECT_EQ(platform.files.contents.count("PELKORN.DAT"),
              c.deleted.empty() ? 1u : 0u);
  }
}

TEST_F(PlayLogTest, OnlyTheFirstSundayVisitClearsTheScores) {
  platform.clock.weekdayNumber = 0;
  log() = std::string("JANE DOE            ") + kYesterday;
  EXPECT_TRUE(playAs("JOHN SMITH"));
  // The first visit left a record dated today, so this one sees no day change and deletes nothing.
  EXPECT_TRUE(playAs("JANE DOE"));
  EXPECT_FALSE(playAs("JOHN SMITH"));
  EXPECT_EQ(platform.files.deleted, std::vector<std::string>{"PELKORN.DAT"});
  // Three visits today at 30 bytes each; yesterday's record is gone, and the refused visit is
  // included.
  EXPECT_EQ(log().size(), 90u);
}

TEST_F(PlayLogTest, EmptyLogIsNoDayChange) {
  // On a Sunday a day change would delete PELKORN.DAT, which makes a wrongly detected one visible
  // below.
  platform.clock.weekdayNumber = 0;
  log() = "";
  EXPECT_TRUE(playAs("JOHN SMITH"));
  EXPECT_TRUE(platform.files.deleted.empty());
}

// A stored record counts for the caller when the caller's name occurs
// anywhere in its 20-byte name field, padding included.
TEST_F(PlayLogTest, NameOccursInsideStoredField) {
  struct Case {
    const char* name;
    std::string earlier;  // today's log before the visit
    std::string caller;
    bool plays;
  } cases[] = {
      {"another caller", "JOHN SMITH          12-22-2026", "JANE DOE", true},
      {"name inside a longer one", "BOBBY JONES         12-22-2026", "BOB",
       false},
      {"longer name after a shorter one", "BOB                 12-22-2026",
       "BOBBY JONES", true},
      {"case matters", "john smith          12-22-2026", "JOHN SMITH", true},
      {"name of 21 characters, cut when stored",
       "ABCDEFGHIJKLMNOPQRST12-22-2026", "ABCDEFGHIJKLMNOPQRSTU", true},
      {"single blank finds the padding", "JOHN SMITH          12-22-2026", " ",
       false},
      {"single blank and a full field", "ABCDEFGHIJKLMNOPQRST12-22-2026", " ",
       true},
      {"empty name occurs everywhere", "ABCDEFGHIJKLMNOPQRST12-22-2026", "",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log() = c.earlier;
    // The search goes one way, for the caller's name within the stored field: "BOB" is found in
    // "BOBBY JONES", but not the reverse. A name of 21 characters cannot fit in 20, and an empty
    // one matches any field.
    EXPECT_EQ(playAs(c.caller), c.plays);
  }
}

TEST_F(PlayLogTest, LongNameIsStoredCutAndNeverRefused) {
  const std::string name = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  EXPECT_TRUE(playAs(name));
  // The full 26 letters are looked for, not the 20 that were stored, so earlier records never
  // match.
  EXPECT_TRUE(playAs(name));
  EXPECT_TRUE(playAs(name));
  EXPECT_EQ(log(),
            "ABCDEFGHIJKLMNOPQRST12-22-2026"
            "ABCDEFGHIJKLMNOPQRST12-22-2026"
            "ABCDEFGHIJKLMNOPQRST12-22-2026");
}

TEST_F(PlayLogTest, FallbackRunsBlankNameIsStoredPadded) {
  EXPECT_TRUE(playAs(" "));
  EXPECT_EQ(log(), "                    12-22-2026");
  EXPECT_FALSE(playAs(" "));
}

TEST_F(PlayLogTest, DamagedLogCountsWholeRecordsOnly) {
  // The explicit length keeps the zero bytes; without it the string would stop at the first one.
  const std::string kGarbageRecord(
      "\xff\x01\x00\x80garbage\x1b[2J\x00\x00\xfe\xfe\xfe\xfe\xfe\xfe\xfe"
      "\xfe\xfe\xfe\xfe\xfe\xfe\xfe\xfe",
      30);
  // The name starts at the field's second byte, so a match need not be at the start. Today's date
  // here keeps the log from being emptied, despite the garbage date in the record before it.
  const std::string kGarbageNamedRecord =
      std::string("xJOHN SMITH\x00\xff\xff\xff\xff\xff\xff\xff\xff", 20) +
      "12-22-2026";
  struct Case {
    const char* name;
    std::string before;
    bool plays;
    std::string after;
  } cases[] = {
      {"partial record naming the caller is ignored",
       std::string("JANE DOE            12-22-2026") + "JOHN SMITH", true,
       "JANE DOE            12-22-2026"
       "JOHN SMITH          12-22-2026"},
      {"garbage around the name still counts; the visit goes over the tail",
       kGarbageRecord + kGarbageNamedRecord + std::string("\x00\x01\xff", 3),
       false,
       kGarbageRecord + kGarbageNamedRecord + "JOHN SMITH          12-22-2026"},
      {"garbage date is a day change",
       std::string("\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\xff\xff\xff\xff"
                   "\xff\xff\xff\xff\xff\xff\x80\x80\x80\x80\x80\x80\x80\x80"
                   "\x80\x80\x01\x02\x03",
                   33),
       true, "JOHN SMITH          12-22-2026"},
      {"shorter than one record", "JOHN SM", true,
       "JOHN SMITH          12-22-2026"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log() = c.before;
    EXPECT_EQ(playAs("JOHN SMITH"), c.plays);
    // The new record starts after the last whole one: 40 bytes hold one, so it goes to offset 30;
    // 63 hold two, so 60; 7 hold none, so 0.
    EXPECT_EQ(log(), c.after);
  }
}

TEST_F(PlayLogTest, LogFailureRunsTheErrorPath) {
  struct Case {
    const char* name;
    bool unopenable;
    std::string before;  // yesterday's log, so the truncate runs too
  } cases[] = {
      {"cannot open", true, ""},
      {"cannot append", false, "JANE DOE            12-22-2026"},
      {"cannot empty yesterday's log", false, "JANE DOE            12-21-2026"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    door.failedFile.clear();  // each case is a visit of its own
    // Both sets are emptied so that only this case's fault is in force.
    platform.files.unopenable.clear();
    platform.files.unwritable.clear();
    (c.unopenable ? platform.files.unopenable : platform.files.unwritable)
        .insert("TODAY.DAT");
    platform.clock.weekdayNumber = 0;
    platform.files.contents["PELKORN.DAT"] = "";
    log() = c.before;
    platform.line.take();
    // False here means the visit ended on the file fault: none of the seeded logs has a record
    // naming this caller.
    EXPECT_FALSE(playAs("JOHN SMITH"));
    // A failed open, append or truncate must leave the log's bytes as they were.
    EXPECT_EQ(log(), c.before);
    EXPECT_NE(platform.line.take().find("Returning to"), std::string::npos);
    EXPECT_EQ(platform.line.out.find("You are allowed"), std::string::npos);
  }
}

}  // namespace
