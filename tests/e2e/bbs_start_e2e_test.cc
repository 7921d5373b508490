// End-to-end tests of the door started by a BBS: the line a visit plays on
// whatever the drop file says, the newer of a folder's two drop files, a
// caller refused instead of a local game, and a connection out to the BBS.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "tests/e2e/e2e_support.h"

namespace {

using Clock = std::chrono::steady_clock;
using Line = DoorSetup::Line;

const std::string kSocket = std::to_string(DoorSetup::kLineDescriptor);
constexpr const char* kViewerPrompt = "Select Level To View";
const std::string kNotStarted =
    "PELKORN OIL cannot start for this call. Please tell the sysop.";

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// A DOOR32.SYS for Ada, with the comm type and handle given.
std::string door32(const std::string& type, const std::string& handle) {
  return type + "\r\n" + handle +
         "\r\n38400\r\nWWIV 5.9.0\r\n12\r\nAda Driller\r\nDriller, "
         "Ada\r\n20\r\n60\r\n1\r\n7\r\n";
}

// A run as a BBS starts it: standard input is no terminal, the caller on
// the socket the door inherits, no PELKORN_COM1.
DoorSetup startedByABbs(const std::string& door32File,
                        std::vector<std::string> args) {
  DoorSetup setup;
  setup.line = Line::kTelnetSocket;
  setup.keyboardClosed = true;
  setup.env = {{"PELKORN_COM1", ""}};
  setup.files = {{"door32.sys", door32File}};
  args.insert(args.begin(), {"-d", "door32.sys"});
  setup.args = args;
  return setup;
}

bool folderHas(const DoorRun& run, const std::string& name) {
  return std::filesystem::exists(run.folder() + "/" + name);
}

enum class Outcome {
  kPlays,       // a remote visit on the socket, for the drop file's caller
  kRefused,     // nothing at all: a drop file a BBS's caller cannot use
  kUnopenable,  // the handle is no line: the console says so
};

// Runs the door as a BBS would and checks that the visit is the outcome.
void expectOutcome(const DoorSetup& setup, Outcome outcome) {
  DoorRun run(setup);
  ASSERT_TRUE(run.started());
  if (outcome == Outcome::kPlays) {
    ASSERT_TRUE(waitForTitleMenu(run)) << run.caller.dump();
    EXPECT_EQ(run.console.text(25, 5, 12), "Driller, Ada")
        << run.console.dump();
    run.hangUp();
    EXPECT_EQ(run.waitForExit(5000), 0);
    std::optional<std::string> log = fileBytes(run.folder() + "/TODAY.DAT");
    ASSERT_TRUE(log);
    EXPECT_EQ(log->substr(0, 12), "Driller, Ada");
    return;
  }
  EXPECT_EQ(run.waitForExit(5000), 1);
  EXPECT_FALSE(run.caller.contains("Select Difficulty Level"));
  EXPECT_FALSE(run.console.contains("Select Difficulty Level"));
  EXPECT_FALSE(folderHas(run, "TODAY.DAT"));
  EXPECT_FALSE(folderHas(run, "PELKORN.DAT"));
  if (outcome == Outcome::kRefused) {
    EXPECT_EQ(run.consoleBytes, "");
  } else {
    EXPECT_NE(run.consoleBytes.find("cannot open the caller's line"),
              std::string::npos)
        << run.consoleBytes;
  }
}

struct Door32Case {
  const char* name;
  std::string type;
  std::string handle;
  Outcome withoutLine;
};

// A descriptor no run has open.
const std::string kClosedHandle = "9";

const Door32Case kDoor32Cases[] = {
    {"comm type 2, the socket", "2", kSocket, Outcome::kPlays},
    {"comm type 1, the socket", "1", kSocket, Outcome::kPlays},
    {"comm type 0", "0", kSocket, Outcome::kRefused},
    {"comm type 3", "3", kSocket, Outcome::kRefused},
    {"handle -1", "2", "-1", Outcome::kRefused},
    {"no handle", "2", "", Outcome::kRefused},
    {"handle 0", "2", "0", Outcome::kUnopenable},
    {"a closed handle", "2", kClosedHandle, Outcome::kUnopenable},
};

TEST(BbsStartE2e, WithoutALineTheDoor32SysDecidesOrTheCallerIsRefused) {
  for (const Door32Case& c : kDoor32Cases) {
    SCOPED_TRACE(c.name);
    expectOutcome(startedByABbs(door32(c.type, c.handle), {}), c.withoutLine);
  }
}

TEST(BbsStartE2e, AGivenLineWinsOverEveryDoor32Sys) {
  for (const Door32Case& c : kDoor32Cases) {
    SCOPED_TRACE(c.name);
    expectOutcome(
        startedByABbs(door32(c.type, c.handle), {"-l", "telnet:fd:" + kSocket}),
        Outcome::kPlays);
  }
}

TEST(BbsStartE2e, AFolderWithAStaleDropFileGivesTheFreshOne) {
  // A DOOR.SYS another door left in the node folder, and this visit's
  // DOOR32.SYS, in both orders of age; PELKORN_COM1 reaches the socket for
  // the DOOR.SYS's COM1: and is the given line for the DOOR32.SYS.
  for (bool door32Fresh : {true, false}) {
    SCOPED_TRACE(door32Fresh ? "DOOR32.SYS fresh" : "DOOR.SYS fresh");
    char pattern[] = "/tmp/pelkorn-node-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    std::string folder = pattern;
    std::filesystem::create_directory(folder + "/node1");
    Caller stale;
    stale.name = "BOB DOORSYS";
    {
      std::ofstream doorSys(folder + "/node1/DOOR.SYS", std::ios::binary);
      for (const std::string& line : doorSysLines(stale))
        doorSys << line << "\r\n";
      std::ofstream newer(folder + "/node1/DOOR32.SYS", std::ios::binary);
      newer << door32("2", kSocket);
    }
    // The stale one was written twenty minutes before.
    std::string old =
        folder + (door32Fresh ? "/node1/DOOR.SYS" : "/node1/DOOR32.SYS");
    timeval times[2] = {};
    gettimeofday(&times[0], nullptr);
    times[0].tv_sec -= 1200;
    times[1] = times[0];
    ASSERT_EQ(utimes(old.c_str(), times), 0);

    DoorSetup setup;
    setup.folder = folder;
    setup.line = Line::kTelnetSocket;
    setup.keyboardClosed = true;
    setup.args = {"-d", folder + "/node1"};
    {
      DoorRun run(setup);
      ASSERT_TRUE(run.started());
      ASSERT_TRUE(waitForTitleMenu(run)) << run.caller.dump();
      const char* name = door32Fresh ? "Driller, Ada" : "BOB DOORSYS";
      EXPECT_EQ(run.console.text(25, 5, 12).substr(0, std::strlen(name)), name)
          << run.console.dump();
      run.hangUp();
      EXPECT_EQ(run.waitForExit(5000), 0);
    }
    std::filesystem::remove_all(folder);
  }
}

TEST(BbsStartE2e, WithoutATerminalAnUnusableDropFileEndsTheRunAndSaysWhy) {
  struct Case {
    const char* name;
    bool lineGiven;  // -l names the caller's socket
  } cases[] = {
      {"no line given", false},
      {"the caller on a given line", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DoorSetup setup;
    setup.line = Line::kSocket;
    setup.keyboardClosed = true;
    setup.env = {{"PELKORN_COM1", ""}};
    setup.keepFiles = {"DOOR.SYS"};  // the BBS wrote none
    if (c.lineGiven)
      setup.args = {"-l", "fd:" + kSocket};
    DoorRun run(setup);
    ASSERT_TRUE(run.started());
    Clock::time_point start = Clock::now();
    EXPECT_EQ(run.waitForExit(8000), 1);
    EXPECT_EQ(run.consoleBytes, "");  // standard output
    EXPECT_FALSE(folderHas(run, "TODAY.DAT"));
    EXPECT_FALSE(folderHas(run, "PELKORN.DAT"));
    if (c.lineGiven) {
      // One line, and the time to read it before the BBS takes over (a
      // second after it, less what the start took before `start`).
      EXPECT_EQ(run.callerBytes, kNotStarted + "\r\n");
      EXPECT_GE(secondsSince(start), 0.5);
    } else {
      EXPECT_EQ(run.callerBytes, "");
    }
  }
  // --check, run as the BBS would run the door, gives the reason.
  DoorSetup check;
  check.keyboardClosed = true;
  check.keepFiles = {"DOOR.SYS"};
  check.args = {"--check", "-l", "stdio"};
  DoorRun run(check);
  ASSERT_TRUE(run.started());
  EXPECT_EQ(run.waitForExit(5000), 0);
  EXPECT_NE(run.consoleBytes.find("Run:       refused for the BBS's caller: "
                                  "the door-information file "),
            std::string::npos)
      << run.consoleBytes;
}

// ---- A connection out to the BBS -------------------------------------------

TEST(BbsStartE2e, TcpLinePlaysAWholeVisitOverTheConnection) {
  for (Line line : {Line::kTcp, Line::kTelnetTcp}) {
    SCOPED_TRACE(line == Line::kTcp ? "tcp" : "telnet:tcp");
    DoorSetup setup;
    setup.line = line;
    setup.caller.name = "TINA TCP";
    DoorRun run(setup);
    ASSERT_TRUE(run.started());
    ASSERT_TRUE(waitForTitleMenu(run)) << run.caller.dump();
    std::string why;
    std::optional<long long> money = playForMoney(run, 3, &why);
    ASSERT_TRUE(money) << why << "\n" << run.caller.dump();
    ASSERT_EQ(pressKey(run, "Q"), Answer::kDrawn) << run.caller.dump();
    ASSERT_EQ(pressKey(run, "Q"), Answer::kDrawn) << run.caller.dump();
    ASSERT_TRUE(run.waitForCaller(kViewerPrompt)) << run.caller.dump();
    run.sendCaller("\r");
    ASSERT_TRUE(run.waitForCaller("Returning to", 8000)) << run.caller.dump();
    EXPECT_EQ(run.waitForExit(8000), 0);
    std::optional<std::string> bytes = fileBytes(run.folder() + "/PELKORN.DAT");
    ASSERT_TRUE(bytes);
    std::optional<StoredRecord> record = storedRecordOf(*bytes, "TINA TCP");
    ASSERT_TRUE(record);
    EXPECT_EQ(record->best[3], static_cast<double>(*money));
  }
}

// A loopback port that refuses, and one whose listener never answers: its
// queue is full, so a new connection is never taken.
struct Listener {
  explicit Listener(bool answersNever) {
    fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), length), 0);
    EXPECT_EQ(getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length),
              0);
    port = ntohs(address.sin_port);
    if (!answersNever) {
      close(fd);  // nobody listens there now
      fd = -1;
      return;
    }
    EXPECT_EQ(listen(fd, 0), 0);
    filler = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    EXPECT_EQ(connect(filler, reinterpret_cast<sockaddr*>(&address), length),
              0);
  }
  ~Listener() {
    for (int open : {fd, filler}) {
      if (open >= 0)
        close(open);
    }
  }
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;
  int fd = -1;
  int filler = -1;
  int port = 0;
};

TEST(BbsStartE2e, TcpLineThatIsRefusedOrNeverAnsweredEndsWithinSeconds) {
  struct Case {
    const char* name;
    bool answersNever;
    const char* says;
  } cases[] = {
      {"a refused port", false, "Connection refused"},
      {"a listener that never answers", true, "no answer within 5 seconds"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Listener listener(c.answersNever);
    DoorSetup setup;
    setup.args = {"-l",
                  "telnet:tcp:127.0.0.1:" + std::to_string(listener.port)};
    DoorRun run(setup);
    ASSERT_TRUE(run.started());
    Clock::time_point start = Clock::now();
    EXPECT_EQ(run.waitForExit(15000), 1);
    EXPECT_LT(secondsSince(start), 12.0);
    EXPECT_NE(run.consoleBytes.find("cannot open the caller's line"),
              std::string::npos)
        << run.consoleBytes;
    EXPECT_NE(run.consoleBytes.find(c.says), std::string::npos)
        << run.consoleBytes;
    EXPECT_FALSE(folderHas(run, "TODAY.DAT"));
  }
}

}  // namespace
