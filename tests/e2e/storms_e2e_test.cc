// End-to-end tests of a hostile caller's line: storms of telnet
// negotiation, floods of keys the game ignores and escape sequences that
// never end, on a loopback socket, a pseudo-terminal and a telnet line.
// The door's memory stays flat, a signal or a hang-up during the flood
// ends the visit with the score kept, and once a storm is over the door
// answers the next key. Each storm lasts a few seconds, long enough to
// show any of these faults many times over.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "tests/e2e/e2e_support.h"

namespace {

using Clock = std::chrono::steady_clock;
using Line = DoorSetup::Line;

constexpr int kStormMs = 2000;
// Room for what a storm may leave resident: the door's memory must not
// grow with the bytes it is sent.
constexpr long kMostGrowthKb = 512;
// Under the address sanitizer freed memory waits in quarantine, so the
// door's resident size says nothing of what it keeps.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kMemoryTells = false;
#else
constexpr bool kMemoryTells = true;
#endif
const std::string kCallerName = "JOHN CALLER";  // the harness's caller

const std::string kIac = "\xff";
const std::string kWill = "\xfb";
const std::string kDo = "\xfd";
const std::string kDont = "\xfe";
const std::string kEcho = "\x01";
const std::string kBinary(1, '\0');
const std::string kNul(1, '\0');

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

std::optional<double> storedBest(const DoorRun& run, int level) {
  std::optional<std::string> bytes = fileBytes(run.folder() + "/PELKORN.DAT");
  if (!bytes)
    return std::nullopt;
  std::optional<StoredRecord> record = storedRecordOf(*bytes, kCallerName);
  if (!record)
    return std::nullopt;
  return record->best[level];
}

// What ends the storm.
enum class After {
  kKey,        // it stops; once the door has read it all, a key is answered
  kTerminate,  // SIGTERM while it goes on
  kSigHup,     // SIGHUP while it goes on
  kHangUp,     // the caller's side closes in the middle of it; a socket's
               // connection breaks off (an orderly close would have the
               // door read all the kernel still holds of the flood first)
};

struct Storm {
  const char* name;
  Line line;
  bool loopback;        // a TCP socket rather than a socket pair
  std::string prefix;   // sent once first
  std::string pattern;  // then again and again
  bool callerReads;     // false: a client that reads none of the answers
  After after;
};

void PrintTo(const Storm& storm, std::ostream* out) {
  *out << storm.name;
}

class StormTest : public testing::TestWithParam<Storm> {};

TEST_P(StormTest, MemoryStaysFlatAndTheVisitEndsOrGoesOnAsItShould) {
  const Storm& storm = GetParam();
  DoorSetup setup;
  setup.line = storm.line;
  setup.loopback = storm.loopback;
  DoorRun run(setup);
  ASSERT_TRUE(run.started());
  ASSERT_TRUE(waitForTitleMenu(run)) << run.caller.dump();
  // Where a signal or a hang-up ends the visit, there is money at stake.
  std::optional<long long> money;
  if (storm.after != After::kKey) {
    std::string why;
    money = playForMoney(run, 3, &why);
    ASSERT_TRUE(money) << why;
    ASSERT_GT(*money, 0);
  }
  long peakBefore = run.peakResidentKb();
  ASSERT_GT(peakBefore, 0);
  if (!storm.callerReads)
    run.callerReadLimit = run.callerBytes.size();

  run.startStorm(storm.prefix, storm.pattern);
  run.pump(kStormMs);
  long peakDuring = run.peakResidentKb();
  Clock::time_point endAt = Clock::now();
  switch (storm.after) {
  case After::kKey:
    break;
  case After::kTerminate:
    ASSERT_EQ(kill(run.pid(), SIGTERM), 0);
    break;
  case After::kSigHup:
    ASSERT_EQ(kill(run.pid(), SIGHUP), 0);
    break;
  case After::kHangUp:
    run.hangUp(true);  // the storm's thread first, then the line
    break;
  }
  if (storm.after != After::kKey) {
    // Before, the door went on for as long as the flood did.
    std::optional<int> status = run.waitForExit(1500);
    EXPECT_LT(secondsSince(endAt), 1.5);
    size_t sent = run.stopStorm();
    EXPECT_EQ(status, 0) << sent << " bytes sent";
    EXPECT_GE(sent, 100000u);  // a storm it was
    EXPECT_EQ(storedBest(run, 3), static_cast<double>(*money));
    if (kMemoryTells) {
      EXPECT_LE(peakDuring - peakBefore, kMostGrowthKb);
    }
    return;
  }
  size_t sent = run.stopStorm();
  EXPECT_GE(sent, 100000u);
  if (kMemoryTells) {
    EXPECT_LE(peakDuring - peakBefore, kMostGrowthKb) << sent << " bytes sent";
  }
  // The door takes what the line still holds, and is ready again. A storm
  // may stop inside an escape sequence, so a final byte ends that first,
  // as the terminal's next key would not (it would be taken as part of it).
  run.callerReadLimit = static_cast<size_t>(-1);
  run.sendCaller("~");
  ASSERT_TRUE(run.waitUntil([&] { return run.unreadByTheDoor() == 0; }, 10000))
      << run.unreadByTheDoor() << " bytes left unread of " << sent;
  // Nothing of the storm was a command: the title menu is as it was.
  EXPECT_TRUE(run.caller.contains("Select Difficulty Level"))
      << run.caller.dump();
  EXPECT_EQ(levelShown(run.caller), 0) << run.caller.dump();
  Clock::time_point keyAt = Clock::now();
  ASSERT_EQ(pressKey(run, "3", 3000), Answer::kDrawn) << run.caller.dump();
  EXPECT_LT(secondsSince(keyAt), 3.0);
  EXPECT_EQ(levelShown(run.caller), 3) << run.caller.dump();
  if (kMemoryTells) {
    EXPECT_LE(run.peakResidentKb() - peakBefore, kMostGrowthKb);
  }
}

std::string repeated(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i)
    out += text;
  return out;
}

INSTANTIATE_TEST_SUITE_P(
    Storms, StormTest,
    testing::Values(
        // A client that asks for an option the door refuses, or keeps
        // switching echo and binary, and never reads the answers.
        Storm{"TelnetWillStormUnread", Line::kTelnetSocket, false, "",
              kIac + kWill + "\x05", false, After::kKey},
        Storm{"TelnetToggleStormUnreadOnLoopback", Line::kTelnetSocket, true,
              "",
              kIac + kDo + kEcho + kIac + kDont + kEcho + kIac + kDo + kBinary +
                  kIac + kDont + kBinary + kIac + kWill + kBinary + kIac +
                  kDont + kBinary,
              false, After::kKey},
        // Escape sequences: lone Escs, CSIs cut short, and one that never
        // ends, whose digits would start a game.
        Storm{"EscFloodOnAPseudoTerminal", Line::kDevice, false, "", "\x1b",
              true, After::kKey},
        Storm{"CsiFloodOnLoopback", Line::kSocket, true, "", "\x1b[", true,
              After::kKey},
        Storm{"EndlessCsiOnLoopback", Line::kSocket, true, "\x1b[",
              repeated("2", 64), true, After::kKey},
        Storm{"EndlessCsiOnTelnet", Line::kTelnetSocket, false, "\x1b[",
              repeated("2", 64), true, After::kKey},
        // Keys the game ignores, at full speed, ended by the BBS or the
        // caller.
        Storm{"NulFloodOnLoopbackThenSigterm", Line::kSocket, true, "", kNul,
              true, After::kTerminate},
        Storm{"LetterFloodOnTelnetThenSigterm", Line::kTelnetSocket, false, "",
              "x", true, After::kTerminate},
        Storm{"FFFloodOnStdioThenSigterm", Line::kStdio, false, "", "\xff",
              true, After::kTerminate},
        Storm{"LetterFloodOnAPseudoTerminalThenSighup", Line::kDevice, false,
              "", "x", true, After::kSigHup},
        Storm{"NulFloodOnTelnetThenHangUp", Line::kTelnetSocket, true, "", kNul,
              true, After::kHangUp},
        Storm{"MixedFloodOnLoopbackThenHangUp", Line::kSocket, true, "",
              std::string("x") + kNul + "\x1b\x1b[\xff" + "\x1b[1;2;3;4;5;6D",
              true, After::kHangUp}),
    [](const testing::TestParamInfo<Storm>& storm) {
      return storm.param.name;
    });

}  // namespace
