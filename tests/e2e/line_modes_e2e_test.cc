// End-to-end tests of the ways today's BBSes hand the door its caller: on
// standard input and output (a pseudo-terminal, no console), on an
// inherited socket beside the console, and as raw telnet on that socket.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "codecs/telnet.h"
#include "tests/e2e/e2e_support.h"

namespace {

using Clock = std::chrono::steady_clock;
using Line = DoorSetup::Line;

constexpr std::string_view kTitle = "P E L K O R N    O I L";
constexpr std::string_view kCursorPark = "\x1b[5;3H";
const std::string kCallerName = "JOHN CALLER";  // the harness's caller

size_t occurrences(std::string_view haystack, std::string_view needle) {
  size_t count = 0;
  for (size_t at = haystack.find(needle); at != std::string_view::npos;
       at = haystack.find(needle, at + 1)) {
    ++count;
  }
  return count;
}

int msLeft(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      deadline - Clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// Without a console only the caller's bytes show that the door waits for
// a key: every drawing ends with the cursor park, and the one pause inside
// an answer, a bell's, comes after "\a\r". So bytes after `mark` that end
// with the park, then 300 ms of quiet, mean the door is waiting.
bool waitForCallerIdle(DoorRun& run, size_t mark, int ms = 8000) {
  Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    if (!run.waitUntil(
            [&] {
              return run.callerBytes.size() > mark &&
                     run.callerBytes.ends_with(kCursorPark);
            },
            msLeft(deadline))) {
      return false;
    }
    size_t seen = run.callerBytes.size();
    if (!run.waitUntil([&] { return run.callerBytes.size() > seen; }, 300)) {
      return !run.waitForExit(0);
    }
  }
}

// Sends a caller's key that draws something and waits for the door to be
// back in a key wait, by the caller's bytes alone.
bool pressOnLine(DoorRun& run, std::string_view key) {
  size_t mark = run.callerBytes.size();
  run.sendCaller(key);
  return waitForCallerIdle(run, mark);
}

// From the title menu, by the caller's bytes alone: a game on level 3, the
// rig over the shallowest oil, the pipe down to it and one pump. The money
// shown then, or nullopt with the reason in *why.
std::optional<long long> playForMoneyOnTheLine(DoorRun& run, std::string* why) {
  auto fail = [&](const std::string& what) {
    *why = what + "\n" + run.caller.dump();
    return std::nullopt;
  };
  if (!pressOnLine(run, "3") || rigColumnShown(run.caller) != 12) {
    return fail("starting the game");
  }
  std::optional<OilTarget> target = shallowestOil(run.caller, 12);
  if (!target)
    return fail("no oil within reach");
  for (int column = 12; column != target->column;) {
    if (!pressOnLine(run, column < target->column ? "6" : "4")) {
      return fail("moving the rig");
    }
    int now = rigColumnShown(run.caller);
    if (now == column)
      return fail("the rig did not move");
    column = now;
  }
  for (int section = 1; section <= target->row; ++section) {
    if (!pressOnLine(run, "2"))
      return fail("drilling");
  }
  if (!pressOnLine(run, "P"))
    return fail("pumping");
  std::optional<long long> money = moneyShown(run.caller);
  if (money != target->pay)
    return fail("the pump paid other money");
  return money;
}

// The caller's best on level 3 as PELKORN.DAT holds it; nullopt when the
// file or the record is missing.
std::optional<double> storedBestOnLevel3(const DoorRun& run) {
  std::optional<std::string> bytes = fileBytes(run.folder() + "/PELKORN.DAT");
  if (!bytes)
    return std::nullopt;
  std::optional<StoredRecord> record = storedRecordOf(*bytes, kCallerName);
  if (!record)
    return std::nullopt;
  EXPECT_EQ(record->damage, "");
  return record->best[3];
}

// ---- Standard input and output ---------------------------------------------

TEST(LineModesE2e, StdioCallerGetsEveryScreenOnceAndThereIsNoConsole) {
  DoorSetup setup;
  setup.line = Line::kStdio;
  DoorRun run(setup);
  ASSERT_TRUE(run.started());
  ASSERT_TRUE(run.waitForCaller("Your Sysop is")) << run.caller.dump();
  ASSERT_TRUE(waitForCallerIdle(run, 0)) << run.caller.dump();

  EXPECT_EQ(run.caller.text(2, 28, static_cast<int>(kTitle.size())), kTitle)
      << run.caller.dump();
  EXPECT_TRUE(run.caller.contains("Select Difficulty Level"));
  // Had the console written to standard output as well, the caller would
  // have every text twice.
  EXPECT_EQ(occurrences(run.callerBytes, kTitle), 1u);
  EXPECT_EQ(occurrences(run.callerBytes, "Select Difficulty Level"), 1u);
  // The sysop's status bar and the watchdog's minutes are console only.
  EXPECT_EQ(occurrences(run.callerBytes, "PELKORN OIL v1.1"), 0u);
  EXPECT_EQ(occurrences(run.callerBytes, "\x1b[25;76H"), 0u);
  EXPECT_FALSE(run.caller.contains("PELKORN OIL v1.1"));

  // A game starts, with the remote line ends and the rig's bell.
  size_t shown = run.callerBytes.size();
  ASSERT_TRUE(pressOnLine(run, "3")) << run.caller.dump();
  EXPECT_TRUE(run.caller.contains("[Q]uit  [N]ew Oil Rig  [P]ump"))
      << run.caller.dump();
  EXPECT_EQ(levelShown(run.caller), 3);
  EXPECT_EQ(rigColumnShown(run.caller), 12) << run.caller.dump();
  EXPECT_NE(run.callerBytes.find("\x1b[0m\x1b[2J\r", shown), std::string::npos);
  EXPECT_NE(run.callerBytes.find("\a\r", shown), std::string::npos);
  EXPECT_EQ(occurrences(run.callerBytes, "[Q]uit  [N]ew Oil Rig"), 1u);

  // Nothing at all went to standard error, where the console was.
  EXPECT_EQ(run.consoleBytes, "");
}

TEST(LineModesE2e, StdioCallerWhoGoesAwayEndsTheDoorWithTheScoreSaved) {
  struct Case {
    const char* name;
    bool bySignal;  // the BBS sends SIGHUP instead of closing the terminal
  };
  const Case cases[] = {
      {"the caller's side closes", false},
      {"SIGHUP", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DoorSetup setup;
    setup.line = Line::kStdio;
    DoorRun run(setup);
    ASSERT_TRUE(run.started());
    ASSERT_TRUE(run.waitForCaller("Your Sysop is")) << run.caller.dump();
    ASSERT_TRUE(waitForCallerIdle(run, 0));
    // The caller's record is there from the start of the visit.
    ASSERT_EQ(storedBestOnLevel3(run), 0.0);
    std::string why;
    std::optional<long long> money = playForMoneyOnTheLine(run, &why);
    ASSERT_TRUE(money) << why;
    ASSERT_GT(*money, 0);

    size_t shown = run.callerBytes.size();
    auto goneAt = Clock::now();
    if (c.bySignal) {
      ASSERT_EQ(kill(run.pid(), SIGHUP), 0);
    } else {
      run.hangUp();
    }
    EXPECT_EQ(run.waitForExit(4000), 0);
    EXPECT_LE(Clock::now() - goneAt, std::chrono::seconds(4));
    EXPECT_EQ(storedBestOnLevel3(run), static_cast<double>(*money));
    // The closing screen is not for a caller who has gone.
    EXPECT_EQ(run.callerBytes.find("Returning to", shown), std::string::npos);
    EXPECT_EQ(run.consoleBytes, "");
  }
}

// ---- Every kind of line
// -------------------------------------------------------

TEST(LineModesE2e, WaitingForAKeyUsesNoProcessorTimeOnEveryLine) {
  struct Case {
    const char* name;
    Line line;
    std::string sentFirst;  // what the caller sends while the door waits
  };
  const Case cases[] = {
      {"stdio", Line::kStdio, ""},
      {"socket", Line::kSocket, ""},
      // Negotiation alone is readable but holds no key.
      {"telnet", Line::kTelnetSocket,
       "\xff\xfb\x1f\xff\xfa\x1f" + std::string(1, '\0') + "P" +
           std::string(1, '\0') + "P\xff\xf0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DoorSetup setup;
    setup.line = c.line;
    DoorRun run(setup);
    ASSERT_TRUE(run.started());
    ASSERT_TRUE(run.waitForCaller("Your Sysop is")) << run.caller.dump();
    ASSERT_TRUE(waitForCallerIdle(run, 0));
    if (!c.sentFirst.empty())
      run.sendCaller(c.sentFirst);
    double before = run.cpuSeconds();
    run.pump(600);
    EXPECT_LT(run.cpuSeconds() - before, 0.1);
    EXPECT_EQ(run.waitForExit(0), std::nullopt);
    // Still listening, and nothing of the negotiation was a key.
    EXPECT_TRUE(run.caller.contains("Select Difficulty Level"));
    ASSERT_TRUE(pressOnLine(run, "3")) << run.caller.dump();
    EXPECT_EQ(levelShown(run.caller), 3) << run.caller.dump();
  }
}

TEST(LineModesE2e, MalformedLineSettingEndsTheDoorNamingIt) {
  const std::string cases[] = {
      "fd:",        "fd:abc", "fd:-1",
      "telnet:fd:", "fd:999",  // far past any descriptor the door inherits
  };
  for (const std::string& value : cases) {
    SCOPED_TRACE(value);
    DoorSetup setup;
    setup.env = {{"PELKORN_COM1", value}};
    DoorRun run(setup);
    ASSERT_TRUE(run.started());
    EXPECT_EQ(run.waitForExit(4000), 1);
    EXPECT_NE(run.consoleBytes.find("cannot open the caller's line: COM1: \"" +
                                    value + "\""),
              std::string::npos)
        << run.consoleBytes;
    EXPECT_EQ(run.callerBytes, "");
  }
}

// ---- An inherited socket ----------------------------------------------------

TEST(LineModesE2e, SocketCallerPlaysWhileTheConsoleMirrors) {
  DoorSetup setup;
  setup.line = Line::kSocket;
  DoorRun run(setup);
  ASSERT_TRUE(run.started());
  ASSERT_TRUE(waitForTitleMenu(run)) << run.caller.dump();
  EXPECT_EQ(run.caller.text(2, 28, static_cast<int>(kTitle.size())), kTitle)
      << run.caller.dump();
  EXPECT_EQ(run.console.text(2, 28, static_cast<int>(kTitle.size())), kTitle)
      << run.console.dump();
  EXPECT_EQ(occurrences(run.callerBytes, kTitle), 1u);
  EXPECT_EQ(occurrences(run.consoleBytes, kTitle), 1u);
  EXPECT_TRUE(run.console.contains("PELKORN OIL v1.1")) << run.console.dump();
  EXPECT_FALSE(run.caller.contains("PELKORN OIL v1.1")) << run.caller.dump();

  std::string why;
  std::optional<long long> money = playForMoney(run, 3, &why);
  ASSERT_TRUE(money) << why;
  ASSERT_GT(*money, 0);
  EXPECT_EQ(moneyShown(run.console), money) << run.console.dump();

  auto hungUpAt = Clock::now();
  run.hangUp();
  EXPECT_EQ(run.waitForExit(4000), 0);
  EXPECT_LE(Clock::now() - hungUpAt, std::chrono::seconds(4));
  EXPECT_NE(run.consoleBytes.find(kCallerName + " DROPPED CARRIER\r\n"),
            std::string::npos)
      << run.console.dump();
  EXPECT_EQ(storedBestOnLevel3(run), static_cast<double>(*money));
}

// ---- Telnet on an inherited socket ------------------------------------------

const std::string kIac = "\xff";
const std::string kWill = "\xfb";
const std::string kDo = "\xfd";
const std::string kDont = "\xfe";
const std::string kSb = "\xfa";
const std::string kSe = "\xf0";
const std::string kNul(1, '\0');
// Window size 80 by 80: both counts are the byte 0x50, "P", the pump key.
const std::string kWindowSizeHead = kIac + kSb + "\x1f" + kNul + "P";
const std::string kWindowSizeTail = kNul + "P" + kIac + kSe;

TEST(LineModesE2e, TelnetNegotiationDuringAGameNeverPumps) {
  DoorSetup setup;
  setup.line = Line::kTelnetSocket;
  DoorRun run(setup);
  ASSERT_TRUE(run.started());
  // A client opens with its offers: window size, terminal type, and a
  // request that the door echo.
  run.sendCaller(kIac + kWill + "\x1f" + kIac + kWill + "\x18" + kIac + kDo +
                 "\x01");
  ASSERT_TRUE(waitForTitleMenu(run)) << run.caller.dump();
  EXPECT_EQ(occurrences(run.callerBytes, kTitle), 1u);

  ASSERT_EQ(pressKey(run, "3"), Answer::kDrawn) << run.caller.dump();
  ASSERT_EQ(rigColumnShown(run.caller), 12) << run.caller.dump();
  std::optional<OilTarget> target = shallowestOil(run.caller, 12);
  ASSERT_TRUE(target) << run.caller.dump();
  for (int column = 12; column != target->column;
       column = rigColumnShown(run.caller)) {
    ASSERT_EQ(pressKey(run, column < target->column ? "6" : "4"),
              Answer::kDrawn)
        << run.caller.dump();
  }
  for (int section = 1; section <= target->row; ++section) {
    ASSERT_EQ(pressKey(run, "2"), Answer::kDrawn) << run.caller.dump();
  }
  std::string screenBefore = run.caller.dump();
  ASSERT_EQ(moneyShown(run.caller), 0);

  // The window changes size: the report comes in two pieces, as a slow
  // link may split it, with an option reply among them.
  OutputMark mark = markOutput(run);
  run.sendCaller(kIac + kWill + "\x1f" + kWindowSizeHead);
  run.pump(150);
  run.sendCaller(kWindowSizeTail + kIac + "\xf1");  // and a NOP
  // The only answer is the door's refusal of the window size, which the
  // terminal does not show.
  EXPECT_EQ(waitForAnswer(run, mark, 3000), Answer::kDrawn)
      << run.caller.dump();
  // No pump: no bell, no byte but the refusal of the window size the door
  // does not speak, the screen as it was.
  EXPECT_EQ(run.callerBytes.substr(mark.caller), kIac + kDont + "\x1f");
  EXPECT_EQ(run.caller.dump(), screenBefore);
  EXPECT_EQ(moneyShown(run.caller), 0);

  // The pump key itself still works, so a leaked "P" would have shown.
  mark = markOutput(run);
  ASSERT_EQ(pressKey(run, "p"), Answer::kDrawn) << run.caller.dump();
  EXPECT_NE(run.callerBytes.find('\a', mark.caller), std::string::npos);
  EXPECT_EQ(moneyShown(run.caller), target->pay) << run.caller.dump();

  // The door's offer first, then its refusals of window size and terminal
  // type; the client's DO ECHO agreed with the offer and got no answer. No
  // screen holds a 0xFF; were there one, it would have gone out doubled.
  TelnetFilter offered;
  std::string offer = telnetOffer(offered);
  EXPECT_EQ(run.callerBytes.substr(0, offer.size()), offer);
  EXPECT_EQ(occurrences(run.callerBytes, kIac), 5u + 3u);

  run.hangUp();
  EXPECT_EQ(run.waitForExit(4000), 0);
  EXPECT_EQ(storedBestOnLevel3(run), static_cast<double>(target->pay));
}

TEST(LineModesE2e, TelnetClientThatRefusesEchoAndBinaryStillPlays) {
  DoorSetup setup;
  setup.line = Line::kTelnetSocket;
  DoorRun run(setup);
  ASSERT_TRUE(run.started());
  // The first bytes on the line are the door's offer, before any screen.
  TelnetFilter offered;
  std::string offer = telnetOffer(offered);
  ASSERT_TRUE(
      run.waitUntil([&] { return run.callerBytes.size() >= offer.size(); }));
  EXPECT_EQ(run.callerBytes.substr(0, offer.size()), offer);

  // The client will not have the door echo, nor go binary either way.
  const std::string kWont = "\xfc";
  run.sendCaller(kIac + kDont + "\x01" + kIac + kWont + std::string(1, '\0') +
                 kIac + kDont + std::string(1, '\0'));
  ASSERT_TRUE(waitForTitleMenu(run)) << run.caller.dump();
  std::string why;
  std::optional<long long> money = playForMoney(run, 3, &why);
  ASSERT_TRUE(money) << why << "\n" << run.caller.dump();
  EXPECT_GT(*money, 0);
  // Answers to the door's own requests are taken without another answer.
  EXPECT_EQ(occurrences(run.callerBytes, kIac), 5u);
  run.hangUp();
  EXPECT_EQ(run.waitForExit(4000), 0);
  EXPECT_EQ(storedBestOnLevel3(run), static_cast<double>(*money));
}

TEST(LineModesE2e, Door32SysGivesTheTelnetSocketTheNameAndTheNode) {
  DoorSetup setup;
  setup.line = Line::kTelnetSocket;
  // No PELKORN_COM1: the line comes from the drop file's comm type and
  // handle, the drop file from -d, as a BBS of today passes them.
  setup.env = {{"PELKORN_COM1", ""}};
  setup.files = {
      {"door32.sys", "2\r\n" + std::to_string(DoorSetup::kLineDescriptor) +
                         "\r\n38400\r\nTHE OIL WELL\r\n12\r\nAda "
                         "Driller\r\nDriller, Ada\r\n20\r\n60\r\n1\r\n7\r\n"}};
  setup.args = {"-d", "door32.sys", "--node=12"};
  DoorRun run(setup);
  ASSERT_TRUE(run.started());
  TelnetFilter offered;
  std::string offer = telnetOffer(offered);
  ASSERT_TRUE(waitForTitleMenu(run)) << run.caller.dump();
  EXPECT_EQ(run.callerBytes.substr(0, offer.size()), offer);
  // The alias, comma and all, and the node of the command line.
  EXPECT_EQ(run.console.text(25, 5, 12), "Driller, Ada") << run.console.dump();
  EXPECT_EQ(run.console.text(25, 49, 7), "Node 12") << run.console.dump();
  EXPECT_EQ(run.console.text(25, 60, 5), "38400");
  ASSERT_EQ(pressKey(run, "q"), Answer::kDrawn) << run.caller.dump();
  run.sendCaller("\r");  // out of the high-score viewer
  EXPECT_TRUE(run.waitForCaller("Returning to  PELKORN BBS", 8000))
      << run.caller.dump();
  EXPECT_EQ(run.waitForExit(8000), 0);
  std::optional<std::string> log = fileBytes(run.folder() + "/TODAY.DAT");
  ASSERT_TRUE(log);
  EXPECT_EQ(log->substr(0, 12), "Driller, Ada");
}

}  // namespace
