// The clock check, the carrier and modem paths, and the closing screen.
#include "door/watchdog.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "door/terminal.h"
#include "screen/door_texts.h"
#include "tests/support/door_fixture.h"

namespace {

// Drives the clock check, the waits and the sends to the point where a visit carries on or ends,
// on a fake clock, line and console. A passed limit, an idle caller or a lost line raises an
// Ending. endingOf reports which one, or nothing when the call returns normally, and suits tests
// of the decision itself. runToTheEnd also goes through the closing work and returns the exit
// status, so tests can then look at the messages, the link mode and the recorded score.
const std::string kPark = "\x1b[5;3H";
const std::string kClosing =
    "\x1b[18;20H\x1b[36;1mReturning to \x1b[37;1m THE OIL WELL "
    "\x1b[0m\x1b[33;1m...... \x1b[0m" +
    kPark;

struct WatchdogTest : ::testing::Test, DoorFixture {
  bool contains(const std::string& haystack, const std::string& needle) {
    return haystack.find(needle) != std::string::npos;
  }
};

// The field is padded to three characters so that a shorter number overwrites a longer one: "9  "
// wipes the 0 of "10 ". A four-digit count is written in full. Neighbouring cases differ in
// minutes, which matters because an unchanged count writes nothing.
TEST_F(WatchdogTest, MinutesLeftAreRoundedDown) {
  struct Case {
    double secondsLeft;
    const char* shown;
    const char* field;
  } cases[] = {{59.9, "0", "0  "},
               {60, "1", "1  "},
               {2580, "43", "43 "},
               {60000, "1000", "1000"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.secondsLeft);
    door.clock.endTime = platform.clock.now + c.secondsLeft;
    platform.console.out.clear();
    checkDoorClock(door);
    EXPECT_EQ(door.config.minutesLeft, c.shown);
    EXPECT_EQ(platform.console.out, std::string("\x1b[25;76H\x1b[37;44;1m") +
                                        c.field + "\x1b[40m\x1b[1;1H");
  }
}

TEST_F(WatchdogTest, MinutesCountWholeTicksSinceTheStart) {
  struct Case {
    const char* name;
    double startedAgo;  // seconds since the start, as the OS clock has it
    const char* shown;
  } cases[] = {
      {"at the start", 0, "43"},
      {"a few milliseconds on", 0.004, "43"},
      {"a tick on", 0.006, "42"},
      {"a second on", 1, "42"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A start between two ticks, of a 45-minute visit.
    door.clock.startTime = platform.clock.now - c.startedAgo + 0.123456789;
    door.clock.endTime = door.clock.startTime + 2580;
    door.clock.idleDeadline = door.clock.startTime + 300;
    // The clock moves by the same fraction that was added to the start, so exactly startedAgo
    // seconds have passed at the check. It is moved back afterwards to give the next case the same
    // base.
    platform.clock.now += 0.123456789;
    checkDoorClock(door);
    platform.clock.now -= 0.123456789;
    EXPECT_EQ(door.config.minutesLeft, c.shown);
  }
}

// The delay is the nearest of three moments: the next change of minutes, the idle deadline and the
// end. With 2550.5 s left, 42 is shown until less than 2520 s remain, which is 30.5 s plus one
// tick, or 30.51. For a deadline the wait runs a millisecond over, since reaching it exactly does
// not yet end the visit.
TEST_F(WatchdogTest, AWaitSleepsUntilTheMinutesChangeOrADeadline) {
  struct Case {
    const char* name;
    double secondsLeft;
    double idleLeft;
    double delay;
  } cases[] = {
      // 43 minutes shown until 42:59.99 is left, a hundredth later.
      {"at the start of a 45-minute visit", 2580, 300, 0.01},
      {"half a minute into a minute", 2550.5, 300, 30.51},
      {"the next minute is a full minute away", 2579.99, 300, 60},
      {"the idle deadline first", 2550, 10, 10.001},
      {"the end first", 30, 300, 30.001},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    door.clock.endTime = platform.clock.now + c.secondsLeft;
    door.clock.idleDeadline = platform.clock.now + c.idleLeft;
    EXPECT_NEAR(nextDutyDelay(door), c.delay, 1e-6);
  }
}

TEST_F(WatchdogTest, AQuietCheckStillSeesEveryChangeAndDeadline) {
  door.clock.endTime = platform.clock.now + 10 * 60 + 30;
  door.clock.idleDeadline = platform.clock.now + 300;
  checkDoorClock(door);
  EXPECT_EQ(door.config.minutesLeft, "10");
  // With ten whole minutes left, and a tick after.
  platform.clock.now += 30;
  checkDoorClock(door);
  EXPECT_EQ(door.config.minutesLeft, "10");
  platform.clock.now += 0.01;
  checkDoorClock(door);
  EXPECT_EQ(door.config.minutesLeft, "9");
  // A deadline moved earlier than the last check saw is found at once.
  door.clock.idleDeadline = platform.clock.now - 1;
  EXPECT_EQ(endingOf([&] { checkDoorClock(door); }), Ending::kAsleep);
}

// The field is written on a change of minutes or after a clear, and a clear counts even when the
// number is the same. The hundred checks cover 25 seconds, from 630 s left down to 605 s, so 10
// stays correct throughout.
TEST_F(WatchdogTest, ConsoleMinutesAreWrittenOnlyWhenTheyChange) {
  door.clock.endTime = platform.clock.now + 10 * 60 + 30;
  checkDoorClock(door);
  EXPECT_EQ(platform.console.take(),
            "\x1b[25;76H\x1b[37;44;1m10 \x1b[40m\x1b[1;1H");
  // The same minute: the field stays as it is, however often the clock is
  // checked (a flood of ignored keys checks it for every key).
  for (int i = 0; i < 100; ++i) {
    platform.clock.now += 0.25;
    checkDoorClock(door);
  }
  EXPECT_EQ(platform.console.take(), "");
  // The minute is over: the field shows it at the next check.
  platform.clock.now = door.clock.endTime - 9 * 60 - 59.5;
  checkDoorClock(door);
  EXPECT_EQ(platform.console.take(),
            "\x1b[25;76H\x1b[37;44;1m9  \x1b[40m\x1b[1;1H");
  // A cleared screen gets the field straight after the clear, changed or
  // not, and once only; an ignored key's check after it writes nothing.
  auto clearedWith = [](const std::string& minutes) {
    return "\x1b[0m\x1b[2J\r\n\x1b[25;76H\x1b[37;44;1m" + minutes +
           "\x1b[40m\x1b[1;1H\x1b[25;3H";
  };
  for (int clears = 0; clears < 2; ++clears) {
    clearScreen(door);
    std::string expected = clearedWith("9  ");
    // The bar follows the field in the same output, so the comparison covers just the start of it.
    EXPECT_EQ(platform.console.take().substr(0, expected.size()), expected);
    checkDoorClock(door);
    EXPECT_EQ(platform.console.take(), "");
  }
  // A minute that changes as the screen clears is written once.
  platform.clock.now = door.clock.endTime - 8 * 60 - 59.5;
  clearScreen(door);
  std::string console = platform.console.take();
  std::string expected = clearedWith("8  ");
  EXPECT_EQ(console.substr(0, expected.size()), expected);
  // The clear takes 10 bytes, so the field begins at offset 10 and a search from 11 finds a second
  // copy if there is one. The bar writes the minutes too, but without the colour codes, and so
  // does not match.
  EXPECT_EQ(console.find("\x1b[25;76H\x1b[37;44;1m", 11), std::string::npos);
}

// The first fault marks the file by name. A later fault on that file adds no log line even though
// its text differs, and other files stay usable.
TEST_F(WatchdogTest, FileFailureIsLoggedOnceAndTheFileLeftAlone) {
  // As before the clock starts: nothing ends.
  door.fileFaults = FileFaults::kAbandonTheOperation;
  fileFault(door, "PELKORN.DAT", "cannot write PELKORN.DAT: disk full");
  fileFault(door, "PELKORN.DAT", "PELKORN.DAT failed earlier");
  ASSERT_EQ(platform.log.lines.size(), 1u);
  EXPECT_EQ(platform.log.lines[0],
            "the visit of JOE CALLER cannot use its file: cannot write "
            "PELKORN.DAT: disk full");
  EXPECT_TRUE(fileFailedBefore(door, "PELKORN.DAT"));
  EXPECT_FALSE(fileFailedBefore(door, "TODAY.DAT"));
}

TEST_F(WatchdogTest, TheDoorsFileFaultRuleAloneDecidesWhetherTheVisitEnds) {
  struct Case {
    FileFaults rule;
    std::optional<Ending> raised;
  };
  for (const Case& c : {Case{FileFaults::kAbandonTheOperation, std::nullopt},
                        Case{FileFaults::kEndTheVisit, Ending::kFileFault}}) {
    SCOPED_TRACE(static_cast<int>(c.rule));
    // A file that is already marked as failed is not logged again, so the mark from the first case
    // would leave the second without its log line.
    door.failedFile.clear();
    platform.log.lines.clear();
    door.fileFaults = c.rule;
    EXPECT_EQ(endingOf([&] { fileFault(door, "TODAY.DAT", "disk full"); }),
              c.raised);
    EXPECT_EQ(platform.log.lines.size(), 1u);  // logged either way
  }
}

// Both deadlines have passed, so the order of the two tests decides. The exact comparison of the
// line's output also rules out the inactivity message following the first one.
TEST_F(WatchdogTest, TimeLimitIsTestedBeforeInactivity) {
  makeRemote();
  door.clock.endTime = platform.clock.now - 1;
  door.clock.idleDeadline = platform.clock.now - 1;
  game.state.money = 500;
  EXPECT_EQ(runToTheEnd([&] { checkDoorClock(door); }), 0);
  EXPECT_EQ(platform.line.out, "TIME LIMIT EXCEEDED!!!" + kPark);
  EXPECT_EQ(scores.bestScore, 500);  // recorded after the message
}

TEST_F(WatchdogTest, IdleCallerIsDroppedAfterFiveMinutes) {
  makeRemote();
  double t = platform.clock.now;
  door.clock.idleDeadline = t + 300;
  EXPECT_EQ(runToTheEnd([&] { waitForKey(door); }), 0);
  EXPECT_EQ(platform.line.out, "USER FELL ASLEEP!  WHAT AN INSULT!" + kPark);
  EXPECT_GT(platform.clock.now, t + 300);
  EXPECT_LT(platform.clock.now, t + 301);
}

TEST_F(WatchdogTest, ShortVisitEndsAtTheFirstCheck) {
  // Two minutes granted: the end lies at the start, so the first check ends.
  makeLocal();
  door.clock.endTime = platform.clock.now - 0.001;
  EXPECT_EQ(runToTheEnd([&] { waitForKey(door); }), 0);
  EXPECT_TRUE(contains(platform.console.out, "TIME LIMIT EXCEEDED!!!"));
}

// The lost carrier switches the link to kLocalCall before the closing work starts. That is why the
// message and the closing screen reach the console while the line stays empty, and the score is
// still recorded.
TEST_F(WatchdogTest, CarrierLostWhileSendingEndsOnTheConsoleAlone) {
  makeRemote();
  game.state.money = 1200;
  platform.line.carrierLostAt = platform.clock.now;
  door.term.outText = "FRAME";
  EXPECT_EQ(runToTheEnd([&] { sendText(door); }), 0);
  EXPECT_EQ(platform.line.out, "");
  EXPECT_EQ(door.config.linkMode, LinkMode::kLocalCall);
  EXPECT_EQ(scores.bestScore, 1200);
  EXPECT_TRUE(contains(platform.console.out,
                       "JOE CALLER DROPPED CARRIER\r\n\x1b[0m\x1b[2J\r\n"));
  EXPECT_TRUE(contains(platform.console.out, kClosing));
}

// Nothing is being sent here, so the loss has to be noticed by the wait itself. It must wake up
// for this within two seconds, long before the idle deadline.
TEST_F(WatchdogTest, CarrierLostWhileWaitingIsSeenByThePoll) {
  makeRemote();
  platform.line.carrierLostAt = platform.clock.now + 20;
  double t = platform.clock.now;
  EXPECT_EQ(runToTheEnd([&] { waitForKey(door); }), 0);
  EXPECT_LT(platform.clock.now, t + 22);
  EXPECT_TRUE(contains(platform.console.out, "JOE CALLER DROPPED CARRIER"));
  EXPECT_EQ(platform.line.out, "");
}

TEST_F(WatchdogTest, StalledModemIsWaitedForAndTheRestIsSent) {
  makeRemote();
  // The line takes four bytes and then times out. After clear-to-send returns, the send resumes at
  // E; starting over would give ABCDABCDEFGH. The console gets its text once, unaffected by the
  // retry.
  platform.line.writeFaults.push_back({4, LineStatus::kTimeout});
  platform.line.ctsLowUntil = platform.clock.now + 5;
  door.term.outText = "ABCDEFGH";
  sendText(door);
  EXPECT_EQ(platform.line.out, "ABCDEFGH" + kPark);
  EXPECT_EQ(platform.console.out, "ABCDEFGH" + kPark);
  EXPECT_EQ(door.config.linkMode, LinkMode::kRemote);
  EXPECT_GE(platform.clock.now, platform.line.ctsLowUntil);
}

TEST_F(WatchdogTest, ModemThatNeverRecoversGivesTheCallerUp) {
  makeRemote();
  platform.line.writeFaults.push_back({0, LineStatus::kTimeout});
  platform.line.ctsLowUntil = platform.clock.now + 1e5;
  double t = platform.clock.now;
  door.term.outText = "X";
  EXPECT_EQ(runToTheEnd([&] { sendText(door); }), 0);
  EXPECT_LT(platform.clock.now, t + 70);
  EXPECT_TRUE(contains(platform.console.out, "JOE CALLER DROPPED CARRIER"));
}

// Both deadlines are compared strictly: a clock standing exactly on one does not end the visit, a
// hundredth of a second later does.
TEST_F(WatchdogTest, TheTimeLimitIsPassedOnlyOnceTheEndIsBehind) {
  door.clock.endTime = platform.clock.now;
  EXPECT_FALSE(endingOf([&] { checkDoorClock(door); }));
  door.clock.idleDeadline = platform.clock.now;
  EXPECT_FALSE(endingOf([&] { checkDoorClock(door); }));
  platform.clock.now += 0.01;
  EXPECT_EQ(endingOf([&] { checkDoorClock(door); }), Ending::kTimeLimit);
}

TEST_F(WatchdogTest, ConsoleMinutesChangeWithinASecondOfTheMinute) {
  // Five minutes and a half left, and no key: the field follows the clock
  // while the door waits, a minute at a time, never showing a minute that
  // is over.
  makeRemote();
  door.clock.endTime = platform.clock.now + 5 * 60 + 30;
  // No key arrives in this test, so the idle deadline is moved to the end of the visit; at its
  // usual 300 seconds it would cut the wait short before the last minute was shown.
  door.clock.idleDeadline = door.clock.endTime;
  checkDoorClock(door);  // the field shows 5
  platform.writes.clear();
  expectVisitOver(visit, [&] { waitForKey(door); });
  for (int minutes = 4; minutes >= 0; --minutes) {
    SCOPED_TRACE(minutes);
    std::string field = consoleMinutesText(std::to_string(minutes));
    // A number is due once the minute above it is used up: 4 appears when 300 s are left, 60 * (4
    // + 1), and 0 when 60 s are left. A write before that moment would be as wrong as one over a
    // second late.
    double due = door.clock.endTime - 60.0 * (minutes + 1);
    bool shown = false;
    for (const FakeWrite& write : platform.writes) {
      if (write.channel == 'C' && write.bytes == field) {
        shown = true;
        EXPECT_GE(write.at, due);
        EXPECT_LE(write.at, due + 1.0);
      }
    }
    EXPECT_TRUE(shown);
  }
}

TEST_F(WatchdogTest, StalledModemIsWaitedForUpToAMinute) {
  struct Case {
    double stallSeconds;
    bool carriesOn;
  } cases[] = {{30, true}, {58, true}, {65, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stallSeconds);
    // Each case gets its own fixture, because a stall moves the clock and the last case ends its
    // visit.
    DoorFixture fixture;
    fixture.makeRemote();
    FakePlatform& fake = fixture.platform;
    double t = fake.clock.now;
    fake.line.writeFaults.push_back({0, LineStatus::kTimeout});
    fake.line.ctsLowUntil = t + c.stallSeconds;
    fixture.door.term.outText = "X";
    std::optional<Ending> ending = endingOf([&] { sendText(fixture.door); });
    if (c.carriesOn) {
      EXPECT_FALSE(ending);
      EXPECT_EQ(fake.line.out, "X" + kPark);
    } else {
      EXPECT_EQ(ending, Ending::kCallerGone);
      EXPECT_GE(fake.clock.now, t + 60);
      EXPECT_LT(fake.clock.now, t + 63);
    }
  }
}

// Each attempt to write uses up one queued fault. With ten queued, the eleventh attempt succeeds
// and X arrives once; with eleven queued, that attempt fails as well and the caller is given up.
TEST_F(WatchdogTest, TenLineFaultsInARowAreBorneTheEleventhGivesTheCallerUp) {
  // Faults with carrier and clear-to-send up all along: a driver that
  // fails for a while is retried, one that keeps failing is not.
  for (int faults : {1, 10, 11}) {
    SCOPED_TRACE(faults);
    DoorFixture fixture;
    fixture.makeRemote();
    for (int i = 0; i < faults; ++i)
      fixture.platform.line.writeFaults.push_back({0, LineStatus::kIoError});
    fixture.door.term.outText = "X";
    std::optional<Ending> ending = endingOf([&] { sendText(fixture.door); });
    if (faults <= 10) {
      EXPECT_FALSE(ending);
      EXPECT_EQ(fixture.platform.line.out, "X" + kPark);
    } else {
      EXPECT_EQ(ending, Ending::kCallerGone);
    }
  }
}

// Row 25 belongs to the sysop's console. The caller's line gets cursor moves and a background
// colour, with no visible text, so the bar never shows on the caller's screen.
TEST_F(WatchdogTest, StatusBarGoesToTheConsoleAndOnlyTheParkToTheLine) {
  makeRemote();
  door.config.minutesLeft = "7";
  drawStatusBar(door);
  EXPECT_EQ(platform.line.out, "\x1b[5;3H\x1b[40m" + kPark);
  EXPECT_EQ(platform.console.out,
            "\x1b[25;3H\x1b[37;44;1m" + std::string(76, ' ') +
                "\x1b[25;5HJOE CALLER\x1b[25;32HPELKORN OIL v1.1"
                "\x1b[25;60H2400\x1b[25;76H7  \x1b[5;3H\x1b[40m\r\n"
                "\x1b[5;3H\x1b[40m" +
                kPark);
}

TEST_F(WatchdogTest, HangUpSignalTakesTheCarrierPath) {
  makeRemote();
  game.state.money = 300;
  platform.signals.due.push_back({platform.clock.now + 3, DoorSignal::kHangUp});
  EXPECT_EQ(runToTheEnd([&] { waitForKey(door); }), 0);
  EXPECT_EQ(scores.bestScore, 300);
  EXPECT_TRUE(contains(platform.console.out, "JOE CALLER DROPPED CARRIER"));
  EXPECT_EQ(platform.line.out, "");
}

// The wait must notice the signal within a second of its arrival. The score is recorded on this
// path too, but the caller is not sent the closing text.
TEST_F(WatchdogTest, TerminateSignalRecordsAndEndsWithoutTheClosingScreen) {
  makeRemote();
  game.state.money = 900;
  platform.signals.due.push_back(
      {platform.clock.now + 3, DoorSignal::kTerminate});
  double t = platform.clock.now;
  EXPECT_EQ(runToTheEnd([&] { waitForKey(door); }), 0);
  EXPECT_EQ(scores.bestScore, 900);
  EXPECT_LT(platform.clock.now, t + 4);
  EXPECT_FALSE(contains(platform.line.out, "Returning to"));
}

// For a local caller the keyboard is the sole source of input, so its closing is handled like a
// dropped carrier instead of being waited out until the idle deadline.
TEST_F(WatchdogTest, LocalCallerWhoseKeyboardClosesIsALostCaller) {
  makeLocal();
  platform.console.closesWhenEmpty = true;
  EXPECT_EQ(runToTheEnd([&] { waitForKey(door); }), 0);
  EXPECT_TRUE(contains(platform.console.out, "JOE CALLER DROPPED CARRIER"));
}

// With a remote caller the closed keyboard is just noted in keyboardClosed, and the wait goes on
// until the key arrives on the line ten seconds later.
TEST_F(WatchdogTest, RemoteCallerGoesOnWhenTheSysopKeyboardCloses) {
  makeRemote();
  platform.console.closesWhenEmpty = true;
  platform.line.type(platform.clock.now + 10, "k");
  waitForKey(door);
  EXPECT_EQ(door.term.lastKey, "k");
  EXPECT_TRUE(door.term.keyboardClosed);
}

}  // namespace
