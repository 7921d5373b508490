// The Debian package on a new machine: installed into a fresh Debian made
// with debootstrap (as a new sysop's machine would be), the door folder
// made with --init, and a visit played there by the installed door as the
// BBS's user, who is in group games and not root.
//
// Needs root (debootstrap, chroot), the package (PELKORN_DEB names it;
// `make deb-test` builds it and sets it) and a Debian mirror
// (PELKORN_DEBIAN_MIRROR, default deb.debian.org); skipped, saying which
// is missing, without them.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/e2e_support.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kDebootstrapSeconds = 900;
constexpr int kCommandSeconds = 120;

// A user of the installed system, by the numbers its files give.
struct Account {
  uid_t uid = 0;
  gid_t gid = 0;
  std::vector<gid_t> groups;
};

// Where a command runs: inside `root` when it is not empty, in `folder`
// there, as `account` when given.
struct Where {
  std::string root;
  std::string folder = "/";
  const Account* account = nullptr;
};

struct Result {
  int status = -1;  // the exit status; -1 when it did not end by itself
  std::string output;
};

// Runs argv[0] (a path, no shell) with standard output and error captured
// and standard input at end of file, killing it after `seconds`.
Result runCommand(const std::vector<std::string>& argv, const Where& where,
                  int seconds = kCommandSeconds) {
  Result result;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0)
    return result;
  std::vector<std::string> args = argv;
  std::vector<char*> argp;
  for (std::string& arg : args)
    argp.push_back(arg.data());
  argp.push_back(nullptr);
  pid_t child = fork();
  if (child == 0) {
    int null = open("/dev/null", O_RDONLY);
    if (null < 0 || dup2(null, 0) < 0 || dup2(fds[1], 1) < 0 ||
        dup2(fds[1], 2) < 0 ||
        (!where.root.empty() && chroot(where.root.c_str()) != 0) ||
        chdir(where.folder.c_str()) != 0) {
      _exit(126);
    }
    if (where.account != nullptr &&
        (setgroups(where.account->groups.size(),
                   where.account->groups.data()) != 0 ||
         setgid(where.account->gid) != 0 || setuid(where.account->uid) != 0)) {
      _exit(126);
    }
    execv(argp[0], argp.data());
    const char* why = strerror(errno);
    (void)!write(2, why, strlen(why));
    _exit(127);
  }
  close(fds[1]);
  if (child < 0) {
    close(fds[0]);
    return result;
  }
  Clock::time_point deadline = Clock::now() + std::chrono::seconds(seconds);
  bool killed = false;
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - Clock::now());
    if (left.count() <= 0) {
      kill(child, SIGKILL);
      killed = true;
      break;
    }
    pollfd p{fds[0], POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0)
      continue;
    char buffer[4096];
    ssize_t n = read(fds[0], buffer, sizeof buffer);
    if (n <= 0)
      break;
    result.output.append(buffer, static_cast<size_t>(n));
  }
  close(fds[0]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (!killed && WIFEXITED(status))
    result.status = WEXITSTATUS(status);
  return result;
}

std::string fileText(const std::string& path) {
  return fileBytes(path).value_or("");
}

// The field after `name:` in a colon-separated line of an /etc file.
std::vector<std::string> etcEntry(const std::string& path,
                                  const std::string& name) {
  std::istringstream lines(fileText(path));
  std::string line;
  while (std::getline(lines, line)) {
    std::vector<std::string> fields;
    std::istringstream parts(line);
    std::string field;
    while (std::getline(parts, field, ':'))
      fields.push_back(field);
    if (!fields.empty() && fields[0] == name)
      return fields;
  }
  return {};
}

// The host's Debian release, for the root to be the same one.
std::string hostSuite() {
  std::istringstream lines(fileText("/etc/os-release"));
  std::string line;
  while (std::getline(lines, line)) {
    if (line.starts_with("VERSION_CODENAME=") && line.size() > 17)
      return line.substr(17);
  }
  return "bookworm";
}

// A folder for the Debian root, removed with everything in it at the end,
// unless something is still mounted inside (then it is left, and said).
struct RootFolder {
  RootFolder() {
    // The root's "/" is open to every user, as a machine's is.
    char pattern[] = "/var/tmp/pelkorn-debian-XXXXXX";
    if (mkdtemp(pattern) != nullptr && chmod(pattern, 0755) == 0)
      path = pattern;
  }
  ~RootFolder() {
    if (path.empty())
      return;
    std::istringstream mounts(fileText("/proc/self/mounts"));
    std::string device, point, rest;
    while (mounts >> device >> point && std::getline(mounts, rest)) {
      if (point.starts_with(path + "/"))
        umount2(point.c_str(), MNT_DETACH);
    }
    std::istringstream again(fileText("/proc/self/mounts"));
    while (again >> device >> point && std::getline(again, rest)) {
      if (point.starts_with(path + "/")) {
        ADD_FAILURE() << point << " is still mounted; " << path << " is left";
        return;
      }
    }
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  RootFolder(const RootFolder&) = delete;
  RootFolder& operator=(const RootFolder&) = delete;
  std::string path;
};

bool writeText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  return static_cast<bool>(out);
}

TEST(InstalledPackage, ANewMachinePlaysAVisitAsTheBbsUser) {
  const char* deb = std::getenv("PELKORN_DEB");
  if (deb == nullptr || *deb == '\0')
    GTEST_SKIP() << "PELKORN_DEB names no package: `make deb-test` builds "
                    "one and runs this test";
  if (geteuid() != 0)
    GTEST_SKIP() << "needs root for debootstrap and chroot (run `make "
                    "deb-test` as root)";
  if (access("/usr/sbin/debootstrap", X_OK) != 0)
    GTEST_SKIP() << "debootstrap is not installed (tools/packages.sh deb "
                    "installs it)";
  ASSERT_TRUE(std::filesystem::is_regular_file(deb)) << deb;

  RootFolder root;
  ASSERT_FALSE(root.path.empty()) << std::strerror(errno);
  const char* mirrorSetting = std::getenv("PELKORN_DEBIAN_MIRROR");
  std::string mirror = mirrorSetting != nullptr && *mirrorSetting != '\0'
                           ? mirrorSetting
                           : "http://deb.debian.org/debian";

  // A minimal Debian, as debootstrap makes one for a new machine.
  Clock::time_point start = Clock::now();
  Result made = runCommand({"/usr/sbin/debootstrap", "--variant=minbase",
                            hostSuite(), root.path, mirror},
                           {}, kDebootstrapSeconds);
  if (made.status != 0 &&
      (made.output.find("Failed getting release file") != std::string::npos ||
       made.output.find("Couldn't download") != std::string::npos)) {
    GTEST_SKIP() << "the Debian mirror " << mirror << " cannot be reached:\n"
                 << made.output.substr(
                        made.output.size() -
                        std::min<size_t>(made.output.size(), 2000));
  }
  ASSERT_EQ(made.status, 0) << made.output;
  std::cout << "debootstrap took "
            << std::chrono::duration_cast<std::chrono::seconds>(Clock::now() -
                                                                start)
                   .count()
            << " s\n";
  Where asRoot{root.path};

  // The package installs with what a minimal Debian has.
  ASSERT_TRUE(std::filesystem::copy_file(deb, root.path + "/tmp/pelkorn.deb"));
  Result installed =
      runCommand({"/usr/bin/dpkg", "-i", "/tmp/pelkorn.deb"}, asRoot);
  ASSERT_EQ(installed.status, 0) << installed.output;

  // Debian's places for a game, and nothing setuid or setgid.
  std::vector<std::string> games = etcEntry(root.path + "/etc/group", "games");
  ASSERT_GE(games.size(), 3u);
  gid_t gamesGid = static_cast<gid_t>(std::stoul(games[2]));
  Result listed = runCommand({"/usr/bin/dpkg", "-L", "pelkorn"}, asRoot);
  ASSERT_EQ(listed.status, 0) << listed.output;
  for (const char* path :
       {"/usr/games/pelkorn", "/usr/share/man/man6/pelkorn.6.gz",
        "/usr/share/doc/pelkorn/README.md.gz",
        "/usr/share/doc/pelkorn/PELKORN.CFG",
        "/usr/share/pelkorn/install-xtrn.ini", "/var/games/pelkorn"}) {
    EXPECT_NE(listed.output.find(std::string(path) + "\n"), std::string::npos)
        << path << " is not in the package:\n"
        << listed.output;
  }
  std::istringstream paths(listed.output);
  std::string path;
  while (std::getline(paths, path)) {
    struct stat st {};
    if (lstat((root.path + path).c_str(), &st) == 0) {
      EXPECT_EQ(st.st_mode & (S_ISUID | S_ISGID), 0u) << path;
    }
  }
  struct stat door {};
  ASSERT_EQ(stat((root.path + "/usr/games/pelkorn").c_str(), &door), 0);
  EXPECT_EQ(door.st_mode & 07777, 0755u);
  struct stat folder {};
  ASSERT_EQ(stat((root.path + "/var/games/pelkorn").c_str(), &folder), 0);
  EXPECT_EQ(folder.st_mode & 07777, 0775u);
  EXPECT_EQ(folder.st_uid, 0u);
  EXPECT_EQ(folder.st_gid, gamesGid);
  EXPECT_NE(
      fileText(root.path + "/usr/share/pelkorn/install-xtrn.ini")
          .find("cmd = /usr/games/pelkorn -d %nDOOR32.SYS -n %# -l fd:%H\n"),
      std::string::npos);

  // The BBS's user, in group games as the guide says.
  Result added = runCommand(
      {"/usr/sbin/useradd", "--create-home", "--groups", "games", "bbs"},
      asRoot);
  ASSERT_EQ(added.status, 0) << added.output;
  std::vector<std::string> bbs = etcEntry(root.path + "/etc/passwd", "bbs");
  ASSERT_GE(bbs.size(), 4u);
  Account account;
  account.uid = static_cast<uid_t>(std::stoul(bbs[2]));
  account.gid = static_cast<gid_t>(std::stoul(bbs[3]));
  account.groups = {account.gid, gamesGid};
  Where asBbs{root.path, "/var/games/pelkorn", &account};

  // The door folder's configuration, without an editor, and never twice.
  std::vector<std::string> init = {"/usr/games/pelkorn",
                                   "--init",
                                   "/var/games/pelkorn",
                                   "--bbs-name",
                                   "THE OIL WELL",
                                   "--sysop-first",
                                   "Sam",
                                   "--sysop-last",
                                   "Sysop"};
  Result first = runCommand(init, asBbs);
  ASSERT_EQ(first.status, 0) << first.output;
  EXPECT_NE(first.output.find("Made /var/games/pelkorn/PELKORN.CFG"),
            std::string::npos)
      << first.output;
  const std::string config = root.path + "/var/games/pelkorn/PELKORN.CFG";
  EXPECT_EQ(fileText(config),
            "DOOR.SYS\nTHE OIL WELL\nSam\nSysop\n0\n0\n0\n0\nno\n");
  init[4] = "OTHER BBS";
  Result second = runCommand(init, asBbs);
  EXPECT_EQ(second.status, 1) << second.output;
  EXPECT_NE(second.output.find("is there already"), std::string::npos)
      << second.output;
  EXPECT_EQ(fileText(config),
            "DOOR.SYS\nTHE OIL WELL\nSam\nSysop\n0\n0\n0\n0\nno\n");

  // A caller on node 1, started as the guide's recipe for a standard-I/O
  // BBS does: in the door folder, the node's drop file with -d.
  Caller caller;
  caller.name = "ADA DRILLER";
  std::string nodeFolder = root.path + "/home/bbs/node1";
  ASSERT_TRUE(std::filesystem::create_directories(nodeFolder));
  std::string doorSys;
  for (const std::string& line : doorSysLines(caller))
    doorSys += line + "\r\n";
  ASSERT_TRUE(writeText(nodeFolder + "/DOOR.SYS", doorSys));

  DoorSetup setup;
  setup.root = root.path;
  setup.folder = root.path + "/var/games/pelkorn";
  setup.program = "/usr/games/pelkorn";
  setup.uid = account.uid;
  setup.gid = account.gid;
  setup.groups = account.groups;
  setup.keepFiles = {"DOOR.SYS", "PELKORN.CFG"};
  setup.line = DoorSetup::Line::kStdio;
  setup.args = {"-c", "PELKORN.CFG", "-d", "/home/bbs/node1",
                "-n", "1",           "-l", "stdio"};
  {
    DoorRun run(setup);
    ASSERT_TRUE(run.started());
    ASSERT_TRUE(waitForTitleMenu(run, 20000)) << run.caller.dump();
    EXPECT_TRUE(run.caller.contains("Your Sysop is Sam Sysop"))
        << run.caller.dump();
    std::string why;
    std::optional<long long> money = playForMoney(run, 1, &why);
    ASSERT_TRUE(money) << why << "\n" << run.caller.dump();
    EXPECT_EQ(pressKey(run, "Q"), Answer::kDrawn);  // the game ends
    EXPECT_EQ(pressKey(run, "Q"), Answer::kDrawn);  // the visit ends
    run.sendCaller("\r");                           // out of the viewer
    EXPECT_TRUE(run.waitForCaller("Returning to  THE OIL WELL", 8000))
        << run.caller.dump();
    EXPECT_EQ(run.waitForExit(8000), 0);
  }

  // The visit's files are the BBS user's, in the door folder.
  for (const char* name : {"PELKORN.DAT", "TODAY.DAT"}) {
    struct stat st {};
    ASSERT_EQ(stat((root.path + "/var/games/pelkorn/" + name).c_str(), &st), 0)
        << name;
    EXPECT_EQ(st.st_uid, account.uid) << name;
  }
  Result scores = runCommand(
      {"/usr/games/pelkorn", "--scores", "1", "--format", "ascii"}, asBbs);
  EXPECT_EQ(scores.status, 0) << scores.output;
  EXPECT_NE(scores.output.find("ADA DRILLER"), std::string::npos)
      << scores.output;
}

}  // namespace
