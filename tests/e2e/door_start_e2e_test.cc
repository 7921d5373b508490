// End-to-end tests of the door's start and end: the real binary on
// pseudo-terminals, the caller's screen and the console read back.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <string_view>

#include "tests/e2e/e2e_support.h"

namespace {

constexpr std::string_view kGraphicsPrompt =
    "ANSI GRAPHICS REQUIRED, CONTINUE?   [Y/n] ";

DoorSetup callerWithout(std::string mark) {
  DoorSetup setup;
  setup.caller.mark = std::move(mark);
  return setup;
}

TEST(DoorStartE2e, CallerWithoutGraphicsSeesThePromptAtRowFiveColumnThree) {
  DoorRun run(callerWithout("NG"));
  ASSERT_TRUE(run.started());
  ASSERT_TRUE(run.waitForCaller(kGraphicsPrompt)) << run.caller.dump();
  // A form feed and three blanks go out before the cleared screen.
  EXPECT_EQ(run.callerBytes.substr(0, 4), "\f   ");
  EXPECT_EQ(run.caller.text(5, 3, static_cast<int>(kGraphicsPrompt.size())),
            kGraphicsPrompt)
      << run.caller.dump();
  EXPECT_EQ(run.caller.text(5, 1, 2), "  ");
  // The console shows the same prompt at the same place.
  ASSERT_TRUE(run.waitForConsole(kGraphicsPrompt)) << run.console.dump();
  EXPECT_EQ(run.console.text(5, 3, static_cast<int>(kGraphicsPrompt.size())),
            kGraphicsPrompt);
}

TEST(DoorStartE2e, DecliningGraphicsEndsTheDoorAtOnce) {
  struct Case {
    const char* name;
    std::string_view key;
  };
  const Case cases[] = {
      {"n", "n"},
      {"capital N", "N"},
      {"line feed is not Enter", "\n"},
      {"blank", " "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DoorRun run(callerWithout("NG"));
    ASSERT_TRUE(run.started());
    // The prompt goes out with the cursor park after it.
    ASSERT_TRUE(run.waitUntil([&] {
      return run.callerBytes.ends_with(std::string(kGraphicsPrompt) +
                                       "\x1b[5;3H");
    })) << run.caller.dump();
    size_t shownBefore = run.callerBytes.size();
    run.sendCaller(c.key);
    EXPECT_EQ(run.waitForExit(3000), 0);
    // No closing screen: the caller gets nothing more.
    EXPECT_EQ(run.callerBytes.substr(shownBefore), "");
  }
}

TEST(DoorStartE2e, ConsoleStatusBarShowsCallerProductSpeedAndMinutes) {
  DoorSetup setup;
  setup.caller.name = "MARY LOU DRILLER";
  setup.caller.speed = "38400";
  setup.caller.minutes = "60";  // capped at 45
  DoorRun run(setup);
  ASSERT_TRUE(run.started());
  // The bar is written at once; its minutes come last.
  ASSERT_TRUE(run.waitUntil([&] {
    return run.console.contains("PELKORN OIL v1.1") &&
           run.console.cell(25, 76) != U' ';
  })) << run.console.dump();
  EXPECT_EQ(run.console.text(25, 5, 16), "MARY LOU DRILLER")
      << run.console.dump();
  EXPECT_EQ(run.console.text(25, 32, 16), "PELKORN OIL v1.1");
  EXPECT_EQ(run.console.text(25, 60, 5), "38400");
  // Whole minutes left of a 45-minute visit: 43 at its start, on the bar
  // and on the title menu.
  EXPECT_EQ(run.console.text(25, 76, 3), "43 ") << run.console.dump();
  ASSERT_TRUE(waitForTitleMenu(run)) << run.caller.dump();
  EXPECT_TRUE(run.caller.contains("Time Remaining  [43]")) << run.caller.dump();
  // The bar is bright white on blue from column 3 to column 78.
  for (int column : {3, 40, 78}) {
    SCOPED_TRACE(column);
    VTermScreenCell cell = run.console.rawCell(25, column);
    EXPECT_TRUE(VTERM_COLOR_IS_INDEXED(&cell.bg));
    EXPECT_EQ(cell.bg.indexed.idx, 4);  // blue
    EXPECT_TRUE(cell.attrs.bold);
  }
  // The caller never sees it.
  EXPECT_FALSE(run.caller.contains("PELKORN OIL v1.1")) << run.caller.dump();
}

TEST(DoorStartE2e, ALocalGameGivesTheTerminalBackReset) {
  // As `make play` runs it: a local call, the console the player's screen.
  DoorSetup setup;
  setup.caller.port = "COM0:";
  DoorRun run(setup);
  ASSERT_TRUE(run.started());
  ASSERT_TRUE(run.waitForConsole("Your Sysop is")) << run.console.dump();
  ASSERT_TRUE(run.waitUntil([&] { return run.waitsForInput(); }));
  run.sendConsole("Q");
  ASSERT_TRUE(run.waitForConsole("Select Level To View")) << run.console.dump();
  ASSERT_TRUE(run.waitUntil([&] { return run.waitsForInput(); }));
  run.sendConsole("\r");
  EXPECT_EQ(run.waitForExit(8000), 0);
  // The closing screen stays; the status bar's row is erased and the
  // prompt starts there, in the terminal's own colours.
  EXPECT_TRUE(run.console.contains("Returning to  PELKORN BBS"))
      << run.console.dump();
  EXPECT_EQ(run.console.row(25), "") << run.console.dump();
  EXPECT_EQ(run.console.cursor(), std::make_pair(25, 1));
  EXPECT_TRUE(run.consoleBytes.ends_with("\x1b[0m\x1b[25;1H\x1b[2K"));
  EXPECT_TRUE(sameTermios(run.consoleTermiosNow(), run.consoleTermiosBefore()));
}

TEST(DoorStartE2e, HangUpWhileWaitingForAKeyEndsTheVisitOnTheConsole) {
  DoorSetup setup = callerWithout("NG");
  setup.caller.name = "DAVE DIALUP";
  DoorRun run(setup);
  ASSERT_TRUE(run.started());
  ASSERT_TRUE(run.waitForCaller(kGraphicsPrompt)) << run.caller.dump();
  // The door has the console in raw mode while it runs.
  EXPECT_FALSE(
      sameTermios(run.consoleTermiosNow(), run.consoleTermiosBefore()));
  auto hungUpAt = std::chrono::steady_clock::now();
  run.hangUp();
  EXPECT_EQ(run.waitForExit(4000), 0);
  EXPECT_LE(std::chrono::steady_clock::now() - hungUpAt,
            std::chrono::seconds(4));
  // The message goes out first; the closing screen then clears it away.
  size_t dropped = run.consoleBytes.find("DAVE DIALUP DROPPED CARRIER\r\n");
  EXPECT_NE(dropped, std::string::npos) << run.consoleBytes;
  EXPECT_GT(run.consoleBytes.find("Returning to", dropped + 1), dropped)
      << run.console.dump();
  EXPECT_TRUE(sameTermios(run.consoleTermiosNow(), run.consoleTermiosBefore()));
}

TEST(DoorStartE2e, WaitingForAKeyUsesNoProcessorTime) {
  struct Case {
    const char* name;
    bool keyboardClosed;
  };
  const Case cases[] = {
      {"console keyboard", false},
      {"standard input at end of file", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DoorSetup setup = callerWithout("NG");
    setup.keyboardClosed = c.keyboardClosed;
    DoorRun run(setup);
    ASSERT_TRUE(run.started());
    ASSERT_TRUE(run.waitForCaller(kGraphicsPrompt)) << run.caller.dump();
    double before = run.cpuSeconds();
    run.pump(600);  // the door sits at the prompt all this time
    EXPECT_LT(run.cpuSeconds() - before, 0.1);
    EXPECT_EQ(run.waitForExit(0), std::nullopt);
    // And it was listening all along: Y takes it on past the prompt.
    size_t shown = run.callerBytes.size();
    run.sendCaller("y");
    EXPECT_TRUE(run.waitUntil([&] { return run.callerBytes.size() > shown; }));
  }
}

}  // namespace
