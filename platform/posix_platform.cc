// The platform on POSIX: termios for the keyboard, the caller's line
// (posix_line.cc), poll() for every wait, locked record files
// (posix_record_file.cc), sigaction for the BBS's signals. With those two,
// the only place that reads errno.
#include "platform/posix_platform.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cp437.h"
#include "platform/key_decoder.h"
#include "platform/posix_line.h"
#include "platform/posix_record_file.h"

namespace {

// The signal that arrived since the last takeSignal: 0 none, else a
// DoorSignal value. The process's only global.
volatile sig_atomic_t gPendingSignal = 0;

void onSignal(int signalNumber) {
  if (gPendingSignal != 0)
    return;  // the first signal tells why we end
  gPendingSignal = static_cast<sig_atomic_t>(
      signalNumber == SIGHUP ? DoorSignal::kHangUp : DoorSignal::kTerminate);
}

// The signals the door acts on.
constexpr std::array<int, 3> kDoorSignals = {SIGHUP, SIGTERM, SIGINT};

// The longest read-ahead kept from the keyboard.
constexpr size_t kKeyboardReadAhead = 64;

timespec toTimespec(double seconds) {
  if (!(seconds > 0))
    seconds = 0;  // also for NaN
  seconds = std::min(seconds, 86400.0 * 365);
  double whole = std::floor(seconds);
  timespec ts{};
  ts.tv_sec = static_cast<time_t>(whole);
  ts.tv_nsec = static_cast<long>((seconds - whole) * 1e9);
  if (ts.tv_nsec >= 1000000000L)
    ts.tv_nsec = 999999999L;
  return ts;
}

// Writes all of `bytes`, retrying interrupted and partial writes. A
// descriptor that was left non-blocking is waited for, but not for ever.
bool writeAll(int fd, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd p{fd, POLLOUT, 0};
      if (poll(&p, 1, 5000) == 0)
        return true;  // stuck: drop this text
    } else {
      return false;
    }
  }
  return true;
}

bool namesUtf8(const std::string& locale) {
  std::string lower;
  for (char c : locale) {
    lower.push_back(
        static_cast<char>((c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c));
  }
  return lower.find("utf-8") != std::string::npos ||
         lower.find("utf8") != std::string::npos;
}

class PosixPlatformImpl : public PosixPlatform {
 public:
  explicit PosixPlatformImpl(const PosixOptions& options);
  ~PosixPlatformImpl() override;
  PosixPlatformImpl(const PosixPlatformImpl&) = delete;
  PosixPlatformImpl& operator=(const PosixPlatformImpl&) = delete;

  void restoreConsole() override;
  void setRemote(bool remote) override { remote_ = remote; }

  void consoleWrite(std::string_view bytes) override;
  ConsoleInput readConsoleKey(std::string* key) override;
  bool serialOpen(const std::string& port, const std::string& speed,
                  std::string* err) override;
  void serialClose() override;
  LineStatus serialWrite(std::string_view bytes, size_t* written) override;
  LineStatus serialBytesWaiting(size_t* count) override;
  LineStatus serialReadByte(char* byte) override;
  uint8_t modemStatus() override;
  void waitForInput(double maxSeconds) override;
  void pause(double seconds) override;
  double timeOfDay() override;
  std::string todayDate() override;
  int weekday() override;
  bool readTextFile(const std::string& path, size_t maxBytes,
                    std::string* text) override;
  std::unique_ptr<RecordFile> openRecordFile(const std::string& path,
                                             size_t recordSize,
                                             std::string* err) override;
  void deleteFile(const std::string& path) override;
  bool listFolder(const std::string& path,
                  std::vector<std::string>* names) override;
  bool isFolder(const std::string& path) override;
  std::string lineTarget(const std::string& port) override;
  std::string consoleEncoding(bool remote) override;
  DoorSignal takeSignal() override;

 private:
  bool consoleIsUtf8(bool remote) const;
  void readKeyboard();
  void closeKeyboard();
  // In a stdio run standard input is the caller's, not the keyboard.
  bool keyboardOpen() const { return !keyboardClosed_ && !noConsole_; }
  // The setting of COM1: or COM2:, or null for any other port.
  const std::string* lineSettingOf(const std::string& port) const;
  // Sleeps up to `seconds`, waking for the door's signals.
  void sleepFor(double seconds);
  const sigset_t* waitMask() const {
    return signalsBlocked_ ? &waitMask_ : nullptr;
  }

  PosixOptions options_;

  // Keyboard and console.
  bool termiosSaved_ = false;
  termios savedTermios_{};
  bool keyboardClosed_ = false;
  bool consoleFailed_ = false;
  KeyDecoder decoder_;
  bool remote_ = false;
  // The caller is on standard input and output: console output goes
  // nowhere and no local keys are read, for the rest of the run.
  bool noConsole_ = false;

  // The caller's line, and the port last opened or looked up, which
  // decides consoleEncoding.
  PosixLine line_;
  std::string lastPort_ = "COM1:";

  // Signals: blocked except inside ppoll, so none slips in just before it.
  std::array<struct sigaction, 4> savedActions_{};  // the three, and SIGPIPE
  bool signalsBlocked_ = false;
  sigset_t savedMask_{};
  sigset_t waitMask_{};

  // Clock.
  double startOfDay_ = 0;      // seconds since local midnight at creation
  double monotonicStart_ = 0;  // CLOCK_MONOTONIC at creation
};

PosixPlatformImpl::PosixPlatformImpl(const PosixOptions& options)
    : options_(options) {
  int keyboard = options_.keyboardFd;
  if (keyboard < 0) {
    keyboardClosed_ = true;
  } else if (isatty(keyboard) && tcgetattr(keyboard, &savedTermios_) == 0) {
    // Raw, and VMIN = VTIME = 0 so a read never waits. O_NONBLOCK is not
    // used: standard input and output usually share one open file, and the
    // flag would make console writes fail with EAGAIN.
    termios raw = savedTermios_;
    cfmakeraw(&raw);
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    termiosSaved_ = tcsetattr(keyboard, TCSANOW, &raw) == 0;
  }

  if (options_.handleSignals) {
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    for (int s : kDoorSignals)
      sigaddset(&action.sa_mask, s);
    action.sa_flags = 0;  // no SA_RESTART: a wait must see the signal
    for (size_t i = 0; i < kDoorSignals.size(); ++i) {
      sigaction(kDoorSignals[i], &action, &savedActions_[i]);
    }
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &savedActions_[kDoorSignals.size()]);

    sigset_t block = action.sa_mask;
    signalsBlocked_ = sigprocmask(SIG_BLOCK, &block, &savedMask_) == 0;
    waitMask_ = savedMask_;
    for (int s : kDoorSignals)
      sigdelset(&waitMask_, s);
  }

  timespec wall{};
  clock_gettime(CLOCK_REALTIME, &wall);
  tm local{};
  localtime_r(&wall.tv_sec, &local);
  startOfDay_ = local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec +
                static_cast<double>(wall.tv_nsec) / 1e9;
  monotonicStart_ = monotonicSeconds();
}

PosixPlatformImpl::~PosixPlatformImpl() {
  // The line first: it may share the console's terminal.
  serialClose();
  restoreConsole();
  if (!options_.handleSignals)
    return;
  // A signal still pending reaches our handler first and only sets the
  // flag; then the process's own handling comes back.
  if (signalsBlocked_)
    sigprocmask(SIG_SETMASK, &savedMask_, nullptr);
  for (size_t i = 0; i < kDoorSignals.size(); ++i) {
    sigaction(kDoorSignals[i], &savedActions_[i], nullptr);
  }
  sigaction(SIGPIPE, &savedActions_[kDoorSignals.size()], nullptr);
}

void PosixPlatformImpl::restoreConsole() {
  if (!termiosSaved_)
    return;
  termiosSaved_ = false;
  int r;
  do {
    r = tcsetattr(options_.keyboardFd, TCSANOW, &savedTermios_);
  } while (r != 0 && errno == EINTR);
}

// ---- Console -----------------------------------------------------------

bool PosixPlatformImpl::consoleIsUtf8(bool remote) const {
  if (options_.consoleMode == "utf8")
    return true;
  if (options_.consoleMode == "cp437")
    return false;
  // In a remote run the console is the sysop's own terminal, which today
  // speaks the locale's character set; in a local run it is the caller's
  // screen and gets the bytes as they are.
  return remote && namesUtf8(options_.locale);
}

void PosixPlatformImpl::consoleWrite(std::string_view bytes) {
  if (noConsole_ || consoleFailed_ || options_.consoleFd < 0 || bytes.empty()) {
    return;
  }
  std::string translated;
  if (consoleIsUtf8(remote_)) {
    translated = cp437ToUtf8(bytes);
    bytes = translated;
  }
  // A console that has gone away is not written again; the visit goes on
  // for the caller.
  if (!writeAll(options_.consoleFd, bytes))
    consoleFailed_ = true;
}

void PosixPlatformImpl::closeKeyboard() {
  keyboardClosed_ = true;
  flushKeys(decoder_);
}

// Moves what the keyboard has sent into the decoder, without waiting.
void PosixPlatformImpl::readKeyboard() {
  if (!keyboardOpen() || decoder_.pending.size() >= kKeyboardReadAhead) {
    return;
  }
  int fd = options_.keyboardFd;
  short revents = pollNow(fd, POLLIN);
  if (revents == 0)
    return;
  if (revents & POLLNVAL) {
    closeKeyboard();
    return;
  }
  char buffer[kKeyboardReadAhead];
  ssize_t n;
  do {
    n = read(fd, buffer, sizeof buffer);
  } while (n < 0 && errno == EINTR);
  if (n > 0) {
    feedKeyBytes(decoder_, std::string_view(buffer, static_cast<size_t>(n)),
                 monotonicSeconds());
  } else if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
    // poll said readable and nothing came: end of file, a hung-up
    // terminal, or EIO. The keyboard stays closed.
    closeKeyboard();
  }
}

ConsoleInput PosixPlatformImpl::readConsoleKey(std::string* key) {
  if (noConsole_)
    return ConsoleInput::kNone;
  readKeyboard();
  if (takeKey(decoder_, monotonicSeconds(), key))
    return ConsoleInput::kKey;
  if (keyboardClosed_ && decoder_.pending.empty())
    return ConsoleInput::kClosed;
  return ConsoleInput::kNone;
}

// ---- Serial line -------------------------------------------------------

const std::string* PosixPlatformImpl::lineSettingOf(
    const std::string& port) const {
  if (port == "COM1:")
    return &options_.com1Device;
  if (port == "COM2:")
    return &options_.com2Device;
  return nullptr;
}

bool PosixPlatformImpl::serialOpen(const std::string& port,
                                   const std::string& speed, std::string* err) {
  serialClose();
  const std::string* value = lineSettingOf(port);
  if (value == nullptr) {
    *err = "no serial device for port " + port;
    return false;
  }
  lastPort_ = port;
  LineSetting setting;
  if (!parseLineSetting(*value, &setting, err)) {
    *err = port + " " + *err;
    return false;
  }
  LineContext context;
  context.stdinFd = options_.stdinFd;
  context.stdoutFd = options_.stdoutFd;
  context.rawConsoleFd = termiosSaved_ ? options_.keyboardFd : -1;
  context.keyboardFd = options_.keyboardFd;
  context.consoleFd = options_.consoleFd;
  if (!openLine(line_, setting, speed, context, err)) {
    *err = port + " " + *err;
    return false;
  }
  // The caller sits where the console would: the console must send them
  // nothing, or every screen would reach them twice.
  if (takesStdio(setting))
    noConsole_ = true;
  remote_ = true;
  return true;
}

void PosixPlatformImpl::serialClose() {
  closeLine(line_);
}

uint8_t PosixPlatformImpl::modemStatus() {
  return lineModemStatus(line_);
}

LineStatus PosixPlatformImpl::serialWrite(std::string_view bytes,
                                          size_t* written) {
  return lineWrite(line_, bytes, written);
}

LineStatus PosixPlatformImpl::serialBytesWaiting(size_t* count) {
  return lineBytesWaiting(line_, count);
}

LineStatus PosixPlatformImpl::serialReadByte(char* byte) {
  return lineReadByte(line_, byte);
}

// ---- Waiting and time --------------------------------------------------

void PosixPlatformImpl::waitForInput(double maxSeconds) {
  if (!line_.inbox.empty())
    return;  // the caller's bytes are waiting
  double timeout = maxSeconds > 0 ? maxSeconds : 0;
  double keyDue = secondsUntilKey(decoder_, monotonicSeconds());
  if (keyDue == 0)
    return;  // a key (or a lone Esc) is ready
  if (keyDue > 0)
    timeout = std::min(timeout, keyDue);

  std::array<pollfd, 2> fds{};
  nfds_t n = 0;
  int lineSlot = -1, keyboardSlot = -1;
  // A line that hung up would report POLLHUP at once for ever; it is no
  // longer watched, and the next serialBytesWaiting ends the visit.
  int lineFd = lineWaitFd(line_);
  if (lineFd >= 0) {
    lineSlot = static_cast<int>(n);
    fds[n++] = {lineFd, POLLIN, 0};
  }
  if (keyboardOpen() && decoder_.pending.size() < kKeyboardReadAhead) {
    keyboardSlot = static_cast<int>(n);
    fds[n++] = {options_.keyboardFd, POLLIN, 0};
  }
  timespec ts = toTimespec(timeout);
  // Any error, EINTR from a signal above all, just ends the wait: the
  // caller polls its inputs and the signal flag next.
  if (ppoll(fds.data(), n, &ts, waitMask()) <= 0)
    return;
  if (lineSlot >= 0) {
    lineNoteWait(line_, fds[static_cast<size_t>(lineSlot)].revents);
  }
  if (keyboardSlot >= 0 && fds[static_cast<size_t>(keyboardSlot)].revents) {
    readKeyboard();  // takes the bytes, or finds the keyboard closed
  }
}

void PosixPlatformImpl::sleepFor(double seconds) {
  double end = monotonicSeconds() + seconds;
  for (;;) {
    double left = end - monotonicSeconds();
    if (left <= 0)
      return;
    timespec ts = toTimespec(left);
    // ppoll rather than nanosleep: only inside it are the signals let in.
    if (ppoll(nullptr, 0, &ts, waitMask()) == 0)
      return;
    // A signal of the door's cuts the pause short, so the door can end;
    // any other interruption goes round again with the time that is left.
    if (errno == EINTR && gPendingSignal != 0)
      return;
  }
}

void PosixPlatformImpl::pause(double seconds) {
  sleepFor(seconds);
}

double PosixPlatformImpl::timeOfDay() {
  return startOfDay_ + (monotonicSeconds() - monotonicStart_);
}

std::string PosixPlatformImpl::todayDate() {
  time_t now = time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  char text[48];  // room for any int the compiler can imagine
  std::snprintf(text, sizeof text, "%02d-%02d-%04d", local.tm_mon + 1,
                local.tm_mday, local.tm_year + 1900);
  return text;
}

int PosixPlatformImpl::weekday() {
  time_t now = time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  return local.tm_wday;
}

// ---- Files -------------------------------------------------------------

bool PosixPlatformImpl::readTextFile(const std::string& path, size_t maxBytes,
                                     std::string* text) {
  int fd = openRetrying(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return false;
  std::string content;
  char buffer[4096];
  bool ok = true;
  while (content.size() < maxBytes) {
    size_t want = std::min(sizeof buffer, maxBytes - content.size());
    ssize_t n = read(fd, buffer, want);
    if (n > 0) {
      content.append(buffer, static_cast<size_t>(n));
    } else if (n == 0) {
      break;
    } else if (errno != EINTR) {
      ok = false;  // a directory, or a device error
      break;
    }
  }
  closeFd(fd);
  if (ok)
    *text = std::move(content);
  return ok;
}

std::unique_ptr<RecordFile> PosixPlatformImpl::openRecordFile(
    const std::string& path, size_t recordSize, std::string* err) {
  return openPosixRecordFile(path, recordSize, err);
}

void PosixPlatformImpl::deleteFile(const std::string& path) {
  deletePosixFile(path);
}

// ---- For the sysop's check and the drop-file search ---------------------

bool PosixPlatformImpl::listFolder(const std::string& path,
                                   std::vector<std::string>* names) {
  DIR* folder = opendir(path.c_str());
  if (folder == nullptr)
    return false;
  std::vector<std::string> found;
  for (;;) {
    errno = 0;  // readdir tells its end from a failure only by errno
    dirent* entry = readdir(folder);
    if (entry == nullptr)
      break;
    std::string name = entry->d_name;
    if (name != "." && name != "..")
      found.push_back(std::move(name));
  }
  bool ok = errno == 0;
  closedir(folder);
  if (ok)
    *names = std::move(found);
  return ok;
}

bool PosixPlatformImpl::isFolder(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string PosixPlatformImpl::lineTarget(const std::string& port) {
  const std::string* value = lineSettingOf(port);
  if (value == nullptr)
    return "none";
  lastPort_ = port;
  return *value;
}

std::string PosixPlatformImpl::consoleEncoding(bool remote) {
  if (remote) {
    // The line that is open, else the one the port last asked about would
    // use: on standard input and output there is no console at all.
    bool stdio = noConsole_;
    LineSetting setting;
    std::string ignored;
    const std::string* value = lineSettingOf(lastPort_);
    if (!lineIsOpen(line_) && value != nullptr &&
        parseLineSetting(*value, &setting, &ignored)) {
      stdio = stdio || takesStdio(setting);
    }
    if (stdio)
      return "none";
  }
  return consoleIsUtf8(remote) ? "utf8" : "cp437";
}

// ---- Signals -----------------------------------------------------------

DoorSignal PosixPlatformImpl::takeSignal() {
  // Outside ppoll the signals are blocked, so nothing lands between the
  // read and the clear.
  sig_atomic_t pending = gPendingSignal;
  gPendingSignal = 0;
  switch (pending) {
  case static_cast<sig_atomic_t>(DoorSignal::kHangUp):
    return DoorSignal::kHangUp;
  case static_cast<sig_atomic_t>(DoorSignal::kTerminate):
    return DoorSignal::kTerminate;
  default:
    return DoorSignal::kNone;
  }
}

}  // namespace

PosixOptions posixOptionsFromEnvironment() {
  auto env = [](const char* name) -> std::string {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
  };
  PosixOptions options;
  options.consoleMode = env("PELKORN_CONSOLE");
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    options.locale = env(name);
    if (!options.locale.empty())
      break;
  }
  if (!env("PELKORN_COM1").empty())
    options.com1Device = env("PELKORN_COM1");
  if (!env("PELKORN_COM2").empty())
    options.com2Device = env("PELKORN_COM2");
  return options;
}

std::unique_ptr<PosixPlatform> makePosixPlatform(const PosixOptions& options) {
  return std::make_unique<PosixPlatformImpl>(options);
}
