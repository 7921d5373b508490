// Several nodes of a BBS running the door on one folder at once: sixteen
// processes that each play the part of many visits through the door's own
// code on the real POSIX file layer, then the files read back by the
// test's own reader.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "door/door.h"
#include "door/ending.h"
#include "game/random_source.h"
#include "platform/posix_platform.h"
#include "scores/score_file.h"
#include "tests/e2e/e2e_support.h"
#include "visit/daily_plays.h"
#include "visit/visit.h"

namespace {

constexpr int kNodes = 16;
constexpr int kRounds = 100;

// How a node's process ends.
enum NodeExit {
  kNodeDone = 0,
  kNodeNoFolder = 10,
  kNodeNoPlatform = 11,
  kNodeVisitEnded = 12,   // the door's error path or a refusal ended it
  kNodeWrongLookup = 13,  // a new caller's lookup found something
  kNodeWrongReadBack = 14,
  kNodeCrashed = 15,
};

std::string scoreCallerName(int node, int round) {
  char name[32];
  std::snprintf(name, sizeof name, "NODE%02d CALLER %03d", node, round);
  return name;
}

int levelOf(int node, int round) {
  return 1 + (node + round) % 8;
}

double scoreOf(int node, int round) {
  return 100.0 * (node * 1000 + round + 1);
}

// Names of one width, so none occurs inside another.
std::string playCallerName(int node, int round) {
  char name[32];
  std::snprintf(name, sizeof name, "N%02dV%03d", node, round);
  return name;
}

// A node's door: the POSIX platform without keyboard, console or signals.
// Its clock is past the visit's end, so anything that would reach the
// screen (the error path, a refusal) ends the visit at once.
struct Node {
  std::unique_ptr<PosixPlatform> platform;
  RandomSource random;
  std::unique_ptr<Visit> visit;
};

bool makeNode(Node* node, int consoleFd) {
  PosixOptions options;
  options.keyboardFd = -1;
  options.consoleFd = consoleFd;
  options.handleSignals = false;
  options.consoleMode = "cp437";
  node->platform = makePosixPlatform(options);
  if (!node->platform)
    return false;
  node->visit = std::make_unique<Visit>(node->platform->seams(), node->random);
  Door& door = node->visit->door;
  door.config.linkMode = LinkMode::kLocalCall;  // no line
  door.fileFaults = FileFaults::kEndTheVisit;
  door.clock.endTime = -1e9;
  door.clock.idleDeadline = -1e9;
  return true;
}

// First visits and saves of the node's callers.
int scoreVisits(Visit& visit, int node) {
  Door& door = visit.door;
  ScoreState& scores = visit.scores;
  // A scan of the score file watches the visit's clock: it runs here, the
  // deadlines far away. A file that fails ends the visit all the same.
  door.clock.endTime = door.time.timeOfDay() + 86400;
  door.clock.idleDeadline = door.clock.endTime;
  for (int round = 0; round < kRounds; ++round) {
    door.config.callerName = scoreCallerName(node, round);
    scores.levelNumber = 0;
    scores.bestScore = -1;
    lookupScoreRecord(door, scores, 0);
    if (scores.levelNumber != 1 || scores.bestScore != 0) {
      return kNodeWrongLookup;
    }
    int level = levelOf(node, round);
    scores.bestScore = scoreOf(node, round);
    saveBestScore(door, scores, level);
    // Now and then the door reads its own save back while the others go
    // on (every read back would double the scans of a growing file).
    if (round % 10 != 9)
      continue;
    scores.bestScore = -1;
    lookupScoreRecord(door, scores, level);
    if (scores.bestScore != scoreOf(node, round))
      return kNodeWrongReadBack;
  }
  return kNodeDone;
}

int playLogVisits(Visit& visit, int node) {
  Door& door = visit.door;
  for (int round = 0; round < kRounds; ++round) {
    door.config.callerName = playCallerName(node, round);
    checkDailyPlays(door);  // returns only when the caller may play
  }
  return kNodeDone;
}

// The body of a node's process; never returns.
[[noreturn]] void runNode(const std::string& folder, int node, int startFd,
                          int (*visits)(Visit&, int)) {
  int status = kNodeCrashed;
  try {
    // Wait for the start: the test closes the pipe when every node is up.
    char byte;
    while (read(startFd, &byte, 1) < 0 && errno == EINTR) {
    }
    int consoleFd = open("/dev/null", O_WRONLY | O_CLOEXEC);
    Node n;
    if (chdir(folder.c_str()) != 0) {
      status = kNodeNoFolder;
    } else if (consoleFd < 0 || !makeNode(&n, consoleFd)) {
      status = kNodeNoPlatform;
    } else {
      status = visits(*n.visit, node);
    }
  } catch (const VisitEnding&) {
    status = kNodeVisitEnded;
  } catch (...) {
    status = kNodeCrashed;
  }
  _exit(status);
}

// Runs the nodes at once on the folder; their exit statuses by node.
std::vector<int> runNodes(const std::string& folder,
                          int (*visits)(Visit&, int)) {
  int start[2];
  if (pipe(start) != 0) {
    ADD_FAILURE() << "pipe";
    return {};
  }
  std::vector<pid_t> pids;
  for (int node = 0; node < kNodes; ++node) {
    pid_t pid = fork();
    if (pid == 0) {
      close(start[1]);
      runNode(folder, node, start[0], visits);
    }
    if (pid < 0) {
      ADD_FAILURE() << "fork";
      break;
    }
    pids.push_back(pid);
  }
  close(start[0]);
  close(start[1]);  // and they are off
  std::vector<int> statuses;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  for (pid_t pid : pids) {
    int status = 0;
    pid_t done = 0;
    while ((done = waitpid(pid, &status, WNOHANG)) == 0 &&
           std::chrono::steady_clock::now() < deadline) {
      usleep(10000);  // children of our own: no pidfd needed for a minute
    }
    if (done != pid) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      statuses.push_back(-1);
      continue;
    }
    statuses.push_back(WIFEXITED(status) ? WEXITSTATUS(status)
                                         : 128 + WTERMSIG(status));
  }
  return statuses;
}

struct SharedFolder {
  std::string path;
  SharedFolder() {
    char pattern[] = "/tmp/pelkorn-nodes-XXXXXX";
    if (mkdtemp(pattern) != nullptr)
      path = pattern;
  }
  ~SharedFolder() {
    std::error_code ignored;
    if (!path.empty())
      std::filesystem::remove_all(path, ignored);
  }
};

std::string todayText() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[16];
  std::strftime(text, sizeof text, "%m-%d-%Y", &local);
  return text;
}

TEST(MultiNodeE2e, SixteenNodesMakingFirstVisitsLoseNoRecord) {
  SharedFolder folder;
  ASSERT_FALSE(folder.path.empty());
  std::vector<int> statuses = runNodes(folder.path, scoreVisits);
  ASSERT_EQ(statuses.size(), static_cast<size_t>(kNodes));
  for (int node = 0; node < kNodes; ++node) {
    EXPECT_EQ(statuses[static_cast<size_t>(node)], kNodeDone)
        << "node " << node;
  }

  std::optional<std::string> bytes = fileBytes(folder.path + "/PELKORN.DAT");
  ASSERT_TRUE(bytes);
  ASSERT_EQ(bytes->size(), kStoredRecordSize * kNodes * kRounds);
  std::map<std::string, int> seen;
  std::map<std::string, StoredRecord> byName;
  for (const StoredRecord& record : storedRecords(*bytes)) {
    EXPECT_EQ(record.damage, "") << record.name;
    ++seen[record.name];
    byName.emplace(record.name, record);
  }
  for (int node = 0; node < kNodes; ++node) {
    for (int round = 0; round < kRounds; ++round) {
      std::string name = scoreCallerName(node, round);
      SCOPED_TRACE(name);
      name.resize(20, ' ');
      ASSERT_EQ(seen[name], 1);
      const StoredRecord& record = byName.at(name);
      int level = levelOf(node, round);
      EXPECT_EQ(record.lastLevel, level);
      for (int l = 1; l <= 8; ++l) {
        EXPECT_EQ(record.best[l], l == level ? scoreOf(node, round) : 0)
            << "level " << l;
      }
    }
  }
  EXPECT_EQ(seen.size(), static_cast<size_t>(kNodes * kRounds));
}

TEST(MultiNodeE2e, SixteenNodesLogEveryVisitOfTheDayOnce) {
  SharedFolder folder;
  ASSERT_FALSE(folder.path.empty());
  std::vector<int> statuses = runNodes(folder.path, playLogVisits);
  ASSERT_EQ(statuses.size(), static_cast<size_t>(kNodes));
  for (int node = 0; node < kNodes; ++node) {
    EXPECT_EQ(statuses[static_cast<size_t>(node)], kNodeDone)
        << "node " << node;
  }

  std::optional<std::string> log = fileBytes(folder.path + "/TODAY.DAT");
  ASSERT_TRUE(log);
  ASSERT_EQ(log->size(), 30u * kNodes * kRounds);
  std::string today = todayText();
  std::map<std::string, int> seen;
  for (size_t at = 0; at < log->size(); at += 30) {
    std::string name = log->substr(at, 20);
    EXPECT_EQ(log->substr(at + 20, 10), today) << "record at " << at;
    ++seen[name.substr(0, name.find_last_not_of(' ') + 1)];
  }
  for (int node = 0; node < kNodes; ++node) {
    for (int round = 0; round < kRounds; ++round) {
      EXPECT_EQ(seen[playCallerName(node, round)], 1)
          << playCallerName(node, round);
    }
  }
  EXPECT_EQ(seen.size(), static_cast<size_t>(kNodes * kRounds));
  // No high-score file: the play log never makes one.
  EXPECT_FALSE(std::filesystem::exists(folder.path + "/PELKORN.DAT"));
}

}  // namespace
