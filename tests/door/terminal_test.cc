// The Terminal's bytes per channel, its key polling and its waits.
#include "door/terminal.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/door_fixture.h"

namespace {

// Calls the terminal functions on a fake platform and compares the exact bytes that reach the
// caller's line and the console. Each test picks a remote or a local caller, queues text in
// door.term.outText or keys at set times, and then makes the calls. A send also polls for a key,
// so output and door.term.lastKey can both change in one call. Waits move the fake clock, so a
// test of several minutes needs no real delay. The cursor move below, to row 5 and column 3, ends
// what sendText writes.
const std::string kPark = "\x1b[5;3H";

struct TerminalTest : ::testing::Test, DoorFixture {};

// Text and park go out in one write per channel, two in all, with the line ('S') written before
// the console ('C'). The queue is emptied, so a second send would not repeat HELLO.
TEST_F(TerminalTest, SendTextMirrorsTextAndParkToBothChannelsLineFirst) {
  makeRemote();
  door.term.outText = "\x1b[1;1HHELLO";
  sendText(door);
  EXPECT_EQ(platform.line.out, "\x1b[1;1HHELLO" + kPark);
  EXPECT_EQ(platform.console.out, "\x1b[1;1HHELLO" + kPark);
  ASSERT_EQ(platform.writes.size(), 2u);
  EXPECT_EQ(platform.writes[0].channel, 'S');
  EXPECT_EQ(platform.writes[1].channel, 'C');
  EXPECT_TRUE(door.term.outText.empty());
}

TEST_F(TerminalTest, SendTextOfNothingStillParksTheCursor) {
  makeRemote();
  sendText(door);
  EXPECT_EQ(platform.line.out, kPark);
  EXPECT_EQ(platform.console.out, kPark);
}

TEST_F(TerminalTest, LocalRunWritesTheConsoleOnly) {
  makeLocal();
  door.term.outText = "X";
  sendText(door);
  ringBell(door);
  EXPECT_EQ(platform.line.out, "");
  EXPECT_EQ(platform.console.out, "X" + kPark + "\a\r\n");
}

// Unlike sendText, sendLine adds no park. The line gets one more carriage return after the CR LF,
// the console does not.
TEST_F(TerminalTest, SendLineEndsEachChannelItsOwnWay) {
  makeRemote();
  door.term.outText = "ROW";
  sendLine(door);
  EXPECT_EQ(platform.line.out, "ROW\r\n\r");
  EXPECT_EQ(platform.console.out, "ROW\r\n");
  EXPECT_TRUE(door.term.outText.empty());
}

// Text still queued is discarded, not sent. With 2580 seconds left the clock check writes 43 (2580
// / 60) between the clear and the bar. The line gets the clear and the cursor moves, but none of
// the bar's text.
TEST_F(TerminalTest, ClearScreenClearsChecksTheClockAndRedrawsTheBar) {
  makeRemote();
  door.clock.endTime = platform.clock.now + 2580;
  door.term.outText = "dropped";
  clearScreen(door);
  EXPECT_EQ(platform.line.out,
            "\x1b[0m\x1b[2J\r"
            "\x1b[5;3H\x1b[40m" +
                kPark);
  EXPECT_EQ(platform.console.out,
            "\x1b[0m\x1b[2J\r\n"
            "\x1b[25;76H\x1b[37;44;1m43 \x1b[40m\x1b[1;1H"
            "\x1b[25;3H\x1b[37;44;1m" +
                std::string(76, ' ') +
                "\x1b[25;5HJOE CALLER\x1b[25;32HPELKORN OIL v1.1"
                "\x1b[25;60H2400\x1b[25;76H43 \x1b[5;3H\x1b[40m\r\n"
                "\x1b[5;3H\x1b[40m" +
                kPark);
}

TEST_F(TerminalTest, RemoteBellRingsOnTheLineAndWaitsWithoutReadingKeys) {
  makeRemote();
  platform.line.type(platform.clock.now, "2");
  double start = platform.clock.now;
  ringBell(door);
  EXPECT_EQ(platform.line.out, "\a\r");
  EXPECT_EQ(platform.console.out, "");
  EXPECT_NEAR(platform.clock.now - start, 0.9, 1e-9);
  // The poll before the bell took the key; none was read during the wait.
  EXPECT_EQ(door.term.lastKey, "2");
}

// One poll takes one key from one source, so B stays queued until the second poll. A poll that
// finds nothing empties lastKey.
TEST_F(TerminalTest, PollTakesTheLineFirstThenTheKeyboard) {
  makeRemote();
  platform.line.type(platform.clock.now, "A");
  platform.console.type(platform.clock.now, "B");
  pollKey(door);
  EXPECT_EQ(door.term.lastKey, "A");
  pollKey(door);
  EXPECT_EQ(door.term.lastKey, "B");
  pollKey(door);
  EXPECT_EQ(door.term.lastKey, "");
}

TEST_F(TerminalTest, KeyRestartsTheIdleDeadlineAndExtendedKeysKeepTwoBytes) {
  makeLocal();
  platform.clock.now = 50000;
  // The explicit length is needed because the key starts with a NUL byte, which would otherwise
  // end the literal and leave an empty string.
  platform.console.type(50000, std::string("\0H", 2));
  pollKey(door);
  EXPECT_EQ(door.term.lastKey, std::string("\0H", 2));
  EXPECT_DOUBLE_EQ(door.clock.idleDeadline, 50300);
}

TEST_F(TerminalTest, KeyTypedDuringASendLastsOnlyUntilTheNextPoll) {
  makeRemote();
  platform.line.type(platform.clock.now, "7");
  sendText(door);
  EXPECT_EQ(door.term.lastKey, "7");
  sendText(door);
  EXPECT_EQ(door.term.lastKey, "");
}

TEST_F(TerminalTest, WaitForKeyBlocksInsteadOfSpinning) {
  makeRemote();
  platform.line.type(platform.clock.now + 30, "x");
  waitForKey(door);
  EXPECT_EQ(door.term.lastKey, "x");
  // One wait per second of the clock duty at most, not a busy loop.
  EXPECT_LE(platform.clock.waits, 31);
}

TEST_F(TerminalTest, WaitForEnterBytesAndOnlyCarriageReturnEndsIt) {
  makeRemote();
  double t = platform.clock.now;
  platform.line.type(t + 1, "\n");
  platform.line.type(t + 2, "x");
  platform.line.type(t + 3, "\r");
  waitForEnter(door);
  EXPECT_GE(platform.clock.now, t + 3);
  std::string prompt =
      "\x1b[23;27H\x1b[33;40;1mPress [\x1b[37;1mEnter\x1b[33;1m] To Continue";
  // The prompt shows 25 characters, so the 27 spaces written from the same column wipe it
  // completely once Enter arrives.
  EXPECT_EQ(platform.line.out, "\n\r\n\r" + prompt + kPark + "\x1b[23;27H" +
                                   std::string(27, ' ') + kPark);
  EXPECT_DOUBLE_EQ(door.clock.idleDeadline, platform.clock.now + 300);
  EXPECT_EQ(door.term.lastKey, "");
}

TEST_F(TerminalTest, KeysOtherThanEnterDoNotPostponeTheIdleDeadline) {
  makeRemote();
  double t = platform.clock.now;
  door.clock.idleDeadline = t + 300;
  // Keys go on arriving past t + 300, so an end near that time shows that waitForEnter leaves the
  // deadline alone for them, although a key taken by a plain pollKey restarts it.
  for (int s = 10; s < 400; s += 10)
    platform.line.type(t + s, "y");
  int status = runToTheEnd([&] { waitForEnter(door); });
  EXPECT_EQ(status, 0);
  EXPECT_NE(platform.line.out.find("USER FELL ASLEEP!  WHAT AN INSULT!"),
            std::string::npos);
  EXPECT_LT(platform.clock.now, t + 302);
}

TEST_F(TerminalTest, AfterCarrierLossNothingGoesToTheLine) {
  makeRemote();
  // The link mode alone shuts the line off: a key is waiting there, yet the sends neither write to
  // the line nor take that key.
  door.config.linkMode = LinkMode::kLocalCall;
  platform.line.type(platform.clock.now, "Q");
  door.term.outText = "X";
  sendText(door);
  sendLine(door);
  ringBell(door);
  EXPECT_EQ(platform.line.out, "");
  EXPECT_EQ(door.term.lastKey, "");  // the line is not read either
}

}  // namespace
