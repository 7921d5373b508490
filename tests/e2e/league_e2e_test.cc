// The league end to end with the real mailer: three boards on loopback,
// each a door folder with its own binkd, visits on each, --league sync,
// binkd poll rounds between them, and every board's league table read back
// through --scores league. Skipped with a message where binkd is not
// installed (tools/packages.sh test installs it).
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/e2e_support.h"
#include "visit/league_command.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kBinkd = "/usr/sbin/binkd";

// Runs a program in `folder` with its output (standard output and error
// together) in *output, waiting up to `seconds` for it; the exit status,
// or -1 when it could not run or was killed for taking too long.
int runProgram(const std::vector<std::string>& argv, const std::string& folder,
               std::string* output, int seconds = 60) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0)
    return -1;
  pid_t child = fork();
  if (child == 0) {
    dup2(fds[1], 1);
    dup2(fds[1], 2);
    int null = open("/dev/null", O_RDONLY);
    dup2(null, 0);
    if (chdir(folder.c_str()) != 0)
      _exit(126);
    std::vector<char*> args;
    for (const std::string& arg : argv)
      args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  close(fds[1]);
  output->clear();
  auto giveUpAt =
      std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  bool killed = false;
  for (;;) {
    pollfd p{fds[0], POLLIN, 0};
    int left =
        static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                             giveUpAt - std::chrono::steady_clock::now())
                             .count());
    if (left <= 0) {
      kill(child, SIGKILL);
      killed = true;
      break;
    }
    if (poll(&p, 1, left) <= 0)
      continue;
    char buffer[4096];
    ssize_t n = read(fds[0], buffer, sizeof buffer);
    if (n <= 0)
      break;
    output->append(buffer, static_cast<size_t>(n));
  }
  close(fds[0]);
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || killed)
    return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A TCP port on 127.0.0.1 that nothing listens on just now.
int freePort() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  int port = -1;
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0) {
    port = ntohs(address.sin_port);
  }
  close(fd);
  return port;
}

// True once something accepts connections on the port, within `ms`.
bool listening(int port, int ms) {
  for (int waited = 0; waited < ms; waited += 50) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    bool up =
        connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    if (up)
      return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

bool writeFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  return static_cast<bool>(out);
}

// One board of the league: its folder (the door's files in door/, the
// mailer's in the rest), its address 1:100/N, its binkd port.
struct LeagueBoard {
  int n = 0;
  std::string root;
  int port = 0;
  std::string publicKey;  // from --league init
  pid_t binkd = -1;

  std::string door() const { return root + "/door"; }
  std::string address() const { return "1:100/" + std::to_string(n); }
  std::string conf() const { return root + "/binkd.conf"; }
};

// binkd.conf for a board, as the guide shows it: the board's address and
// port, its logs, and one node line per other board with that board's
// outbound file box (the door's league/out/<zone.net.node.point>) and the
// door's inbound folder as where its files arrive.
std::string binkdConf(const LeagueBoard& board,
                      const std::vector<LeagueBoard>& all) {
  std::string text =
      "domain fidonet " + board.root + "/bso 1\n" + "address " +
      board.address() + "@fidonet\n" + "sysname \"Board " +
      std::to_string(board.n) + "\"\n" +
      "sysop \"Sysop\"\nlocation \"Loopback\"\n" +
      "nodeinfo 115200,TCP,BINKP\n" + "listen 127.0.0.1\n" + "iport " +
      std::to_string(board.port) + "\n" + "log " + board.root +
      "/binkd.log\nloglevel 4\n" + "pid-file " + board.root + "/binkd.pid\n" +
      "inbound " + board.door() + "/league/in\n" + "inbound-nonsecure " +
      board.root + "/insecure\n" + "temp-inbound " + board.root + "/partial\n";
  for (const LeagueBoard& other : all) {
    if (other.n == board.n)
      continue;
    int low = std::min(board.n, other.n), high = std::max(board.n, other.n);
    text += "node " + other.address() +
            "@fidonet 127.0.0.1:" + std::to_string(other.port) + " link" +
            std::to_string(low) + std::to_string(high) + " i " + board.door() +
            "/league/out/1.100." + std::to_string(other.n) + ".0 " +
            board.door() + "/league/in\n";
  }
  return text;
}

std::string leagueCfg(const LeagueBoard& board,
                      const std::vector<LeagueBoard>& all) {
  std::string text = "league = Loopback League\nboard = BOARD " +
                     std::to_string(board.n) +
                     "\naddress = " + board.address() +
                     "\noutbound = league/out\ninbound = league/in\n";
  for (const LeagueBoard& member : all)
    text += "member = " + member.address() + " " + member.publicKey + "\n";
  return text;
}

// A visit on the board: the caller plays a game on `level` and quits.
// The money the game ended with, 0 on a failure.
long long visit(const LeagueBoard& board, const std::string& caller,
                int level) {
  DoorSetup setup;
  setup.folder = board.door();
  setup.caller.name = caller;
  DoorRun run(setup);
  if (!run.started() || !waitForTitleMenu(run)) {
    ADD_FAILURE() << caller << ": no title menu\n" << run.caller.dump();
    return 0;
  }
  std::string why;
  std::optional<long long> money = playForMoney(run, level, &why);
  if (!money) {
    ADD_FAILURE() << caller << ": " << why;
    return 0;
  }
  // Out of the game, out of the door through the viewer.
  if (pressKey(run, "Q") != Answer::kDrawn ||
      pressKey(run, "Q") != Answer::kDrawn)
    ADD_FAILURE() << caller << ": the door did not let go\n"
                  << run.caller.dump();
  run.sendCaller("\r");
  EXPECT_EQ(run.waitForExit(8000), 0) << caller;
  return *money;
}

std::string door(const LeagueBoard& board, const std::vector<std::string>& args,
                 int* status) {
  std::vector<std::string> argv = {PELKORN_BINARY};
  argv.insert(argv.end(), args.begin(), args.end());
  std::string output;
  *status = runProgram(argv, board.door(), &output);
  return output;
}

void sync(const LeagueBoard& board) {
  int status = -1;
  std::string output = door(board, {"--league", "sync"}, &status);
  EXPECT_EQ(status, 0) << board.address() << ": " << output;
}

std::string leagueJson(const LeagueBoard& board) {
  int status = -1;
  std::string output =
      door(board, {"--scores", "league", "all", "--format", "json"}, &status);
  EXPECT_EQ(status, 0) << output;
  return output;
}

// One poll round: each board's binkd calls the other two and quits once
// the files both ways are through.
void pollRound(const std::vector<LeagueBoard>& boards) {
  for (const LeagueBoard& board : boards) {
    std::vector<std::string> argv = {kBinkd, "-p"};
    for (const LeagueBoard& other : boards) {
      if (other.n != board.n) {
        argv.push_back("-P");
        argv.push_back(other.address() + "@fidonet");
      }
    }
    argv.push_back(board.conf());
    std::string output;
    EXPECT_EQ(runProgram(argv, board.root, &output, 120), 0)
        << board.address() << ": " << output;
  }
}

// The callers of the league table's JSON, as "level name board money".
std::vector<std::string> rowsOf(const std::string& json) {
  std::vector<std::string> rows;
  nlohmann::json root = nlohmann::json::parse(json, nullptr, false);
  if (root.is_discarded() || !root.contains("levels")) {
    ADD_FAILURE() << "no league table: " << json;
    return rows;
  }
  for (const auto& level : root["levels"]) {
    for (const auto& row : level["scores"]) {
      rows.push_back(std::to_string(level["level"].get<int>()) + " " +
                     row["name"].get<std::string>() + " " +
                     row["board"].get<std::string>() + " " +
                     std::to_string(row["money"].get<long long>()));
    }
  }
  return rows;
}

class LeagueE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!leagueBuiltIn())
      GTEST_SKIP() << "the door was built without league support";
    if (access(kBinkd, X_OK) != 0) {
      GTEST_SKIP() << "binkd is not installed (tools/packages.sh test "
                      "installs Debian's binkd)";
    }
    char pattern[] = "/tmp/pelkorn-league-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    base_ = pattern;
    for (int n = 1; n <= 3; ++n) {
      LeagueBoard board;
      board.n = n;
      board.root = base_ + "/board" + std::to_string(n);
      board.port = freePort();
      ASSERT_GT(board.port, 0);
      for (const char* folder : {"door", "bso", "insecure", "partial"})
        fs::create_directories(board.root + "/" + folder);
      boards_.push_back(board);
    }
  }

  void TearDown() override {
    for (LeagueBoard& board : boards_) {
      if (board.binkd > 0) {
        kill(board.binkd, SIGTERM);
        int status = 0;
        waitpid(board.binkd, &status, 0);
      }
    }
    if (!base_.empty()) {
      std::error_code ignored;
      fs::remove_all(base_, ignored);
    }
  }

  // binkd as each board's server, in the foreground, its output in a log.
  void startServers() {
    for (LeagueBoard& board : boards_) {
      pid_t child = fork();
      if (child == 0) {
        int log = open((board.root + "/server.out").c_str(),
                       O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(log, 1);
        dup2(log, 2);
        execl(kBinkd, kBinkd, "-s", board.conf().c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
      }
      board.binkd = child;
    }
    for (const LeagueBoard& board : boards_)
      ASSERT_TRUE(listening(board.port, 10000)) << board.address();
  }

  std::string base_;
  std::vector<LeagueBoard> boards_;
};

TEST_F(LeagueE2e, ThreeBoardsAndTheirMailersShareOneTable) {
  // Set-up as the guide has it: --league init on each board, the league
  // file filled in with the roster, binkd.conf.
  for (LeagueBoard& board : boards_) {
    int status = -1;
    std::string output = door(board, {"--league", "init"}, &status);
    ASSERT_EQ(status, 0) << output;
    size_t line = output.find("member = YOUR-ADDRESS ");
    ASSERT_NE(line, std::string::npos) << output;
    board.publicKey = output.substr(line + 22, 64);
    EXPECT_EQ(fs::status(board.door() + "/LEAGUE.KEY").permissions(),
              fs::perms::owner_read | fs::perms::owner_write);
  }
  for (const LeagueBoard& board : boards_) {
    ASSERT_TRUE(
        writeFile(board.door() + "/LEAGUE.CFG", leagueCfg(board, boards_)));
    ASSERT_TRUE(writeFile(board.conf(), binkdConf(board, boards_)));
  }

  // A visit on each board, a sync, one poll round, a sync.
  std::vector<std::string> expected;
  for (const LeagueBoard& board : boards_) {
    std::string caller = "DRILLER " + std::to_string(board.n);
    long long money = visit(board, caller, board.n);
    ASSERT_GT(money, 0);
    expected.push_back(std::to_string(board.n) + " " + caller + " BOARD " +
                       std::to_string(board.n) + " " + std::to_string(money));
    sync(board);
  }
  // The first sync has made every member's file box, which binkd needs.
  startServers();
  pollRound(boards_);
  for (const LeagueBoard& board : boards_)
    sync(board);
  std::string table = leagueJson(boards_[0]);
  EXPECT_EQ(rowsOf(table), expected) << table;
  for (const LeagueBoard& board : boards_)
    EXPECT_EQ(leagueJson(board), table) << board.address();

  // Board 3's next packets are lost on the way: the others keep its old
  // snapshot until its next one, which carries the whole week.
  const LeagueBoard& third = boards_[2];
  long long lost = visit(third, "LOST ROUND", 4);
  ASSERT_GT(lost, 0);
  sync(third);
  for (const auto& box : fs::directory_iterator(third.door() + "/league/out")) {
    for (const auto& packet : fs::directory_iterator(box.path()))
      fs::remove(packet.path());
  }
  pollRound(boards_);
  for (const LeagueBoard& board : boards_)
    sync(board);
  EXPECT_EQ(leagueJson(boards_[0]), table);
  EXPECT_NE(leagueJson(third), table);

  long long next = visit(third, "NEXT ROUND", 5);
  ASSERT_GT(next, 0);
  sync(third);
  pollRound(boards_);
  for (const LeagueBoard& board : boards_)
    sync(board);
  table = leagueJson(boards_[0]);
  std::vector<std::string> rows = rowsOf(table);
  for (const std::string& row :
       {"4 LOST ROUND BOARD 3 " + std::to_string(lost),
        "5 NEXT ROUND BOARD 3 " + std::to_string(next)}) {
    EXPECT_NE(std::find(rows.begin(), rows.end(), row), rows.end())
        << row << "\n"
        << table;
  }
  for (const LeagueBoard& board : boards_)
    EXPECT_EQ(leagueJson(board), table) << board.address();
}

}  // namespace
