// End-to-end tests of how a visit ends when it does not end by the menu:
// the caller's line dropping at any point of a game, the signals a BBS or
// the system sends, and what the door leaves in its folder.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tests/e2e/e2e_support.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::string_view kCallerName = "LINE DROPPER";

// Runs are started one at a time: a door forked while another run's
// pseudo-terminals are still being opened could inherit them and keep that
// line from ever hanging up.
std::mutex gStartMutex;

std::unique_ptr<DoorRun> startRun(const DoorSetup& setup) {
  std::lock_guard<std::mutex> lock(gStartMutex);
  return std::make_unique<DoorRun>(setup);
}

DoorSetup dropperSetup() {
  DoorSetup setup;
  setup.caller.name = std::string(kCallerName);
  return setup;
}

std::set<std::string> folderNames(const std::string& folder) {
  std::set<std::string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

const std::set<std::string> kDoorFolder = {"PELKORN.CFG", "DOOR.SYS",
                                           "TODAY.DAT", "PELKORN.DAT"};

// The best stored for the caller on a level; -1 without a record.
double storedBest(const DoorRun& run, std::string_view name, int level) {
  std::optional<std::string> bytes = fileBytes(run.folder() + "/PELKORN.DAT");
  if (!bytes)
    return -1;
  std::optional<StoredRecord> record = storedRecordOf(*bytes, name);
  return record ? record->best[level] : -1;
}

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// ---- The scripted game ---------------------------------------------------

// How a scripted game went.
struct ScriptOutcome {
  bool completed = false;   // every key was answered and the door ended
  std::string failure;      // a key that went unanswered, with the screen
  long long maxMoney = 0;   // the most money the caller saw
  int moneyLevel = 0;       // the level it was seen on
  size_t firstMoneyAt = 0;  // bytes received when money first showed
};

// Plays the same game every time: level 3, the rig over the nearest oil of
// row 3, three sections, a pump, three more and a pump, the pipe up, one
// column on, three sections, a pump, the pipe up, Q out of the game, Q out
// of the door, Enter past the viewer. `stop` ends it early.
ScriptOutcome playScript(DoorRun& run, const std::function<bool()>& stop) {
  ScriptOutcome outcome;
  auto noteMoney = [&] {
    std::optional<long long> money = moneyShown(run.caller);
    if (money && *money > outcome.maxMoney) {
      if (outcome.maxMoney == 0)
        outcome.firstMoneyAt = run.callerBytes.size();
      outcome.maxMoney = *money;
      outcome.moneyLevel = levelShown(run.caller);
    }
  };
  auto press = [&](std::string_view key) {
    if (stop())
      return false;
    Answer answer = pressKey(run, key, 8000, stop);
    noteMoney();
    if (answer == Answer::kDrawn || answer == Answer::kNothing)
      return true;
    if (answer != Answer::kStopped) {
      outcome.failure = "key \"" + std::string(key) +
                        "\": " + answerName(answer) + "\n" + run.caller.dump();
    }
    return false;
  };
  auto pressAll = [&](std::initializer_list<std::string_view> keys) {
    for (std::string_view key : keys) {
      if (!press(key))
        return false;
    }
    return true;
  };

  Answer menu = waitForAnswer(run, OutputMark{}, 8000, stop);
  if (menu != Answer::kDrawn) {
    if (menu != Answer::kStopped)
      outcome.failure = "no title menu";
    return outcome;
  }
  if (!press("3"))
    return outcome;
  std::optional<OilTarget> target = shallowestOil(run.caller, 12);
  int column = target ? target->column : 12;
  for (int moves = 0; moves < 24 && rigColumnShown(run.caller) != column;
       ++moves) {
    if (!press(rigColumnShown(run.caller) < column ? "6" : "4")) {
      return outcome;
    }
  }
  if (!pressAll({"2", "2", "2", "P", "2", "2", "2", "P"}))
    return outcome;
  if (!pressAll({"8", "8", "8", "8", "8", "8"}))
    return outcome;
  if (!press(rigColumnShown(run.caller) < 24 ? "6" : "4"))
    return outcome;
  if (!pressAll({"2", "2", "2", "P", "8", "8", "8", "Q", "Q"})) {
    return outcome;
  }
  if (stop())
    return outcome;
  run.sendCaller("\r");
  outcome.completed = run.waitForExit(5000).has_value();
  return outcome;
}

// One case of the sweep: the caller's side closes once `limit` bytes have
// come.
struct DropCase {
  size_t limit = 0;
  bool dropped = false;  // the line was closed before the visit ended
  size_t receivedAtDrop = 0;
  std::optional<int> exitStatus;
  double secondsToExit = 0;
  bool carrierMessage = false;
  bool termiosRestored = false;
  long long moneySeen = 0;
  int moneyLevel = 0;
  std::optional<std::string> scores;
  std::set<std::string> folder;
  std::string failure;
  std::string screen;
};

DropCase runDropCase(size_t limit) {
  DropCase result;
  result.limit = limit;
  std::unique_ptr<DoorRun> run = startRun(dropperSetup());
  if (!run->started()) {
    result.failure = "the door did not start";
    return result;
  }
  run->callerReadLimit = limit;
  ScriptOutcome outcome =
      playScript(*run, [&] { return run->callerBytes.size() >= limit; });
  result.moneySeen = outcome.maxMoney;
  result.moneyLevel = outcome.moneyLevel;
  if (!outcome.failure.empty())
    result.failure = outcome.failure;
  if (!outcome.completed && run->waitForExit(0) == std::nullopt &&
      run->callerBytes.size() >= limit) {
    result.dropped = true;
    result.receivedAtDrop = run->callerBytes.size();
    Clock::time_point hungUpAt = Clock::now();
    run->hangUp();
    result.exitStatus = run->waitForExit(6000);
    result.secondsToExit = secondsSince(hungUpAt);
  } else {
    result.exitStatus = run->waitForExit(5000);
  }
  result.carrierMessage =
      run->consoleBytes.find(std::string(kCallerName) + " DROPPED CARRIER") !=
      std::string::npos;
  result.termiosRestored =
      sameTermios(run->consoleTermiosNow(), run->consoleTermiosBefore());
  result.scores = fileBytes(run->folder() + "/PELKORN.DAT");
  result.folder = folderNames(run->folder());
  result.screen = run->caller.dump();
  return result;
}

TEST(CarrierDropE2e, LineDroppingAnywhereInAGameEndsTheVisitAndKeepsTheScore) {
  // The whole game first, to learn how many bytes it sends, and after how
  // many the first money shows.
  size_t total = 0;
  size_t firstMoneyAt = 0;
  {
    std::unique_ptr<DoorRun> run = startRun(dropperSetup());
    ASSERT_TRUE(run->started());
    ScriptOutcome outcome = playScript(*run, [] { return false; });
    ASSERT_EQ(outcome.failure, "");
    ASSERT_TRUE(outcome.completed);
    EXPECT_EQ(run->waitForExit(0), 0);
    total = run->callerBytes.size();
    ASSERT_GT(outcome.maxMoney, 0) << run->caller.dump();
    firstMoneyAt = outcome.firstMoneyAt;
  }
  ASSERT_GT(total, 5000u);

  // Boards differ, and so do the games' lengths a little: 32 cuts spread
  // over the first 95 hundredths of the measured game, from its first
  // byte, and 12 more over the part where money is on the screen.
  std::vector<size_t> limits;
  auto spread = [&](size_t from, size_t to, int count) {
    for (int i = 0; i < count; ++i) {
      limits.push_back(from + (to - from) * static_cast<size_t>(i) /
                                  static_cast<size_t>(count - 1));
    }
  };
  size_t lastCut = total * 95 / 100;
  spread(1, lastCut, 32);
  if (firstMoneyAt < lastCut)
    spread(firstMoneyAt, lastCut, 12);
  std::vector<DropCase> results(limits.size());
  std::atomic<size_t> next{0};
  std::vector<std::thread> workers;
  for (int w = 0; w < 10; ++w) {
    workers.emplace_back([&] {
      for (size_t i = next++; i < limits.size(); i = next++) {
        results[i] = runDropCase(limits[i]);
      }
    });
  }
  for (std::thread& worker : workers)
    worker.join();

  int dropped = 0;
  int droppedWithMoney = 0;
  for (const DropCase& c : results) {
    SCOPED_TRACE("cut after " + std::to_string(c.limit) + " of " +
                 std::to_string(total) + " bytes (" +
                 std::to_string(c.receivedAtDrop) + " received)");
    EXPECT_EQ(c.failure, "");
    EXPECT_EQ(c.exitStatus, 0) << c.screen;
    EXPECT_TRUE(c.termiosRestored);
    EXPECT_EQ(c.folder, kDoorFolder);
    ASSERT_TRUE(c.scores);
    EXPECT_EQ(c.scores->size() % kStoredRecordSize, 0u);
    std::vector<StoredRecord> records = storedRecords(*c.scores);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].damage, "");
    if (c.moneySeen > 0) {
      EXPECT_GE(records[0].best[c.moneyLevel], static_cast<double>(c.moneySeen))
          << "level " << c.moneyLevel << "\n"
          << c.screen;
    }
    if (!c.dropped)
      continue;
    ++dropped;
    if (c.moneySeen > 0)
      ++droppedWithMoney;
    EXPECT_LT(c.secondsToExit, 4.0);
    EXPECT_TRUE(c.carrierMessage) << c.screen;
  }
  // A game shorter than the measured one may end before a late cut.
  EXPECT_GE(dropped, 30);
  EXPECT_GE(droppedWithMoney, 6);
}

// ---- Signals -------------------------------------------------------------

struct SignalCase {
  const char* name;
  int signal;
};

// Plays level 3 to some money, then sends the signal.
TEST(SignalsE2e, SignalInAGameEndsTheVisitAtOnceAndKeepsTheMoney) {
  const SignalCase cases[] = {{"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}};
  for (const SignalCase& c : cases) {
    SCOPED_TRACE(c.name);
    DoorRun run(dropperSetup());
    ASSERT_TRUE(run.started());
    ASSERT_TRUE(waitForTitleMenu(run)) << run.caller.dump();
    std::string why;
    std::optional<long long> money = playForMoney(run, 3, &why);
    ASSERT_TRUE(money) << why;
    ASSERT_GT(*money, 0);
    EXPECT_EQ(storedBest(run, kCallerName, 3), 0);  // nothing stored yet
    Clock::time_point sentAt = Clock::now();
    ASSERT_EQ(kill(run.pid(), c.signal), 0);
    EXPECT_EQ(run.waitForExit(1000), 0);
    EXPECT_LT(secondsSince(sentAt), 1.0);
    EXPECT_EQ(storedBest(run, kCallerName, 3), static_cast<double>(*money));
    EXPECT_TRUE(
        sameTermios(run.consoleTermiosNow(), run.consoleTermiosBefore()));
    EXPECT_EQ(folderNames(run.folder()), kDoorFolder);
    if (c.signal == SIGHUP) {
      // A hang-up is the caller's carrier gone.
      EXPECT_NE(run.consoleBytes.find("LINE DROPPER DROPPED CARRIER"),
                std::string::npos);
    }
  }
}

TEST(SignalsE2e, SigtermAtTheTitleMenuEndsTheVisitAtOnce) {
  DoorRun run(dropperSetup());
  ASSERT_TRUE(run.started());
  ASSERT_TRUE(waitForTitleMenu(run)) << run.caller.dump();
  std::optional<std::string> before = fileBytes(run.folder() + "/PELKORN.DAT");
  Clock::time_point sentAt = Clock::now();
  ASSERT_EQ(kill(run.pid(), SIGTERM), 0);
  EXPECT_EQ(run.waitForExit(1000), 0);
  EXPECT_LT(secondsSince(sentAt), 1.0);
  EXPECT_TRUE(sameTermios(run.consoleTermiosNow(), run.consoleTermiosBefore()));
  // No game, nothing to record.
  EXPECT_EQ(fileBytes(run.folder() + "/PELKORN.DAT"), before);
}

TEST(SignalsE2e, SigtermDuringThePumpsBellKeepsThePay) {
  DoorRun run(dropperSetup());
  ASSERT_TRUE(run.started());
  ASSERT_TRUE(waitForTitleMenu(run)) << run.caller.dump();
  ASSERT_EQ(pressKey(run, "3"), Answer::kDrawn);
  std::optional<OilTarget> target = shallowestOil(run.caller, 12);
  ASSERT_TRUE(target) << run.caller.dump();
  // Everything but the pump.
  while (rigColumnShown(run.caller) != target->column) {
    bool right = rigColumnShown(run.caller) < target->column;
    ASSERT_EQ(pressKey(run, right ? "6" : "4"), Answer::kDrawn);
  }
  for (int section = 1; section <= target->row; ++section) {
    ASSERT_EQ(pressKey(run, "2"), Answer::kDrawn);
  }
  // The pump pays cell by cell, then rings the bell and waits 0.9 s before
  // it shows the money: the signal comes in that pause.
  OutputMark mark = markOutput(run);
  run.sendCaller("P");
  ASSERT_TRUE(run.waitUntil([&] {
    return run.callerBytes.find('\a', mark.caller) != std::string::npos;
  }));
  Clock::time_point sentAt = Clock::now();
  ASSERT_EQ(kill(run.pid(), SIGTERM), 0);
  EXPECT_EQ(run.waitForExit(1000), 0);
  EXPECT_LT(secondsSince(sentAt), 0.8);  // the pause was cut short
  EXPECT_EQ(moneyShown(run.caller), 0);  // the caller never saw it
  EXPECT_EQ(storedBest(run, kCallerName, 3), static_cast<double>(target->pay));
  EXPECT_TRUE(sameTermios(run.consoleTermiosNow(), run.consoleTermiosBefore()));
}

// ---- Files ---------------------------------------------------------------

TEST(DoorFilesE2e, AVisitWritesNoFileButTheLogAndTheScores) {
  DoorRun run(dropperSetup());
  ASSERT_TRUE(run.started());
  ASSERT_TRUE(waitForTitleMenu(run)) << run.caller.dump();
  std::string why;
  std::optional<long long> money = playForMoney(run, 4, &why);
  ASSERT_TRUE(money) << why;
  ASSERT_EQ(pressKey(run, "Q"), Answer::kDrawn);
  ASSERT_EQ(pressKey(run, "I"), Answer::kDrawn);  // the instructions too
  // A key turns each page; after the last the menu is back.
  for (int page = 0; page < 5 && !run.caller.contains("Select Difficulty");
       ++page) {
    ASSERT_NE(pressKey(run, "\r"), Answer::kTimedOut) << run.caller.dump();
  }
  ASSERT_TRUE(run.caller.contains("Select Difficulty")) << run.caller.dump();
  ASSERT_EQ(pressKey(run, "Q"), Answer::kDrawn);
  run.sendCaller("\r");
  EXPECT_EQ(run.waitForExit(5000), 0);
  EXPECT_EQ(folderNames(run.folder()), kDoorFolder);
  // The configuration and the drop file are read, never written.
  std::optional<std::string> doorSys = fileBytes(run.folder() + "/DOOR.SYS");
  ASSERT_TRUE(doorSys);
  std::string expected;
  for (const std::string& line : doorSysLines(dropperSetup().caller)) {
    expected += line + "\r\n";
  }
  EXPECT_EQ(*doorSys, expected);
  EXPECT_EQ(storedBest(run, kCallerName, 4), static_cast<double>(*money));
}

}  // namespace
