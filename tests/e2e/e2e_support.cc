// The end-to-end harness: pseudo-terminals, the door's folder and files,
// fork and exec of the binary, and libvterm screens fed from the masters.
#include "tests/e2e/e2e_support.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>
#include <utility>

#include "codecs/cp437.h"

// Runs the door's binary as a caller and a sysop would and reads back what it shows. A run
// prepares the folder, opens the line and the console, forks the door, and from then on moves
// bytes only while a test waits or pumps: they go from the master ends into raw logs and emulated
// screens, and the terminal's answers go back on the line. The waits build on that pumping and
// also notice the door's end. The playing helpers press a key, wait until the door is back in its
// input poll, and decide from the logs whether anything was drawn. The rest turns screen cells and
// score records into values that tests can compare.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Clamped at 0 because poll() takes a negative timeout as "wait for ever". The rest is cut to
// whole milliseconds, so with 0.4 ms to go the time already counts as up.
int msLeft(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      deadline - Clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// Leaves -1 behind, so a second call does nothing instead of closing a descriptor number that has
// since been given to something else.
void closeFd(int& fd) {
  if (fd >= 0)
    close(fd);
  fd = -1;
}

bool writeLines(const std::string& path,
                const std::vector<std::string>& lines) {
  std::ofstream out(path, std::ios::binary);
  for (const std::string& line : lines)
    out << line << "\r\n";  // DOS lines
  return static_cast<bool>(out);
}

// A write may take only part of the bytes, so it goes on with the rest. A failure is recorded
// against the test and ends the sending, but nothing is thrown: the caller carries on.
void writeAllTo(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0) {
      ADD_FAILURE() << "write to the door: " << std::strerror(errno);
      return;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

// A connected pair of TCP sockets on the loopback interface, as
// socketpair gives two ends; false with errno on failure.
bool loopbackPair(int ends[2]) {
  int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener < 0)
    return false;
  // The port stays 0, so bind() picks a free one and getsockname() writes it back into the same
  // address, which connect() then uses.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  auto* generic = reinterpret_cast<sockaddr*>(&address);
  bool ok = bind(listener, generic, sizeof address) == 0 &&
            listen(listener, 1) == 0 &&
            getsockname(listener, generic, &length) == 0;
  ends[0] = ok ? socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0) : -1;
  // One thread can make both ends, since the kernel completes a connection to a listening socket
  // before anyone accepts it.
  ok = ok && ends[0] >= 0 && connect(ends[0], generic, sizeof address) == 0;
  ends[1] = ok ? accept4(listener, nullptr, nullptr, SOCK_CLOEXEC) : -1;
  ok = ok && ends[1] >= 0;
  // close() may overwrite errno, and the caller reports the reason of the earlier failure from it.
  int saved = errno;
  close(listener);
  if (!ok) {
    closeFd(ends[0]);
    closeFd(ends[1]);
  }
  errno = saved;
  return ok;
}

// A field of /proc/<pid>/status in kB ("VmRSS:"); -1 when missing.
long statusKb(pid_t pid, std::string_view field) {
  // A line reads like "VmRSS:     5120 kB": atol skips the blanks after the field's name and stops
  // at the unit, giving 5120.
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string text; std::getline(in, text);) {
    if (text.starts_with(field))
      return std::atol(text.c_str() + field.size());
  }
  return -1;
}

}  // namespace

// ---- EmulatedScreen ------------------------------------------------------

EmulatedScreen::EmulatedScreen(Input input, int rows)
    : input_(input), rows_(rows), vterm_(vterm_new(rows, kColumns)) {
  // The emulator is set to UTF-8 for either kind of input; feed() translates code page 437 before
  // it gets here.
  vterm_set_utf8(vterm_, 1);
  screen_ = vterm_obtain_screen(vterm_);
  vterm_screen_reset(screen_, 1);
}

EmulatedScreen::~EmulatedScreen() {
  vterm_free(vterm_);
}

// Output may be cut anywhere between two calls. Code page 437 has one byte to a character, so no
// cut can split one, and the emulator itself keeps an unfinished UTF-8 character or escape
// sequence until the next call.
void EmulatedScreen::feed(std::string_view bytes) {
  std::string utf8 =
      input_ == Input::kCp437 ? cp437ToUtf8(bytes) : std::string(bytes);
  vterm_input_write(vterm_, utf8.data(), utf8.size());
}

// Rows and columns count from 1 as in the door's escape sequences, while libvterm counts from 0. A
// position off the screen gives a zeroed cell, which cell() reads as a blank, so scans may run
// past an edge.
VTermScreenCell EmulatedScreen::rawCell(int row, int column) const {
  VTermScreenCell cell{};
  VTermPos pos{row - 1, column - 1};
  if (row >= 1 && row <= rows_ && column >= 1 && column <= kColumns) {
    vterm_screen_get_cell(screen_, pos, &cell);
  }
  return cell;
}

// A cell never written holds 0 and is read as a blank, so the two cannot be told apart here;
// rawCell() still shows the difference.
char32_t EmulatedScreen::cell(int row, int column) const {
  uint32_t c = rawCell(row, column).chars[0];
  return c == 0 ? U' ' : static_cast<char32_t>(c);
}

// Searches the table backwards, from byte 1 up: the lowest byte with that glyph wins, 0 is never
// returned, and -1 means the glyph is not in the code page.
int EmulatedScreen::cp437At(int row, int column) const {
  char32_t c = cell(row, column);
  for (int byte = 1; byte < 256; ++byte) {
    if (cp437CodePoint(static_cast<uint8_t>(byte)) == c)
      return byte;
  }
  return -1;
}

// `length` counts columns and stops at the right edge. The result is UTF-8, where a box-drawing
// character takes three bytes, so an offset into it is a column only while the text before it is
// ASCII.
std::string EmulatedScreen::text(int row, int column, int length) const {
  std::string out;
  for (int c = column; c < column + length && c <= kColumns; ++c) {
    appendUtf8(cell(row, c), &out);
  }
  return out;
}

std::string EmulatedScreen::row(int r) const {
  std::string out = text(r, 1, kColumns);
  // On a blank row the search gives npos, and npos + 1 wraps to 0, so the whole text is erased and
  // the row comes back empty.
  out.erase(out.find_last_not_of(' ') + 1);
  return out;
}

// Each row is searched by itself, so a text that wraps onto the next row is not found. Trailing
// blanks are kept for the search, which lets a prompt that ends in a blank match.
bool EmulatedScreen::contains(std::string_view utf8) const {
  for (int r = 1; r <= rows_; ++r) {
    if (text(r, 1, kColumns).find(utf8) != std::string::npos)
      return true;
  }
  return false;
}

std::string EmulatedScreen::dump() const {
  std::string out;
  for (int r = 1; r <= rows_; ++r) {
    std::string line = row(r);
    if (line.empty())
      continue;
    out += (r < 10 ? " " : "") + std::to_string(r) + "|" + line + "\n";
  }
  return out.empty() ? "(blank screen)\n" : out;
}

// Reading empties the emulator's output buffer, so an answer is handed out once.
std::string EmulatedScreen::takeAnswers() {
  std::string answers;
  char buffer[256];
  for (;;) {
    size_t n = vterm_output_read(vterm_, buffer, sizeof buffer);
    if (n == 0)
      return answers;
    answers.append(buffer, n);
  }
}

std::pair<int, int> EmulatedScreen::cursor() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &pos);
  return {pos.row + 1, pos.col + 1};
}

// ---- Files ---------------------------------------------------------------

std::vector<std::string> doorSysLines(const Caller& caller) {
  // The seconds are worked out from the minutes, so the two lines agree: "45" gives 2700, and a
  // text that is no number gives 0.
  return {
      caller.port,    // 1: the port, COM0: for a local call
      caller.speed,   // 2: the caller's connect speed
      "8",            // 3: data bits
      "1",            // 4: node
      caller.speed,   // 5: the port speed the door opens the line with
      "Y",            // 6: screen display
      "N",            // 7: printer
      "Y",            // 8: page bell
      "Y",            // 9: caller alarm
      caller.name,    // 10: the caller's full name
      "Springfield",  // 11: calling from
      "555-0100",     // 12: home phone
      "555-0199",     // 13: work phone
      "SECRET",       // 14: password
      "100",          // 15: security level
      "7",            // 16: times on
      "01-01-2026",   // 17: last call
      std::to_string(std::atoi(caller.minutes.c_str()) * 60),  // 18: seconds
      caller.minutes,  // 19: minutes left
      caller.mark,     // 20: graphics mark
      "24",            // 21: screen length
      "Y",             // 22: expert mode
      "1,2,3",         // 23: conferences
      "1",             // 24: conference exited to
  };
}

std::vector<std::string> configLines(const std::string& doorSysPath) {
  return {doorSysPath, "PELKORN BBS", "Sam", "Sysop", "0", "0", "0", "0", "no"};
}

// Compares the flags and control characters one by one; a memcmp of the whole structure would also
// compare its padding. Line speeds are not compared.
bool sameTermios(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag &&
         a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// ---- DoorRun -------------------------------------------------------------

DoorRun::DoorRun(const DoorSetup& setup)
    : caller(setup.callerInput),
      console(setup.consoleInput),
      terminalTypeReply_(setup.terminalTypeReply),
      terminalType_(setup.terminalType),
      answersCursorRequests_(setup.answersCursorRequests),
      readConsole_(setup.readConsole) {
  // A folder handed in by the test belongs to the test and outlives this run, so a second run can
  // start on the files of the first; one made here is removed by the destructor.
  if (!setup.folder.empty()) {
    folder_ = setup.folder;
    ownsFolder_ = false;
  } else {
    // mkdtemp() writes the name it chose over the X's, so this has to be a writable array.
    char pattern[] = "/tmp/pelkorn-e2e-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
      ADD_FAILURE() << "mkdtemp: " << std::strerror(errno);
      return;
    }
    folder_ = pattern;
  }
  std::string doorSysPath = folder_ + "/DOOR.SYS";
  std::vector<std::string> config = setup.config;
  if (config.empty())
    config = configLines(doorSysPath);
  // The test cannot know the folder's name beforehand, so its own configuration may say %DOORSYS%
  // (9 characters) where the path belongs. The first one on a line is replaced.
  for (std::string& line : config) {
    size_t at = line.find("%DOORSYS%");
    if (at != std::string::npos)
      line.replace(at, 9, doorSysPath);
  }
  // Files named in keepFiles are left as they are in the folder, not written anew.
  auto kept = [&](const std::string& name) {
    return std::find(setup.keepFiles.begin(), setup.keepFiles.end(), name) !=
           setup.keepFiles.end();
  };
  if ((!kept("DOOR.SYS") &&
       !writeLines(doorSysPath, setup.doorSys.empty()
                                    ? doorSysLines(setup.caller)
                                    : setup.doorSys)) ||
      (!kept("PELKORN.CFG") && !writeLines(folder_ + "/PELKORN.CFG", config))) {
    ADD_FAILURE() << "cannot write the door's files in " << folder_;
    return;
  }
  // Written after the two standard files, so an entry called DOOR.SYS or PELKORN.CFG replaces the
  // one just made.
  for (const auto& [name, bytes] : setup.files) {
    std::ofstream out(folder_ + "/" + name, std::ios::binary);
    out << bytes;
    if (!out) {
      ADD_FAILURE() << "cannot write " << name << " in " << folder_;
      return;
    }
  }

  // openpty cannot make its descriptors close-on-exec at once: while they
  // are not, a door forked for another run in another thread would inherit
  // this run's line, which then never hangs up. Runs are set up one at a
  // time, from the first descriptor to the fork.
  static std::mutex setUpMutex;
  // Held until after the fork; the early returns below give it up through its destructor.
  std::unique_lock<std::mutex> oneAtATime(setUpMutex);
  winsize size{};
  size.ws_row = EmulatedScreen::kRows;
  size.ws_col = EmulatedScreen::kColumns;
  char lineName[128] = {};
  using Line = DoorSetup::Line;
  bool socketLine =
      setup.line == Line::kSocket || setup.line == Line::kTelnetSocket;
  bool tcpLine = setup.line == Line::kTcp || setup.line == Line::kTelnetTcp;
  int listener = -1;
  std::string tcpAddress;
  if (tcpLine) {
    // The caller's end is the connection the door makes; it is accepted
    // once the door runs.
    listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener < 0 ||
        bind(listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        listen(listener, 1) != 0 ||
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) !=
            0) {
      ADD_FAILURE() << "listener: " << std::strerror(errno);
      closeFd(listener);
      return;
    }
    tcpAddress = "tcp:127.0.0.1:" + std::to_string(ntohs(address.sin_port));
  }
  if (tcpLine) {
    // No descriptor of the test's is the door's.
  } else if (socketLine) {
    // lineMaster_ is the caller's end, lineSlave_ the door's.
    int ends[2] = {-1, -1};
    // Either way the test ends up with two connected ends. The loopback pair is there for tests
    // that need real TCP behaviour, such as the reset in hangUp().
    bool made = setup.loopback ? loopbackPair(ends)
                               : socketpair(AF_UNIX, SOCK_STREAM, 0, ends) == 0;
    if (!made) {
      ADD_FAILURE() << "a socket for the line: " << std::strerror(errno);
      return;
    }
    lineMaster_ = ends[0];
    lineSlave_ = ends[1];
  } else if (openpty(&lineMaster_, &lineSlave_, lineName, nullptr, &size) !=
             0) {
    ADD_FAILURE() << "openpty: " << std::strerror(errno);
    return;
  }
  if (openpty(&consoleMaster_, &consoleSlave_, nullptr, nullptr, &size) != 0) {
    ADD_FAILURE() << "openpty: " << std::strerror(errno);
    return;
  }
  // The test keeps a slave of each open, so the masters never read EIO
  // and the door's last bytes stay readable after it ends.
  for (int fd : {lineMaster_, lineSlave_, consoleMaster_, consoleSlave_}) {
    // The child's dup2() copies come without this flag, so the door keeps just the ends meant for
    // it. On a TCP line both line ends are still -1 and the call has no effect on them.
    fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
  // Taken before the door can touch the console, so a test can check that its settings were given
  // back.
  tcgetattr(consoleSlave_, &consoleBefore_);

  // The environment and argv are built before fork: the child only calls
  // what is safe there.
  std::string lineSetting = lineName;
  // On a pseudo-terminal the setting is the slave's path, which the door opens by itself. A socket
  // has no path, so it is inherited under a fixed number and named by that number.
  std::string descriptor = std::to_string(DoorSetup::kLineDescriptor);
  if (setup.line == Line::kStdio)
    lineSetting = "stdio";
  if (setup.line == Line::kSocket)
    lineSetting = "fd:" + descriptor;
  if (setup.line == Line::kTelnetSocket) {
    lineSetting = "telnet:fd:" + descriptor;
    // Makes readFrom() take the telnet commands out of the stream before the caller's screen sees
    // it.
    telnetLine_ = true;
  }
  if (setup.line == Line::kTcp)
    lineSetting = tcpAddress;
  if (setup.line == Line::kTelnetTcp) {
    lineSetting = "telnet:" + tcpAddress;
    telnetLine_ = true;
  }
  std::vector<std::pair<std::string, std::string>> vars = {
      {"PELKORN_COM1", lineSetting}, {"PELKORN_CONSOLE", "cp437"}};
  for (const auto& v : setup.env)
    vars.push_back(v);
  std::vector<std::string> envText;
  // Takes over the test's own environment, apart from the names that are set for the door.
  for (char** e = environ; *e != nullptr; ++e) {
    std::string entry = *e;
    std::string name = entry.substr(0, entry.find('='));
    bool replaced = false;
    for (const auto& v : vars)
      replaced = replaced || v.first == name;
    if (!replaced)
      envText.push_back(entry);
  }
  // Entries are applied in order, so a later one of the same name wins and a test can override the
  // two defaults. An empty value removes the variable: {"PELKORN_CONSOLE", ""} first erases the
  // default and then adds nothing.
  for (const auto& v : vars) {
    std::erase_if(envText, [&](const std::string& entry) {
      return entry.compare(0, v.first.size() + 1, v.first + "=") == 0;
    });
    if (!v.second.empty())
      envText.push_back(v.first + "=" + v.second);
  }
  // These pointers lead into envText, as argv's lead into binary and args; none of those may
  // change between here and execve().
  std::vector<char*> envp;
  for (std::string& entry : envText)
    envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::string binary = setup.program.empty() ? PELKORN_BINARY : setup.program;
  std::string root = setup.root;
  std::string folderInside = folder_;
  if (!root.empty()) {
    // After chroot the folder's path starts at the new root: with root "/jail", "/jail/tmp/x"
    // becomes "/tmp/x". A folder outside the root could not be reached at all.
    if (!folder_.starts_with(root + "/")) {
      ADD_FAILURE() << folder_ << " is not inside " << root;
      return;
    }
    folderInside = folder_.substr(root.size());
  }
  uid_t uid = setup.uid;
  gid_t gid = setup.gid;
  std::vector<gid_t> groups = setup.groups;
  std::vector<std::string> args = setup.args;
  // The path is used after chroot and chdir, so it is looked up inside the new root, and a
  // relative one would start from the door's folder.
  std::vector<char*> argv = {binary.data()};
  for (std::string& arg : args)
    argv.push_back(arg.data());
  argv.push_back(nullptr);
  int consoleFd = consoleSlave_;
  int keyboardFd = consoleSlave_;
  int outputFd = consoleSlave_;  // standard output
  // On standard input and output the line takes the place of both keyboard and screen; standard
  // error stays on the console.
  if (setup.line == Line::kStdio)
    keyboardFd = outputFd = lineSlave_;
  int inheritedFd = socketLine ? lineSlave_ : -1;
  if (setup.keyboardClosed) {
    // Reading /dev/null gives end of file at once, as a closed keyboard does.
    keyboardFd = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (keyboardFd < 0) {
      ADD_FAILURE() << "/dev/null: " << std::strerror(errno);
      return;
    }
  }

  pid_ = fork();
  if (pid_ < 0) {
    ADD_FAILURE() << "fork: " << std::strerror(errno);
    return;
  }
  if (pid_ == 0) {
    // The door gets a session of its own, away from the test's terminal.
    setsid();
    // A signal mask and ignored signals survive exec. Without this the door would inherit whatever
    // the test runner has set, and a hang-up or a SIGTERM might not reach it.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int s : {SIGHUP, SIGTERM, SIGINT, SIGPIPE})
      signal(s, SIG_DFL);
    // chroot comes before chdir because folderInside is a path within the new root, and both come
    // before the change of user, since chroot needs privileges. A failed step ends the child with
    // 126; a failed exec gives 127.
    if (dup2(keyboardFd, 0) < 0 || dup2(outputFd, 1) < 0 ||
        dup2(consoleFd, 2) < 0 ||
        (!root.empty() && chroot(root.c_str()) != 0) ||
        chdir(folderInside.c_str()) != 0) {
      _exit(126);
    }
    // Groups first and the user last: once setuid() has given up root, the groups could no longer
    // be changed. A uid of -1 leaves the identity alone.
    if (uid != static_cast<uid_t>(-1) &&
        (setgroups(groups.size(), groups.data()) != 0 || setgid(gid) != 0 ||
         setuid(uid) != 0)) {
      _exit(126);
    }
    if (inheritedFd >= 0) {
      // dup2 onto itself would keep close-on-exec.
      int target = DoorSetup::kLineDescriptor;
      // When the descriptor already has the right number, clearing its flags is what lets it
      // survive exec.
      if (inheritedFd == target ? fcntl(target, F_SETFD, 0) != 0
                                : dup2(inheritedFd, target) < 0) {
        _exit(126);
      }
    }
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  // The child has its copies by now and the test's own ends are close-on-exec, so another run may
  // be set up.
  oneAtATime.unlock();
  if (setup.keyboardClosed)
    close(keyboardFd);
  if (tcpLine) {
    // The listener was ready before the fork, so the door may connect before this line is reached.
    // The wait watches only the listener: a door that ends without connecting costs the full 10
    // seconds.
    pollfd p{listener, POLLIN, 0};
    if (poll(&p, 1, 10000) == 1)
      lineMaster_ = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (lineMaster_ < 0)
      ADD_FAILURE() << "the door did not connect to " << tcpAddress;
    closeFd(listener);
  }
  // This descriptor becomes readable when the door ends, so a single poll can wait for output and
  // for the end together.
  pidFd_ = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
}

double DoorRun::cpuSeconds() const {
  std::ifstream in("/proc/" + std::to_string(pid_) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)),
                   std::istreambuf_iterator<char>());
  // The command name in parentheses may hold blanks; the fields after it
  // are counted from the closing parenthesis: utime is the 12th, stime the
  // 13th.
  size_t at = stat.rfind(')');
  if (at == std::string::npos)
    return 0;
  // Skips the parenthesis and the blank after it. The sum is in clock ticks: 12 ticks at 100 a
  // second are 0.12 s. Once the door has been reaped its stat file is gone, and the result is 0.
  std::istringstream fields(stat.substr(at + 2));
  std::string field;
  double ticks = 0;
  for (int i = 1; i <= 13 && fields >> field; ++i) {
    if (i >= 12)
      ticks += std::stod(field);
  }
  return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

DoorRun::~DoorRun() {
  // The storm's thread writes to the line that is closed below, so it has to be joined first.
  stopStorm();
  if (pid_ > 0 && !exitStatus_) {
    // Waiting after the kill leaves no zombie, and makes sure the door is no longer writing in the
    // folder when it is removed.
    kill(pid_, SIGKILL);
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
  }
  for (int* fd :
       {&pidFd_, &lineMaster_, &lineSlave_, &consoleMaster_, &consoleSlave_}) {
    closeFd(*fd);
  }
  if (!folder_.empty() && ownsFolder_) {
    // With an error code remove_all reports failures there instead of throwing, which a destructor
    // must not do.
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
}

void DoorRun::readFrom(int fd, EmulatedScreen& screen, std::string& log) {
  char buffer[4096];
  size_t want = sizeof buffer;
  if (fd == lineMaster_) {
    // Reads no further than callerReadLimit: with a limit of 10000 and 8000 bytes taken, at most
    // 2000 more. The inner minimum keeps the unsigned subtraction from wrapping when the limit was
    // set below what is already logged.
    want = std::min(
        want, callerReadLimit - std::min(callerReadLimit, callerBytes.size()));
    if (want == 0)
      return;
  }
  ssize_t n = read(fd, buffer, want);
  if (n == 0 && fd == lineMaster_ && lineSlave_ < 0) {
    // A connection the door made has ended: nothing more comes on it, and
    // a poll would find its end at once for ever.
    closeFd(lineMaster_);
    return;
  }
  if (n <= 0)
    return;
  std::string_view bytes(buffer, static_cast<size_t>(n));
  // The log keeps the raw bytes, telnet commands included, while the screen is fed only the data
  // among them.
  log.append(bytes);
  if (fd == lineMaster_ && telnetLine_) {
    screen.feed(callerView(bytes));
  } else {
    screen.feed(bytes);
  }
  if (fd != lineMaster_)
    return;
  // What the caller's end answers goes back on the line at once, as the
  // client and the terminal would send it.
  std::string answers = std::exchange(telnetReplies_, {});
  // Drained even for a terminal that is not to answer; otherwise old answers would stay in the
  // emulator's buffer.
  std::string fromTerminal = screen.takeAnswers();
  if (answersCursorRequests_)
    answers += fromTerminal;
  if (!answers.empty() && lineMaster_ >= 0)
    writeAllTo(lineMaster_, answers);
}

// Returns the data among the bytes and queues the client's replies in telnetReplies_. The step
// reached is a member, because a command may be split between two reads and must go on where it
// stopped.
std::string DoorRun::callerView(std::string_view bytes) {
  constexpr char kIac = '\xff';
  std::string data;
  for (char c : bytes) {
    switch (telnetStep_) {
    case TelnetStep::kData:
      if (c == kIac) {
        telnetStep_ = TelnetStep::kCommand;
      } else {
        data.push_back(c);
      }
      break;
    case TelnetStep::kCommand:
      // Most commands end here, after two bytes; the branches below set another step where more
      // follows. A doubled 0xff stands for one data byte 0xff.
      telnetStep_ = TelnetStep::kData;
      if (c == kIac) {
        data.push_back(c);
      } else if (c == '\xfa') {
        telnetStep_ = TelnetStep::kSub;
        // The comparison below needs the unsigned cast: where char is signed, 0xfb is negative and
        // would never be reached.
        telnetSub_.clear();
      } else if (static_cast<unsigned char>(c) >= 0xfb) {  // WILL ... DONT
        telnetStep_ = TelnetStep::kOption;
        telnetVerb_ = c;
      }
      break;
    case TelnetStep::kOption:
      telnetStep_ = TelnetStep::kData;
      // DO TERMINAL-TYPE: the client's answer, if it gives one.
      if (telnetVerb_ == '\xfd' && c == '\x18') {
        using Reply = DoorSetup::TerminalTypeReply;
        // 0xfc declines and 0xfb agrees; with any other setting the client stays silent. The name
        // itself goes out only when the door asks for it in a subnegotiation.
        if (terminalTypeReply_ == Reply::kRefuse)
          telnetReplies_ += "\xff\xfc\x18";
        if (terminalTypeReply_ == Reply::kName)
          telnetReplies_ += "\xff\xfb\x18";
      }
      break;
    case TelnetStep::kSub:
      if (c == kIac) {
        telnetStep_ = TelnetStep::kSubIac;
      } else {
        telnetSub_.push_back(c);
      }
      break;
    case TelnetStep::kSubIac:
      telnetStep_ = c == '\xf0' ? TelnetStep::kData : TelnetStep::kSub;
      // The door's request is the option byte 0x18 followed by 1; other subnegotiations are read
      // to their end and get no reply.
      if (telnetStep_ == TelnetStep::kData && telnetSub_ == "\x18\x01" &&
          terminalTypeReply_ == DoorSetup::TerminalTypeReply::kName) {
        // The length of 4 is needed because the fourth byte is zero, where a plain C string would
        // end. The reply is those bytes, the name and the closing pair.
        telnetReplies_ +=
            std::string("\xff\xfa\x18\x00", 4) + terminalType_ + "\xff\xf0";
      }
      break;
    }
  }
  return data;
}

// One poll and at most one read of each side. False means the time was up, a signal came or the
// door has ended; output read in that same round is still logged.
bool DoorRun::pumpOnce(int ms) {
  std::array<pollfd, 3> fds{};
  nfds_t n = 0;
  if (readConsole_)
    fds[n++] = {consoleMaster_, POLLIN, 0};
  // At the read limit the line is left out of the poll. The door's output then backs up in the
  // kernel, as with a caller who has stopped reading.
  if (lineMaster_ >= 0 && callerBytes.size() < callerReadLimit) {
    fds[n++] = {lineMaster_, POLLIN, 0};
  }
  // The door's end wakes the wait too, so waitForExit needs no sleeps.
  if (pidFd_ >= 0 && !exitStatus_)
    fds[n++] = {pidFd_, POLLIN, 0};
  int ready = poll(fds.data(), n, ms);
  if (ready <= 0)
    return false;  // time is up, or a signal
  bool ended = false;
  for (nfds_t i = 0; i < n; ++i) {
    if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
      continue;
    if (fds[i].fd == consoleMaster_) {
      readFrom(consoleMaster_, console, consoleBytes);
    } else if (fds[i].fd == lineMaster_) {
      readFrom(lineMaster_, caller, callerBytes);
    } else {
      ended = true;
    }
  }
  return !ended;
}

// Returns early when the door ends.
void DoorRun::pump(int ms) {
  Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(ms);
  while (msLeft(deadline) > 0 && pumpOnce(msLeft(deadline))) {
  }
}

// The condition is tested before the clock, so it gets a last look at whatever the final slice
// read, and a condition already true succeeds even with no time left.
bool DoorRun::waitUntil(const std::function<bool()>& condition, int ms) {
  Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(ms);
  while (!condition()) {
    int left = msLeft(deadline);
    if (left == 0)
      return false;
    // Once the door has ended, all it sent has been read: no use waiting.
    if (waitForExit(0))
      return condition();
    // In slices: a condition may change without output (the door's state).
    pumpOnce(std::min(left, 10));
  }
  return true;
}

// Looks at the screen as it stands, not at the log: a text that was cleared before the check is
// missed.
bool DoorRun::waitForCaller(std::string_view utf8, int ms) {
  return waitUntil([&] { return caller.contains(utf8); }, ms);
}

bool DoorRun::waitForConsole(std::string_view utf8, int ms) {
  return waitUntil([&] { return console.contains(utf8); }, ms);
}

namespace {

// The bytes sent to a terminal or socket end that its reader has not
// taken yet; 0 for a closed end.
int unreadBytes(int fd) {
  // Asked of the reading end, FIONREAD gives the bytes waiting there to be read.
  int count = 0;
  if (fd < 0 || ioctl(fd, FIONREAD, &count) != 0)
    return 0;
  return count;
}

// Whether the process is blocked in ppoll() on at least one descriptor it
// waits to read: /proc/<pid>/syscall gives the system call and its
// arguments, /proc/<pid>/mem the pollfd array they point at.
bool blockedInInputPoll(pid_t pid) {
  std::string base = "/proc/" + std::to_string(pid);
  std::ifstream in(base + "/syscall");
  std::string number;
  unsigned long long fdsAddress = 0, count = 0;
  // The file holds the call's number in decimal and its arguments in hex, or "running" when the
  // process is not blocked. Only ppoll is recognised: if the door waited in another call,
  // waitForAnswer() would run out of time. The upper limit of 8 is the size of the array below.
  if (!(in >> number) || number != std::to_string(SYS_ppoll) ||
      !(in >> std::hex >> fdsAddress >> count) || count == 0 || count > 8) {
    return false;
  }
  int mem = open((base + "/mem").c_str(), O_RDONLY | O_CLOEXEC);
  if (mem < 0)
    return false;
  std::array<pollfd, 8> fds{};
  // In the mem file an offset is an address in the door's memory.
  ssize_t n = pread(mem, fds.data(), count * sizeof(pollfd),
                    static_cast<off_t>(fdsAddress));
  close(mem);
  // The door may have moved on or ended since its system call was read; a short read counts as not
  // waiting.
  if (n != static_cast<ssize_t>(count * sizeof(pollfd)))
    return false;
  for (size_t i = 0; i < count; ++i) {
    // A poll for output alone means the door is stuck on a full line, not waiting for a key.
    if (fds[i].events & POLLIN)
      return true;
  }
  return false;
}

}  // namespace

// Just after a key is sent the door can still be blocked in its poll, so unread bytes are checked
// first: while there are any, it is not idle. On a TCP line the test holds no copy of the door's
// end, that count is 0, and the poll alone decides.
bool DoorRun::waitsForInput() const {
  if (pid_ <= 0 || exitStatus_)
    return false;
  // The door's ends of the line and the keyboard: the test keeps a slave
  // of each pseudo-terminal and the door's end of a socket pair.
  if (unreadBytes(lineSlave_) > 0 || unreadBytes(consoleSlave_) > 0)
    return false;
  return blockedInInputPoll(pid_);
}

// Only sends; what the door answers is read when the test next waits or pumps.
void DoorRun::sendCaller(std::string_view bytes) {
  if (lineMaster_ < 0) {
    ADD_FAILURE() << "the caller has hung up";
    return;
  }
  writeAllTo(lineMaster_, bytes);
}

void DoorRun::sendConsole(std::string_view bytes) {
  writeAllTo(consoleMaster_, bytes);
}

void DoorRun::hangUp(bool abort) {
  stopStorm();
  if (abort && lineMaster_ >= 0) {
    // With a linger time of 0, closing a TCP socket sends a reset at once instead of an orderly
    // end.
    linger reset{1, 0};
    setsockopt(lineMaster_, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
  }
  // Closing the master hangs up every open slave of the line, the door's
  // included; the test's own slave goes with it.
  closeFd(lineMaster_);
  closeFd(lineSlave_);
}

// Sends the prefix once and then the pattern over and over from a thread of its own, until
// stopStorm() or the door's end, while the test goes on reading.
void DoorRun::startStorm(std::string prefix, std::string pattern) {
  stopStorm();
  if (lineMaster_ < 0 || pattern.empty())
    return;
  stormStop_ = false;
  stormSent_ = 0;
  // Whole blocks of the pattern, so each write is a large one.
  std::string block = pattern;
  // Adds whole patterns until there are at least 65536 bytes: one of 3 bytes gives a block of
  // 65538, so going round from its end to its start never breaks the pattern.
  while (block.size() < 65536)
    block += pattern;
  int fd = lineMaster_;
  stormFlags_ = fcntl(fd, F_GETFL);
  // Without blocking, a full line cannot hold the thread in a write; it looks at stormStop_ again
  // after at most 20 ms of polling.
  fcntl(fd, F_SETFL, stormFlags_ | O_NONBLOCK);
  struct stat st {};
  // On a socket whose reader has gone, write() would raise SIGPIPE and end the test program.
  // send() can suppress that, but works on sockets only, so a pseudo-terminal needs write().
  bool socket = fstat(fd, &st) == 0 && S_ISSOCK(st.st_mode);
  storm_ = std::thread(
      [this, fd, socket, prefix = std::move(prefix), block = std::move(block)] {
        // The view points into the strings the lambda owns, which live as long as the thread.
        std::string_view left = prefix;
        bool inPrefix = !prefix.empty();
        size_t at = 0;
        while (!stormStop_) {
          if (left.empty()) {
            inPrefix = false;
            left = std::string_view(block).substr(at);
          }
          pollfd p{fd, POLLOUT, 0};
          if (poll(&p, 1, 20) <= 0)
            continue;
          ssize_t n = socket ? send(fd, left.data(), left.size(), MSG_NOSIGNAL)
                             : write(fd, left.data(), left.size());
          if (n < 0 && (errno == EAGAIN || errno == EINTR))
            continue;
          if (n <= 0)
            return;  // the door has gone
          stormSent_ += static_cast<size_t>(n);
          left.remove_prefix(static_cast<size_t>(n));
          // Remembers where in the block to go on once this view is used up; after a full block it
          // is back at 0. Bytes of the prefix do not count here, though stormSent_ includes them.
          if (!inPrefix)
            at = (at + static_cast<size_t>(n)) % block.size();
        }
      });
}

// May be called at any time: with no storm running it just returns the last total.
size_t DoorRun::stopStorm() {
  if (storm_.joinable()) {
    stormStop_ = true;
    storm_.join();
    // The flags go back only after the join, when the thread is done with the descriptor. If the
    // line stayed non-blocking, writeAllTo() would report a full line as a failed write.
    if (lineMaster_ >= 0)
      fcntl(lineMaster_, F_SETFL, stormFlags_);
  }
  return stormSent_;
}

// On a TCP line this is 0, as the test holds no copy of the door's end.
int DoorRun::unreadByTheDoor() const {
  return unreadBytes(lineSlave_);
}

// -1 once the door has been reaped, as its status file is then gone.
long DoorRun::residentKb() const {
  return statusKb(pid_, "VmRSS:");
}

long DoorRun::peakResidentKb() const {
  return statusKb(pid_, "VmHWM:");
}

void DoorRun::reap(int status) {
  if (WIFEXITED(status)) {
    exitStatus_ = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    // A signal is reported the way a shell does it: SIGKILL, number 9, gives 137.
    exitStatus_ = 128 + WTERMSIG(status);
  }
}

// Keeps reading while it waits, so a door blocked on a full line can finish. With 0 ms it looks
// once and returns. The status is remembered, so later calls give the same answer; nothing is
// returned when no door was started or the time ran out.
std::optional<int> DoorRun::waitForExit(int ms) {
  if (pid_ <= 0 || exitStatus_)
    return exitStatus_;
  Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    int status = 0;
    pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      reap(status);
      // Take in whatever the door sent before it ended.
      std::array<pollfd, 2> fds{};
      for (;;) {
        nfds_t n = 0;
        if (readConsole_)
          fds[n++] = {consoleMaster_, POLLIN, 0};
        if (lineMaster_ >= 0 && callerBytes.size() < callerReadLimit) {
          fds[n++] = {lineMaster_, POLLIN, 0};
        }
        if (poll(fds.data(), n, 0) <= 0)
          break;
        // Only readable data keeps the loop going. A bare hang-up is reported by poll at every
        // call and would otherwise turn it for ever.
        bool any = false;
        for (nfds_t i = 0; i < n; ++i) {
          if (!(fds[i].revents & POLLIN))
            continue;
          any = true;
          if (fds[i].fd == consoleMaster_) {
            readFrom(consoleMaster_, console, consoleBytes);
          } else {
            readFrom(lineMaster_, caller, callerBytes);
          }
        }
        if (!any)
          break;
      }
      return exitStatus_;
    }
    if (done < 0 && errno != EINTR)
      return std::nullopt;
    int left = msLeft(deadline);
    if (left == 0)
      return std::nullopt;
    // Without a pidfd the wait falls back to short slices.
    pumpOnce(pidFd_ >= 0 ? left : std::min(left, 20));
  }
}

termios DoorRun::consoleTermiosNow() const {
  termios now{};
  // Asks through the slave the test keeps open, so it works after the door has ended.
  tcgetattr(consoleSlave_, &now);
  return now;
}

// ---- Playing the door ----------------------------------------------------

namespace {

// Moves to the minutes on the status bar, row 25 and column 76, and sets their colours. The door
// may redraw them at any moment, so they must not pass for an answer to a key.
constexpr std::string_view kClockRefreshHead = "\x1b[25;76H\x1b[37;44;1m";
constexpr int kQuietMs = 80;

// The console after `mark` holds something besides minutes refreshes.
bool consoleDrewSince(const DoorRun& run, size_t mark) {
  return !withoutClockRefreshes(std::string_view(run.consoleBytes).substr(mark))
              .empty();
}

}  // namespace

OutputMark markOutput(const DoorRun& run) {
  return {run.callerBytes.size(), run.consoleBytes.size()};
}

std::string withoutClockRefreshes(std::string_view bytes) {
  // A refresh is the head, the three characters of the minutes and the
  // tail.
  const size_t length = kClockRefreshHead.size() + 3 + kClockRefreshTail.size();
  std::string out;
  size_t at = 0;
  for (;;) {
    size_t found = bytes.find(kClockRefreshHead, at);
    if (found == std::string_view::npos)
      break;
    // Only a complete refresh is dropped. One cut off at the end of the bytes, or a head followed
    // by something else, is kept and counts as output.
    if (found + length <= bytes.size() &&
        bytes.substr(found + length - kClockRefreshTail.size(),
                     kClockRefreshTail.size()) == kClockRefreshTail) {
      out.append(bytes.substr(at, found - at));
      at = found + length;
    } else {
      // Copies one byte past the start of the false match and searches on from there, so nothing
      // is lost or copied twice.
      out.append(bytes.substr(at, found + 1 - at));
      at = found + 1;
    }
  }
  out.append(bytes.substr(at));
  return out;
}

const char* answerName(Answer answer) {
  switch (answer) {
  case Answer::kDrawn:
    return "drawn";
  case Answer::kNothing:
    return "nothing";
  case Answer::kStopped:
    return "stopped";
  case Answer::kEnded:
    return "ended";
  case Answer::kTimedOut:
    return "timed out";
  }
  return "?";
}

// Waits until the door is back in its input poll and stays quiet for kQuietMs, then compares the
// logs with the mark. kDrawn means new bytes for the caller, or something on the console besides
// the minutes; kNothing means neither. An empty `stop` never stops the wait.
Answer waitForAnswer(DoorRun& run, const OutputMark& mark, int ms,
                     const std::function<bool()>& stop) {
  Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(ms);
  auto stopped = [&] { return stop && stop(); };
  for (;;) {
    if (!run.waitUntil([&] { return stopped() || run.waitsForInput(); },
                       msLeft(deadline))) {
      // The wait gives up for two reasons, so the exit status tells an ended door from a slow one.
      if (run.waitForExit(0))
        return Answer::kEnded;
      return Answer::kTimedOut;
    }
    if (stopped())
      return Answer::kStopped;
    // Back in a key wait, as it seems; a little quiet makes sure the door
    // is not just between two texts.
    OutputMark now = markOutput(run);
    // Any new byte, or the door leaving its poll, starts the whole check again under the same
    // deadline. A minutes refresh restarts it too, but is not counted as drawing below.
    bool moved = run.waitUntil(
        [&] {
          return stopped() || run.callerBytes.size() > now.caller ||
                 run.consoleBytes.size() > now.console || !run.waitsForInput();
        },
        kQuietMs);
    if (stopped())
      return Answer::kStopped;
    if (moved)
      continue;
    if (run.waitForExit(0))
      return Answer::kEnded;
    bool callerGot = run.callerBytes.size() > mark.caller;
    bool consoleGot = consoleDrewSince(run, mark.console);
    if (callerGot || consoleGot)
      return Answer::kDrawn;
    return Answer::kNothing;
  }
}

Answer pressKey(DoorRun& run, std::string_view key, int ms,
                const std::function<bool()>& stop) {
  // Marked before the key goes out, so a quick answer is not missed. Output sent earlier but not
  // yet read would also land after the mark, which is why a test should let the door come to rest
  // first.
  OutputMark mark = markOutput(run);
  run.sendCaller(key);
  return waitForAnswer(run, mark, ms, stop);
}

bool waitForTitleMenu(DoorRun& run, int ms) {
  Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(ms);
  if (!run.waitForCaller("Select Difficulty Level", ms))
    return false;
  // The menu's last text is the sysop line; then the menu waits.
  if (!run.waitForCaller("Your Sysop is", msLeft(deadline)))
    return false;
  // The empty mark lies before all output, so the menu already drawn counts, and kDrawn comes as
  // soon as the door waits for a key.
  return waitForAnswer(run, OutputMark{}, msLeft(deadline)) == Answer::kDrawn;
}

// ---- The game screen, read back ------------------------------------------

namespace {

constexpr int kBoardColumns = 24;
constexpr int kBoardRows = 19;

// Board rows 1 to 19 lie on screen rows 5 to 23.
int screenRow(int boardRow) {
  return boardRow + 4;
}
// Each board column is three cells wide: column 1 starts at screen column 5 and column 24 at 74.
int leftColumn(int boardColumn) {
  return 3 * boardColumn + 2;
}

// Whether a pipe straight down from the surface meets oil at `row`: the cells from row 2 down to
// it must be dirt or oil. Rock, sea, an emptied cavern or a smiley on the way rules the column
// out.
bool reachable(const EmulatedScreen& screen, int column, int row) {
  for (int r = 2; r < row; ++r) {
    SeenCell cell = seenCell(screen, column, r);
    if (cell != SeenCell::kDirt && cell != SeenCell::kOil)
      return false;
  }
  return seenCell(screen, column, row) == SeenCell::kOil;
}

}  // namespace

// Reads a board cell by its glyphs, so the game screen must be showing: a blank counts as oil, and
// on any other screen empty space would too. The smiley is looked for first, as it stands in the
// middle cell and the left one would hide it.
SeenCell seenCell(const EmulatedScreen& screen, int column, int row) {
  if (column < 1 || column > kBoardColumns || row < 1 || row > kBoardRows) {
    return SeenCell::kUnknown;
  }
  int r = screenRow(row);
  int c = leftColumn(column);
  if (screen.cell(r, c + 1) == U'\u263B')
    return SeenCell::kSmiley;
  VTermScreenCell raw = screen.rawCell(r, c);
  switch (screen.cell(r, c)) {
  case U' ':
    return SeenCell::kOil;
  case U'\u2591':  // ░
    return SeenCell::kDirt;
  case U'\u256A':  // ╪
    return SeenCell::kRock;
  case U'\u2588':  // █: the sea is blue, an emptied cavern cyan
    // Colours 8 to 15 are the bright versions of 0 to 7, so the remainder takes both 4 and 12 as
    // blue.
    if (VTERM_COLOR_IS_INDEXED(&raw.fg) && raw.fg.indexed.idx % 8 == 4) {
      return SeenCell::kSea;
    }
    return SeenCell::kEmptied;
  default:
    return SeenCell::kUnknown;
  }
}

std::optional<long long> moneyShown(const EmulatedScreen& screen) {
  // Without the dollar sign in its place the bar is not showing, which gives no value rather than
  // 0.
  if (screen.cell(1, 66) != U'$')
    return std::nullopt;
  std::string text = screen.text(1, 67, 14);
  size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos)
    return std::nullopt;
  size_t end = first;
  // Reads digits up to the first other character: "   4500 " gives 4500.
  while (end < text.size() && text[end] >= '0' && text[end] <= '9')
    ++end;
  if (end == first)
    return std::nullopt;
  return std::stoll(text.substr(first, end - first));
}

// The rig is five cells wide on screen row 4; over board column 12 they are screen columns 37 to
// 41. Returns 0 when no rig is showing, since columns count from 1.
int rigColumnShown(const EmulatedScreen& screen) {
  for (int column = 1; column <= kBoardColumns; ++column) {
    int c = 3 * column;
    char32_t hub = screen.cell(4, c + 3);
    if (screen.cell(4, c + 1) == U'\u2564' &&      // ╤
        screen.cell(4, c + 2) == U'\u2550' &&      // ═
        (hub == U'\u2569' || hub == U'\u256C') &&  // ╩ or the pipe head ╬
        screen.cell(4, c + 4) == U'\u2569' &&
        screen.cell(4, c + 5) == U'\u2564') {
      return column;
    }
  }
  return 0;
}

// Counts the unbroken run of pipe marks from column 34 of the top row. Past the right edge cells
// read as blank, so the run ends there at the latest.
int pipeStockShown(const EmulatedScreen& screen) {
  int count = 0;
  while (screen.cell(1, 34 + count) == U'\u2551')
    ++count;  // ║
  return count;
}

int levelShown(const EmulatedScreen& screen) {
  std::string bar = screen.row(2);
  size_t at = bar.find("LEVEL ");
  if (at == std::string::npos || at + 6 >= bar.size())
    return 0;
  // "LEVEL " is six bytes long, so the digit follows at + 6. Both positions are byte offsets in
  // the same text, so the line-drawing characters before it do no harm.
  char digit = bar[at + 6];
  return digit >= '1' && digit <= '8' ? digit - '0' : 0;
}

// What pumping at this cell should pay, judged from the screen: the oil connected to it sideways
// and upwards, never downwards. Each oil cell pays 100 for every row below row 2, so two on row 5
// and one above them on row 4 give 2 * 300 + 200 = 800. Emptied cells connect but pay nothing.
long long payShown(const EmulatedScreen& screen, int column, int row) {
  auto isCavern = [&](int x, int b) {
    SeenCell cell = seenCell(screen, x, b);
    return cell == SeenCell::kOil || cell == SeenCell::kEmptied;
  };
  if (!isCavern(column, row))
    return 0;
  // A flood by rows: spread left and right within a row, then up.
  bool reached[kBoardColumns + 2][kBoardRows + 2] = {};
  // The array has a spare column on either side, so looking at x - 1 and x + 1 needs no check at
  // the edges.
  reached[column][row] = true;
  long long pay = 0;
  for (int b = row; b >= 3; --b) {
    // One pass from left to right carries the flood all the way right but only one cell to the
    // left, so it repeats until nothing changes.
    bool grew = true;
    while (grew) {
      grew = false;
      for (int x = 1; x <= kBoardColumns; ++x) {
        if (reached[x][b])
          continue;
        if ((reached[x - 1][b] || reached[x + 1][b]) && isCavern(x, b)) {
          reached[x][b] = true;
          grew = true;
        }
      }
    }
    bool any = false;
    for (int x = 1; x <= kBoardColumns; ++x) {
      if (!reached[x][b])
        continue;
      if (seenCell(screen, x, b) == SeenCell::kOil)
        pay += 100LL * (b - 2);
      // Row 3 is the highest row the flood enters.
      if (b > 3 && isCavern(x, b - 1)) {
        reached[x][b - 1] = true;
        any = true;
      }
    }
    if (!any)
      break;
  }
  return pay;
}

// Depth goes before distance: all columns of a row are tried, nearest first and the left one
// before the right at equal distance, before a deeper row is looked at.
std::optional<OilTarget> shallowestOil(const EmulatedScreen& screen,
                                       int fromColumn) {
  for (int row = 3; row <= kBoardRows; ++row) {
    for (int distance = 0; distance < kBoardColumns; ++distance) {
      for (int column : {fromColumn - distance, fromColumn + distance}) {
        if (column < 1 || column > kBoardColumns)
          continue;
        if (reachable(screen, column, row)) {
          return OilTarget{column, row, payShown(screen, column, row)};
        }
      }
    }
  }
  return std::nullopt;
}

std::optional<OilTarget> richestOil(const EmulatedScreen& screen, int minRow) {
  std::optional<OilTarget> best;
  for (int column = 1; column <= kBoardColumns; ++column) {
    for (int row = minRow; row <= kBoardRows; ++row) {
      if (!reachable(screen, column, row))
        continue;
      long long pay = payShown(screen, column, row);
      // Strictly more, so among equals the first one found stays: the leftmost column, and in it
      // the shallowest row.
      if (!best || pay > best->pay)
        best = OilTarget{column, row, pay};
    }
  }
  return best;
}

// Plays from a game screen with the rig still free to move. Each step is checked on the screen
// before the next key, so a failure stops at the key that caused it, and `why` then holds the
// step, the answer and the screen.
bool drillAndPump(DoorRun& run, const OilTarget& target, std::string* why) {
  auto fail = [&](const std::string& what, Answer answer) {
    *why = what + ": " + answerName(answer) + "\n" + run.caller.dump();
    return false;
  };
  // The column is read back after each key instead of being counted. If no rig is showing it is 0
  // before and after the key, and the loop ends with a failure instead of running on.
  for (int column = rigColumnShown(run.caller); column != target.column;) {
    std::string key = column < target.column ? "6" : "4";
    Answer answer = pressKey(run, key);
    if (answer != Answer::kDrawn)
      return fail("moving the rig", answer);
    int now = rigColumnShown(run.caller);
    if (now == column)
      return fail("the rig did not move", answer);
    column = now;
  }
  // One key drills one section, so reaching row 5 takes five keys and five pipes from the stock.
  for (int section = 1; section <= target.row; ++section) {
    int stock = pipeStockShown(run.caller);
    Answer answer = pressKey(run, "2");
    if (answer != Answer::kDrawn)
      return fail("drilling", answer);
    if (pipeStockShown(run.caller) != stock - 1) {
      return fail("the pipe stock did not drop by one", answer);
    }
  }
  Answer answer = pressKey(run, "P");
  if (answer != Answer::kDrawn)
    return fail("pumping", answer);
  return true;
}

std::optional<long long> playForMoney(DoorRun& run, int level,
                                      std::string* why) {
  Answer answer = pressKey(run, std::to_string(level));
  if (answer != Answer::kDrawn || rigColumnShown(run.caller) != 12) {
    *why = std::string("starting the game: ") + answerName(answer) + "\n" +
           run.caller.dump();
    return std::nullopt;
  }
  // The rig starts over column 12, which was checked above, so the search begins there to keep the
  // moves few.
  std::optional<OilTarget> target = shallowestOil(run.caller, 12);
  if (!target) {
    *why = "no oil within reach\n" + run.caller.dump();
    return std::nullopt;
  }
  if (!drillAndPump(run, *target, why))
    return std::nullopt;
  return moneyShown(run.caller);
}

// ---- The door's files, read back -----------------------------------------

std::optional<std::string> fileBytes(const std::string& path) {
  // A file that cannot be opened gives no value, while an empty one gives an empty string.
  std::ifstream in(path, std::ios::binary);
  if (!in)
    return std::nullopt;
  return std::string((std::istreambuf_iterator<char>(in)),
                     std::istreambuf_iterator<char>());
}

// Decodes a double in Microsoft Binary Format: the last byte is the exponent, the top bit of byte
// 6 the sign, the rest the fraction under an implied leading 1. The view must hold at least eight
// bytes. For 100, the exponent is 135 and byte 6 is 0x48: 1.5625 * 2^(135 - 129) = 100.
double mbfValue(std::string_view eightBytes) {
  auto byte = [&](size_t i) {
    return static_cast<uint64_t>(static_cast<unsigned char>(eightBytes[i]));
  };
  int exponent = static_cast<int>(byte(7));
  // An exponent of 0 means zero, whatever the other bytes hold.
  if (exponent == 0)
    return 0;
  uint64_t fraction = (byte(6) & 0x7F) << 48;
  for (size_t i = 0; i < 6; ++i)
    fraction |= byte(i) << (8 * i);
  double value = std::ldexp(static_cast<double>((uint64_t{1} << 55) | fraction),
                            exponent - 129 - 55);
  return (byte(6) & 0x80) != 0 ? -value : value;
}

std::vector<StoredRecord> storedRecords(std::string_view bytes) {
  static constexpr size_t kOffsets[10] = {0,  22, 32, 43,  58,
                                          71, 83, 93, 103, 113};
  std::vector<StoredRecord> records;
  // Leftover bytes at the end that do not fill a record are ignored.
  for (size_t at = 0; at + kStoredRecordSize <= bytes.size();
       at += kStoredRecordSize) {
    std::string_view r = bytes.substr(at, kStoredRecordSize);
    // Damage is noted in the record, not thrown or dropped, so a test sees the values together
    // with what is wrong with them.
    StoredRecord record;
    record.name = std::string(r.substr(0, 20));
    record.lastLevel =
        static_cast<int16_t>(static_cast<unsigned char>(r[20]) |
                             (static_cast<unsigned char>(r[21]) << 8));
    if (record.lastLevel < 1 || record.lastLevel > 8) {
      record.damage += "lastLevel " + std::to_string(record.lastLevel) + "; ";
    }
    for (int level = 1; level <= 8; ++level) {
      // The field of a level runs up to the start of the next one: level 1 from 22 to 32, its
      // score in the first eight bytes and blanks in 30 and 31. The tenth offset only closes level
      // 8.
      size_t start = kOffsets[level];
      size_t end = kOffsets[level + 1];
      double value = mbfValue(r.substr(start, 8));
      record.best[level] = value;
      if (value < 0 || value != std::floor(value)) {
        record.damage += "level " + std::to_string(level) + " score " +
                         std::to_string(value) + "; ";
      }
      for (size_t i = start + 8; i < end; ++i) {
        if (r[i] != ' ') {
          record.damage += "level " + std::to_string(level) +
                           " padding at offset " + std::to_string(i) + "; ";
          // The first bad byte of a level's padding is enough; the offset counts from the start of
          // the record.
          break;
        }
      }
    }
    records.push_back(std::move(record));
  }
  return records;
}

std::optional<StoredRecord> storedRecordOf(std::string_view bytes,
                                           std::string_view name) {
  // Names are stored in 20 characters, so the one asked for is cut or padded the same way: "ANNA
  // DRILLER" gets 8 blanks. Of two records with one name the first is returned.
  std::string field(name.substr(0, 20));
  field.resize(20, ' ');
  for (StoredRecord& record : storedRecords(bytes)) {
    if (record.name == field)
      return record;
  }
  return std::nullopt;
}
