// The Terminal's bytes per channel, its key polling and its waits.
#include "door/terminal.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/door_fixture.h"

namespace {

const std::string kPark = "\x1b[5;3H";

struct TerminalTest : ::testing::Test, DoorFixture {};

TEST_F(TerminalTest, SendTextMirrorsTextAndParkToBothChannelsLineFirst) {
  makeRemote();
  door.term.outText = "\x1b[1;1HHELLO";
  sendText(door);
  EXPECT_EQ(platform.serialOut, "\x1b[1;1HHELLO" + kPark);
  EXPECT_EQ(platform.consoleOut, "\x1b[1;1HHELLO" + kPark);
  ASSERT_EQ(platform.writes.size(), 2u);
  EXPECT_EQ(platform.writes[0].channel, 'S');
  EXPECT_EQ(platform.writes[1].channel, 'C');
  EXPECT_TRUE(door.term.outText.empty());
}

TEST_F(TerminalTest, SendTextOfNothingStillParksTheCursor) {
  makeRemote();
  sendText(door);
  EXPECT_EQ(platform.serialOut, kPark);
  EXPECT_EQ(platform.consoleOut, kPark);
}

TEST_F(TerminalTest, LocalRunWritesTheConsoleOnly) {
  makeLocal();
  door.term.outText = "X";
  sendText(door);
  ringBell(door);
  EXPECT_EQ(platform.serialOut, "");
  EXPECT_EQ(platform.consoleOut, "X" + kPark + "\a\r\n");
}

TEST_F(TerminalTest, SendLineEndsEachChannelItsOwnWay) {
  makeRemote();
  door.term.outText = "ROW";
  sendLine(door);
  EXPECT_EQ(platform.serialOut, "ROW\r\n\r");
  EXPECT_EQ(platform.consoleOut, "ROW\r\n");
  EXPECT_TRUE(door.term.outText.empty());
}

TEST_F(TerminalTest, ClearScreenClearsChecksTheClockAndRedrawsTheBar) {
  makeRemote();
  door.clock.endTime = platform.now + 2580;
  door.term.outText = "dropped";
  clearScreen(door);
  EXPECT_EQ(platform.serialOut,
            "\x1b[0m\x1b[2J\r"
            "\x1b[5;3H\x1b[40m" +
                kPark);
  EXPECT_EQ(platform.consoleOut,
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
  platform.typeSerial(platform.now, "2");
  double start = platform.now;
  ringBell(door);
  EXPECT_EQ(platform.serialOut, "\a\r");
  EXPECT_EQ(platform.consoleOut, "");
  EXPECT_NEAR(platform.now - start, 0.9, 1e-9);
  // The poll before the bell took the key; none was read during the wait.
  EXPECT_EQ(door.term.lastKey, "2");
}

TEST_F(TerminalTest, PollTakesTheLineFirstThenTheKeyboard) {
  makeRemote();
  platform.typeSerial(platform.now, "A");
  platform.typeKey(platform.now, "B");
  pollKey(door);
  EXPECT_EQ(door.term.lastKey, "A");
  pollKey(door);
  EXPECT_EQ(door.term.lastKey, "B");
  pollKey(door);
  EXPECT_EQ(door.term.lastKey, "");
}

TEST_F(TerminalTest, KeyRestartsTheIdleDeadlineAndExtendedKeysKeepTwoBytes) {
  makeLocal();
  platform.now = 50000;
  platform.typeKey(50000, std::string("\0H", 2));
  pollKey(door);
  EXPECT_EQ(door.term.lastKey, std::string("\0H", 2));
  EXPECT_DOUBLE_EQ(door.clock.idleDeadline, 50300);
}

TEST_F(TerminalTest, KeyTypedDuringASendLastsOnlyUntilTheNextPoll) {
  makeRemote();
  platform.typeSerial(platform.now, "7");
  sendText(door);
  EXPECT_EQ(door.term.lastKey, "7");
  sendText(door);
  EXPECT_EQ(door.term.lastKey, "");
}

TEST_F(TerminalTest, WaitForKeyBlocksInsteadOfSpinning) {
  makeRemote();
  platform.typeSerial(platform.now + 30, "x");
  waitForKey(door);
  EXPECT_EQ(door.term.lastKey, "x");
  // One wait per second of the clock duty at most, not a busy loop.
  EXPECT_LE(platform.waits, 31);
}

TEST_F(TerminalTest, WaitForEnterBytesAndOnlyCarriageReturnEndsIt) {
  makeRemote();
  double t = platform.now;
  platform.typeSerial(t + 1, "\n");
  platform.typeSerial(t + 2, "x");
  platform.typeSerial(t + 3, "\r");
  waitForEnter(door);
  EXPECT_GE(platform.now, t + 3);
  std::string prompt =
      "\x1b[23;27H\x1b[33;40;1mPress [\x1b[37;1mEnter\x1b[33;1m] To Continue";
  EXPECT_EQ(platform.serialOut, "\n\r\n\r" + prompt + kPark + "\x1b[23;27H" +
                                    std::string(27, ' ') + kPark);
  EXPECT_DOUBLE_EQ(door.clock.idleDeadline, platform.now + 300);
  EXPECT_EQ(door.term.lastKey, "");
}

TEST_F(TerminalTest, KeysOtherThanEnterDoNotPostponeTheIdleDeadline) {
  makeRemote();
  double t = platform.now;
  door.clock.idleDeadline = t + 300;
  for (int s = 10; s < 400; s += 10)
    platform.typeSerial(t + s, "y");
  int status = runToTheEnd([&] { waitForEnter(door); });
  EXPECT_EQ(status, 0);
  EXPECT_NE(platform.serialOut.find("USER FELL ASLEEP!  WHAT AN INSULT!"),
            std::string::npos);
  EXPECT_LT(platform.now, t + 302);
}

TEST_F(TerminalTest, AfterCarrierLossNothingGoesToTheLine) {
  makeRemote();
  door.config.linkMode = LinkMode::kLocalCall;
  platform.typeSerial(platform.now, "Q");
  door.term.outText = "X";
  sendText(door);
  sendLine(door);
  ringBell(door);
  EXPECT_EQ(platform.serialOut, "");
  EXPECT_EQ(door.term.lastKey, "");  // the line is not read either
}

}  // namespace
