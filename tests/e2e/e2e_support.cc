// The end-to-end harness: pseudo-terminals, the door's folder and files,
// fork and exec of the binary, and libvterm screens fed from the masters.
#include "tests/e2e/e2e_support.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include <gtest/gtest.h>

#include "platform/cp437.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

int msLeft(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      deadline - Clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

void closeFd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

bool writeLines(const std::string& path,
                const std::vector<std::string>& lines) {
  std::ofstream out(path, std::ios::binary);
  for (const std::string& line : lines) out << line << "\r\n";  // DOS lines
  return static_cast<bool>(out);
}

void writeAllTo(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ADD_FAILURE() << "write to the door: " << std::strerror(errno);
      return;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

}  // namespace

// ---- EmulatedScreen ------------------------------------------------------

EmulatedScreen::EmulatedScreen(Input input)
    : input_(input), vterm_(vterm_new(kRows, kColumns)) {
  vterm_set_utf8(vterm_, 1);
  screen_ = vterm_obtain_screen(vterm_);
  vterm_screen_reset(screen_, 1);
}

EmulatedScreen::~EmulatedScreen() { vterm_free(vterm_); }

void EmulatedScreen::feed(std::string_view bytes) {
  std::string utf8 =
      input_ == Input::kCp437 ? cp437ToUtf8(bytes) : std::string(bytes);
  vterm_input_write(vterm_, utf8.data(), utf8.size());
}

VTermScreenCell EmulatedScreen::rawCell(int row, int column) const {
  VTermScreenCell cell{};
  VTermPos pos{row - 1, column - 1};
  if (row >= 1 && row <= kRows && column >= 1 && column <= kColumns) {
    vterm_screen_get_cell(screen_, pos, &cell);
  }
  return cell;
}

char32_t EmulatedScreen::cell(int row, int column) const {
  uint32_t c = rawCell(row, column).chars[0];
  return c == 0 ? U' ' : static_cast<char32_t>(c);
}

int EmulatedScreen::cp437At(int row, int column) const {
  char32_t c = cell(row, column);
  for (int byte = 1; byte < 256; ++byte) {
    if (cp437CodePoint(static_cast<uint8_t>(byte)) == c) return byte;
  }
  return -1;
}

std::string EmulatedScreen::text(int row, int column, int length) const {
  std::string out;
  for (int c = column; c < column + length && c <= kColumns; ++c) {
    appendUtf8(cell(row, c), &out);
  }
  return out;
}

std::string EmulatedScreen::row(int r) const {
  std::string out = text(r, 1, kColumns);
  out.erase(out.find_last_not_of(' ') + 1);
  return out;
}

bool EmulatedScreen::contains(std::string_view utf8) const {
  for (int r = 1; r <= kRows; ++r) {
    if (text(r, 1, kColumns).find(utf8) != std::string::npos) return true;
  }
  return false;
}

std::string EmulatedScreen::dump() const {
  std::string out;
  for (int r = 1; r <= kRows; ++r) {
    std::string line = row(r);
    if (line.empty()) continue;
    out += (r < 10 ? " " : "") + std::to_string(r) + "|" + line + "\n";
  }
  return out.empty() ? "(blank screen)\n" : out;
}

std::pair<int, int> EmulatedScreen::cursor() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &pos);
  return {pos.row + 1, pos.col + 1};
}

// ---- Files ---------------------------------------------------------------

std::vector<std::string> doorSysLines(const Caller& caller) {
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
  return {doorSysPath, "PELKORN BBS", "Sam", "Sysop", "0", "0", "0", "0",
          "no"};
}

bool sameTermios(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag &&
         a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// ---- DoorRun -------------------------------------------------------------

DoorRun::DoorRun(const DoorSetup& setup) : console(setup.consoleInput) {
  char pattern[] = "/tmp/pelkorn-e2e-XXXXXX";
  if (mkdtemp(pattern) == nullptr) {
    ADD_FAILURE() << "mkdtemp: " << std::strerror(errno);
    return;
  }
  folder_ = pattern;
  std::string doorSysPath = folder_ + "/DOOR.SYS";
  std::vector<std::string> config = setup.config;
  if (config.empty()) config = configLines(doorSysPath);
  for (std::string& line : config) {
    size_t at = line.find("%DOORSYS%");
    if (at != std::string::npos) line.replace(at, 9, doorSysPath);
  }
  if (!writeLines(doorSysPath, setup.doorSys.empty()
                                   ? doorSysLines(setup.caller)
                                   : setup.doorSys) ||
      !writeLines(folder_ + "/PELKORN.CFG", config)) {
    ADD_FAILURE() << "cannot write the door's files in " << folder_;
    return;
  }

  winsize size{};
  size.ws_row = EmulatedScreen::kRows;
  size.ws_col = EmulatedScreen::kColumns;
  char lineName[128] = {};
  if (openpty(&lineMaster_, &lineSlave_, lineName, nullptr, &size) != 0 ||
      openpty(&consoleMaster_, &consoleSlave_, nullptr, nullptr, &size) != 0) {
    ADD_FAILURE() << "openpty: " << std::strerror(errno);
    return;
  }
  // The test keeps a slave of each open, so the masters never read EIO
  // and the door's last bytes stay readable after it ends.
  for (int fd : {lineMaster_, lineSlave_, consoleMaster_, consoleSlave_}) {
    fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
  tcgetattr(consoleSlave_, &consoleBefore_);

  // The environment and argv are built before fork: the child only calls
  // what is safe there.
  std::vector<std::pair<std::string, std::string>> vars = {
      {"PELKORN_COM1", lineName}, {"PELKORN_CONSOLE", "cp437"}};
  for (const auto& v : setup.env) vars.push_back(v);
  std::vector<std::string> envText;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string entry = *e;
    std::string name = entry.substr(0, entry.find('='));
    bool replaced = false;
    for (const auto& v : vars) replaced = replaced || v.first == name;
    if (!replaced) envText.push_back(entry);
  }
  for (const auto& v : vars) {
    std::erase_if(envText, [&](const std::string& entry) {
      return entry.compare(0, v.first.size() + 1, v.first + "=") == 0;
    });
    if (!v.second.empty()) envText.push_back(v.first + "=" + v.second);
  }
  std::vector<char*> envp;
  for (std::string& entry : envText) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::string binary = PELKORN_BINARY;
  std::array<char*, 2> argv = {binary.data(), nullptr};
  int consoleFd = consoleSlave_;
  int keyboardFd = consoleSlave_;
  if (setup.keyboardClosed) {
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
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int s : {SIGHUP, SIGTERM, SIGINT, SIGPIPE}) signal(s, SIG_DFL);
    if (dup2(keyboardFd, 0) < 0 || dup2(consoleFd, 1) < 0 ||
        dup2(consoleFd, 2) < 0 || chdir(folder_.c_str()) != 0) {
      _exit(126);
    }
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  if (keyboardFd != consoleFd) close(keyboardFd);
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
  if (at == std::string::npos) return 0;
  std::istringstream fields(stat.substr(at + 2));
  std::string field;
  double ticks = 0;
  for (int i = 1; i <= 13 && fields >> field; ++i) {
    if (i >= 12) ticks += std::stod(field);
  }
  return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

DoorRun::~DoorRun() {
  if (pid_ > 0 && !exitStatus_) {
    kill(pid_, SIGKILL);
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
  }
  for (int* fd : {&pidFd_, &lineMaster_, &lineSlave_, &consoleMaster_,
                  &consoleSlave_}) {
    closeFd(*fd);
  }
  if (!folder_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
}

void DoorRun::readFrom(int fd, EmulatedScreen& screen, std::string& log) {
  char buffer[4096];
  ssize_t n = read(fd, buffer, sizeof buffer);
  if (n <= 0) return;
  std::string_view bytes(buffer, static_cast<size_t>(n));
  log.append(bytes);
  screen.feed(bytes);
}

bool DoorRun::pumpOnce(int ms) {
  std::array<pollfd, 3> fds{};
  nfds_t n = 0;
  fds[n++] = {consoleMaster_, POLLIN, 0};
  if (lineMaster_ >= 0) fds[n++] = {lineMaster_, POLLIN, 0};
  // The door's end wakes the wait too, so waitForExit needs no sleeps.
  if (pidFd_ >= 0 && !exitStatus_) fds[n++] = {pidFd_, POLLIN, 0};
  int ready = poll(fds.data(), n, ms);
  if (ready <= 0) return false;  // time is up, or a signal
  bool ended = false;
  for (nfds_t i = 0; i < n; ++i) {
    if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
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

void DoorRun::pump(int ms) {
  Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(ms);
  while (msLeft(deadline) > 0 && pumpOnce(msLeft(deadline))) {
  }
}

bool DoorRun::waitUntil(const std::function<bool()>& condition, int ms) {
  Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(ms);
  while (!condition()) {
    int left = msLeft(deadline);
    if (left == 0) return false;
    // Once the door has ended, all it sent has been read: no use waiting.
    if (waitForExit(0)) return condition();
    pumpOnce(left);
  }
  return true;
}

bool DoorRun::waitForCaller(std::string_view utf8, int ms) {
  return waitUntil([&] { return caller.contains(utf8); }, ms);
}

bool DoorRun::waitForConsole(std::string_view utf8, int ms) {
  return waitUntil([&] { return console.contains(utf8); }, ms);
}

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

void DoorRun::hangUp() {
  // Closing the master hangs up every open slave of the line, the door's
  // included; the test's own slave goes with it.
  closeFd(lineMaster_);
  closeFd(lineSlave_);
}

void DoorRun::reap(int status) {
  if (WIFEXITED(status)) {
    exitStatus_ = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    exitStatus_ = 128 + WTERMSIG(status);
  }
}

std::optional<int> DoorRun::waitForExit(int ms) {
  if (pid_ <= 0 || exitStatus_) return exitStatus_;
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
        fds[n++] = {consoleMaster_, POLLIN, 0};
        if (lineMaster_ >= 0) fds[n++] = {lineMaster_, POLLIN, 0};
        if (poll(fds.data(), n, 0) <= 0) break;
        bool any = false;
        for (nfds_t i = 0; i < n; ++i) {
          if (!(fds[i].revents & POLLIN)) continue;
          any = true;
          if (fds[i].fd == consoleMaster_) {
            readFrom(consoleMaster_, console, consoleBytes);
          } else {
            readFrom(lineMaster_, caller, callerBytes);
          }
        }
        if (!any) break;
      }
      return exitStatus_;
    }
    if (done < 0 && errno != EINTR) return std::nullopt;
    int left = msLeft(deadline);
    if (left == 0) return std::nullopt;
    // Without a pidfd the wait falls back to short slices.
    pumpOnce(pidFd_ >= 0 ? left : std::min(left, 20));
  }
}

termios DoorRun::consoleTermiosNow() const {
  termios now{};
  tcgetattr(consoleSlave_, &now);
  return now;
}
