// A long visit: ten thousand short games in one process through the title
// menu, with the instructions and the high scores now and then. The door
// must end the visit cleanly, in constant memory and at a constant stack
// depth: every screen returns to the menu's loop instead of calling onward.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "door/door.h"
#include "scores/score_file.h"
#include "tests/support/door_fixture.h"
#include "tests/support/fake_platform.h"
#include "tests/support/seam_wrappers.h"
#include "visit/title_menu.h"

namespace {

constexpr int kGames = 10000;
constexpr int kWarmUpGames = 1000;

// The door's resident memory in bytes, from /proc/self/statm.
long long residentBytes() {
  std::FILE* statm = std::fopen("/proc/self/statm", "r");
  if (statm == nullptr)
    return -1;
  long long size = 0;
  long long resident = -1;
  if (std::fscanf(statm, "%lld %lld", &size, &resident) != 2)
    resident = -1;
  std::fclose(statm);
  return resident < 0 ? -1 : resident * sysconf(_SC_PAGESIZE);
}

// The keys of one game after its level digit. Every pattern ends the game
// itself: Q, or six new rigs for the five spares and the one in play. No
// pattern holds more than five keys that can cost a rig (drilling into gas,
// pumping up a smiley face), so none runs out of rigs before its Q.
const std::vector<std::vector<std::string>>& gamePatterns() {
  static const std::vector<std::vector<std::string>> patterns = {
      {"2", "2", "2", "P", "8", "8", "8", "Q"},
      {"6", "6", "2", "2", "R", "8", "4", "Q"},
      {"N", "N", "N", "N", "N", "N"},
      {"2", "2", "2", "2", "D", "p", "q"},
      {"R", "4", "4", "2", " ", "8", "Q"},
      {"x", "\r", "2", "2", "2", "d", "Q"},
  };
  return patterns;
}

// A caller who types the next key of a script only when the door waits
// for one, so no key is lost to a drawing's poll: the fake clock's wait,
// which also notes how deep the stack is and drops the output so far.
class SoakCaller : public ClockWrapper {
 public:
  explicit SoakCaller(FakePlatform& platform)
      : ClockWrapper(platform.clock), platform_(platform) {}

  int gamesStarted = 0;
  bool quitSent = false;
  long long residentAfterWarmUp = -1;
  long long residentAtEnd = -1;
  uintptr_t deepestAfterWarmUp = UINTPTR_MAX;  // lowest frame address seen
  uintptr_t deepest = UINTPTR_MAX;

  void waitForInput(double maxSeconds) override {
    auto frame = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    if (frame < deepest)
      deepest = frame;
    platform_.console.out.clear();
    platform_.line.out.clear();
    platform_.writes.clear();
    if (platform_.line.in.empty()) {
      if (script_.empty())
        planNext();
      if (!script_.empty()) {
        platform_.line.type(platform_.clock.now + 0.2, script_.front());
        script_.pop_front();
      }
    }
    ClockWrapper::waitForInput(maxSeconds);
  }

 private:
  // The keys of the next game, or the end of the visit once all are played:
  // Q at the menu, then a key for the high-score viewer it shows.
  void planNext() {
    if (gamesStarted == kWarmUpGames) {
      residentAfterWarmUp = residentBytes();
      deepestAfterWarmUp = deepest;
    }
    if (gamesStarted == kGames) {
      if (quitSent)
        return;
      residentAtEnd = residentBytes();
      quitSent = true;
      script_ = {"Q", "\r"};
      return;
    }
    int game = gamesStarted++;
    if (game % 50 == 7) {
      script_.insert(script_.end(), {"I", "\r", " ", "x"});  // three pages
    }
    if (game % 50 == 31)
      script_.insert(script_.end(), {"V", "\r"});
    script_.push_back(std::string(1, static_cast<char>('1' + game % 8)));
    const auto& patterns = gamePatterns();
    const std::vector<std::string>& keys =
        patterns[static_cast<size_t>(game / 8) % patterns.size()];
    script_.insert(script_.end(), keys.begin(), keys.end());
  }

  FakePlatform& platform_;
  std::deque<std::string> script_;
};

struct SoakTest : ::testing::Test {
  FakePlatform platform;
  SoakCaller caller{platform};
  RandomSource random;
  Visit visit{withSeam(platform.seams(), caller), random};

  SoakTest() {
    setUpRemoteCaller(visit.door, platform, "SOAK CALLER");
    visit.door.clock.endTime = platform.clock.now + 1e7;  // ten thousand games
    platform.clock.giveUpAt = platform.clock.now + 2e7;
  }
};

TEST_F(SoakTest, TenThousandGamesInConstantMemoryAndStack) {
  int status = expectVisitOver(visit, [&] { titleMenu(visit); });

  EXPECT_EQ(status, 0);
  ASSERT_EQ(caller.gamesStarted, kGames);
  EXPECT_TRUE(caller.quitSent) << "the visit ended before its last game";
  EXPECT_NE(platform.line.out.find("Returning to"), std::string::npos)
      << "the visit did not end on the closing screen";
  // One caller, one record, however many games; and the games were played:
  // the pumping paid, and the menu recorded it.
  const std::string& scores = platform.files.contents["PELKORN.DAT"];
  ASSERT_EQ(scores.size(), kScoreRecordSize);
  ScoreRecord mine = decodeScoreRecord(scores);
  int levelsWithMoney = 0;
  for (int level = 1; level <= kLevelCount; ++level) {
    if (mine.levelBest[level] > 0)
      ++levelsWithMoney;
  }
  EXPECT_GT(levelsWithMoney, 0);

  // The stack: no screen may call onward into the menu again.
  ASSERT_NE(caller.deepestAfterWarmUp, UINTPTR_MAX);
  EXPECT_GE(caller.deepest + 512, caller.deepestAfterWarmUp)
      << "the stack grew by " << caller.deepestAfterWarmUp - caller.deepest
      << " bytes after the first " << kWarmUpGames << " games";

  // Under the address sanitizer freed memory waits in quarantine, so the
  // resident size grows by design; its leak check covers that build.
#if !defined(__SANITIZE_ADDRESS__)
  ASSERT_GT(caller.residentAfterWarmUp, 0);
  ASSERT_GT(caller.residentAtEnd, 0);
  EXPECT_LT(caller.residentAtEnd - caller.residentAfterWarmUp, 1 << 20)
      << "resident memory after " << kWarmUpGames
      << " games: " << caller.residentAfterWarmUp << " bytes, after " << kGames
      << ": " << caller.residentAtEnd;
#endif
}

}  // namespace
