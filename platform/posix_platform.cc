// The platform on POSIX: termios for the keyboard, a console written
// without blocking, the caller's line (posix_line.cc), poll() for every
// wait, the door's files (posix_files.cc), the BBS's signals
// (posix_signals.cc) and the system log. With those files, the only place
// that reads errno.
#include "platform/posix_platform.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "codecs/cp437.h"
#include "codecs/key_decoder.h"
#include "platform/posix_files.h"
#include "platform/posix_line.h"
#include "platform/posix_signals.h"

namespace {

// A look at the keyboard this soon after the last one finds what that one
// found; a key typed since is taken by the next look or the wait's poll.
constexpr double kKeyboardLookInterval = 0.005;

// How long the door may go without a wait before it looks for a signal
// the kernel holds for it: well within the 50 ms in which it must see one.
// The door asks for signals twice a key, so the clock that tells is read
// only every few asks.
constexpr double kSignalLookInterval = 0.01;
constexpr unsigned kSignalAsksPerClockRead = 8;

// The longest read-ahead kept from the keyboard.
constexpr size_t kKeyboardReadAhead = 64;
// The largest piece written at once to a console that shares a blocking
// description with the BBS: less than the room poll() promises a terminal
// or a pipe, so the write cannot wait.
constexpr size_t kConsolePiece = 256;
// In a local run the console is the caller's own screen, which is waited
// for, but not past this long without progress.
constexpr double kLocalConsolePatience = 10;
// What a console that was written is left with when the door is done: the
// colours reset and the status bar's row 25 erased, the cursor at its
// start, so the shell's prompt or the BBS goes on on a clean line in its
// own colours.
constexpr std::string_view kConsoleHandBack = "\x1b[0m\x1b[25;1H\x1b[2K";
// A system-log line: facility user (1), severity error (3).
constexpr int kSyslogPriority = 1 * 8 + 3;
constexpr size_t kLongestLogLine = 900;

bool namesUtf8(const std::string& locale) {
  std::string lower;
  for (char c : locale) {
    lower.push_back(
        static_cast<char>((c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c));
  }
  return lower.find("utf-8") != std::string::npos ||
         lower.find("utf8") != std::string::npos;
}

// The sysop's console as the door writes it: never blocking.
struct ConsoleOut {
  int fd = -1;          // -1: no console
  bool ownsFd = false;  // a private non-blocking description of it
  bool socket = false;  // written with send(MSG_DONTWAIT)
  bool shared = false;  // a shared blocking description: small pieces,
                        // each after poll() saw room
  bool behind = false;  // it could not take a text: drop until a new
                        // screen finds room
  bool failed = false;  // gone (closed pipe, hung-up terminal)
};

// Sets up how the console on fd is written. A regular file never holds a
// write up, nor does a descriptor that is non-blocking already; a socket
// takes MSG_DONTWAIT; anything else is shared with the BBS (a terminal, a
// pipe) and gets a description of its own when the system gives one.
ConsoleOut openConsoleOut(int fd) {
  ConsoleOut out;
  if (fd < 0 || fcntl(fd, F_GETFL) < 0)
    return out;
  out.fd = fd;
  struct stat st {};
  bool regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  if (regular || (fcntl(fd, F_GETFL) & O_NONBLOCK) != 0)
    return out;
  if (isSocket(fd)) {
    out.socket = true;
    return out;
  }
  int own = privateOutput(fd);
  if (own >= 0) {
    out.fd = own;
    out.ownsFd = true;
  } else {
    out.shared = true;
  }
  return out;
}

// Waits up to `seconds` for the console to take more, waking for the
// door's signals. False when it did not.
bool waitForRoom(const ConsoleOut& out, double seconds) {
  pollfd p{out.fd, POLLOUT, 0};
  return seconds > 0 && pollWithSignals(&p, 1, seconds) > 0 &&
         (p.revents & POLLOUT) != 0 && !doorSignalPending();
}

// Writes bytes, waiting for room up to `patience` seconds without progress
// (0: not at all). False when the console took less: the rest is dropped.
bool writeConsoleBytes(ConsoleOut& out, std::string_view bytes,
                       double patience) {
  while (!bytes.empty()) {
    std::string_view piece = bytes;
    if (out.shared) {
      if ((pollNow(out.fd, POLLOUT) & POLLOUT) == 0 &&
          !waitForRoom(out, patience)) {
        return false;
      }
      piece = bytes.substr(0, kConsolePiece);
    }
    ssize_t n = out.socket ? send(out.fd, piece.data(), piece.size(),
                                  MSG_DONTWAIT | MSG_NOSIGNAL)
                           : write(out.fd, piece.data(), piece.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (!waitForRoom(out, patience))
        return false;
    } else {
      out.failed = true;  // the console has gone; the caller goes on
      return false;
    }
  }
  return true;
}

class PosixPlatformImpl : public PosixPlatform {
 public:
  explicit PosixPlatformImpl(const PosixOptions& options);
  ~PosixPlatformImpl() override;
  PosixPlatformImpl(const PosixPlatformImpl&) = delete;
  PosixPlatformImpl& operator=(const PosixPlatformImpl&) = delete;

  void restoreConsole() override;
  void setRemote(bool remote) override { remote_ = remote; }

  void write(std::string_view bytes) override;
  void startScreen() override;
  ConsoleInput readKeyboard(std::string* key) override;
  Status open(const std::string& port, const std::string& line,
              const std::string& speed) override;
  void finish() override;
  void close() override;
  LineStatus write(std::string_view bytes, size_t* written) override;
  LineStatus readKey(std::string* key) override;
  uint8_t modemStatus() override;
  bool hasModemLines() override {
    return lineIsOpen(line_) && line_.hasModemLines;
  }
  void waitForInput(double maxSeconds) override;
  void pause(double seconds) override;
  double timeOfDay() override;
  std::string todayDate() override;
  int weekday() override;
  Status readTextFile(const std::string& path, size_t maxBytes,
                      std::string* text) override {
    return readPosixTextFile(path, maxBytes, text);
  }
  Status openRecordFile(const std::string& path, size_t recordSize,
                        std::unique_ptr<RecordFile>* file) override;
  Status openRecordFileToRead(const std::string& path, size_t recordSize,
                              std::unique_ptr<RecordFile>* file) override {
    return openPosixRecordFileToRead(path, recordSize, file,
                                     options_.lockWaitSeconds);
  }
  Status writeWholeFile(const std::string& path,
                        std::string_view bytes) override {
    return writePosixFileAtomically(path, bytes);
  }
  Status makeFolder(const std::string& path) override {
    return makePosixFolder(path);
  }
  Status createNewFile(const std::string& path,
                       std::string_view bytes) override {
    return createPosixFile(path, bytes);
  }
  Status outputFileProblem(const std::string& path,
                           const std::vector<std::string>& ownFiles) override {
    return posixOutputFileProblem(path, ownFiles);
  }
  bool outputIsTerminal() override { return isatty(options_.stdoutFd) == 1; }
  bool writeOutput(std::string_view text) override {
    return writeAll(options_.stdoutFd, text);
  }
  void writeError(std::string_view text) override {
    writeAll(STDERR_FILENO, text);
  }
  void deleteFile(const std::string& path) override;
  Status listFolder(const std::string& path,
                    std::vector<std::string>* names) override;
  bool isFolder(const std::string& path) override;
  Status modificationTime(const std::string& path, double* seconds) override;
  Status readDataFile(const std::string& path, size_t maxBytes,
                      std::string* bytes) override {
    return readPosixDataFile(path, maxBytes, bytes);
  }
  Status createPrivateFile(const std::string& path,
                           std::string_view bytes) override {
    return createPosixPrivateFile(path, bytes);
  }
  Status moveFile(const std::string& from, const std::string& to) override {
    return movePosixFile(from, to);
  }
  Status removeFile(const std::string& path) override {
    return removePosixFile(path);
  }
  void report(const std::string& message) override;
  Status dataFileProblem(const std::string& path) override;
  std::string target(const std::string& port) override;
  bool givenFor(const std::string& port) override {
    return (port == "COM1:" && options_.com1Given) ||
           (port == "COM2:" && options_.com2Given);
  }
  bool keyboardIsTerminal() override {
    return options_.keyboardFd >= 0 && isatty(options_.keyboardFd) == 1;
  }
  std::string encoding(const std::string& line) override;
  DoorSignal take() override;

 private:
  bool consoleIsUtf8(bool remote) const;
  // Whether PELKORN_CONSOLE names an encoding: the sysop wants the console.
  bool consoleAskedFor() const {
    return options_.consoleMode == "utf8" || options_.consoleMode == "cp437";
  }
  // A remote run writes the console only to a terminal, unless the sysop
  // asks for it: a BBS's log file or pipe on standard output is no console.
  bool remoteConsoleWanted() const {
    return consoleAskedFor() ||
           (options_.consoleFd >= 0 && isatty(options_.consoleFd));
  }
  void readKeyboard();
  void closeKeyboard();
  // In a stdio run standard input is the caller's, not the keyboard.
  bool keyboardOpen() const { return !keyboardClosed_ && !noConsole_; }
  // The setting of COM1: or COM2:, or null for any other port.
  const std::string* lineSettingOf(const std::string& port) const;

  PosixOptions options_;

  // Keyboard and console.
  bool termiosSaved_ = false;
  termios savedTermios_{};
  bool keyboardClosed_ = false;
  ConsoleOut console_;
  bool consoleWritten_ = false;  // kConsoleHandBack is owed at the end
  KeyDecoder decoder_;
  // What the last wait saw of the keyboard, and when it was last looked
  // at (see readKeyboard).
  bool keyboardReadable_ = false;
  double lastKeyboardLook_ = -1;
  bool remote_ = false;
  // The caller is on standard input and output: console output goes
  // nowhere and no local keys are read, for the rest of the run.
  bool noConsole_ = false;
  // A remote run's console that is no terminal: nothing is written to it.
  bool consoleOff_ = false;

  // The caller's line.
  PosixLine line_;

  bool signalsInstalled_ = false;
  double lastSignalLook_ = -1;  // coarse monotonic seconds
  unsigned signalAsks_ = 0;     // calls of takeSignal

  // Clock.
  double startOfDay_ = 0;      // seconds since local midnight at creation
  double monotonicStart_ = 0;  // CLOCK_MONOTONIC_COARSE at creation
};

PosixPlatformImpl::PosixPlatformImpl(const PosixOptions& options)
    : options_(options) {
  int keyboard = options_.keyboardFd;
  if (keyboard < 0) {
    keyboardClosed_ = true;
  } else if (isatty(keyboard) && tcgetattr(keyboard, &savedTermios_) == 0) {
    // Raw, and VMIN = VTIME = 0 so a read never waits. O_NONBLOCK is not
    // used: standard input and output usually share one open file, which
    // the BBS goes on using after us.
    termios raw = savedTermios_;
    cfmakeraw(&raw);
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    termiosSaved_ = tcsetattr(keyboard, TCSANOW, &raw) == 0;
  }
  console_ = openConsoleOut(options_.consoleFd);

  if (options_.handleSignals)
    signalsInstalled_ = installDoorSignals();

  timespec wall{};
  clock_gettime(CLOCK_REALTIME, &wall);
  tm local{};
  localtime_r(&wall.tv_sec, &local);
  startOfDay_ = local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec +
                static_cast<double>(wall.tv_nsec) / 1e9;
  monotonicStart_ = coarseMonotonicSeconds();
}

PosixPlatformImpl::~PosixPlatformImpl() {
  // The line first: it may share the console's terminal.
  close();
  restoreConsole();
  if (console_.ownsFd)
    closeFd(console_.fd);
  if (signalsInstalled_)
    restoreDoorSignals();
}

void PosixPlatformImpl::restoreConsole() {
  if (consoleWritten_) {
    consoleWritten_ = false;
    // Only a terminal shows it. Also after a text the console could not
    // take: the reset matters most where the screen was left half drawn.
    if (!console_.failed && !noConsole_ && !consoleOff_ &&
        isatty(console_.fd) == 1)
      writeConsoleBytes(console_, kConsoleHandBack,
                        remote_ ? 0 : kLocalConsolePatience);
  }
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

void PosixPlatformImpl::write(std::string_view bytes) {
  if (noConsole_ || consoleOff_ || console_.fd < 0 || console_.failed ||
      console_.behind || bytes.empty()) {
    return;
  }
  std::string translated;
  if (consoleIsUtf8(remote_)) {
    translated = cp437ToUtf8(bytes);
    bytes = translated;
  }
  // In a remote run the console is the sysop's copy, which must never hold
  // up the caller: what it cannot take now is dropped, and so is
  // everything until the next whole screen, since half a text would leave
  // it garbled anyway. In a local run it is the caller's screen.
  double patience = remote_ ? 0 : kLocalConsolePatience;
  consoleWritten_ = true;
  if (!writeConsoleBytes(console_, bytes, patience))
    console_.behind = true;
}

void PosixPlatformImpl::startScreen() {
  if (console_.behind && !console_.failed &&
      (pollNow(console_.fd, POLLOUT) & POLLOUT) != 0) {
    console_.behind = false;
  }
}

void PosixPlatformImpl::closeKeyboard() {
  keyboardClosed_ = true;
  flushKeys(decoder_);
}

// Moves what the keyboard has sent into the decoder, without waiting.
void PosixPlatformImpl::readKeyboard() {
  if (!keyboardOpen() || pendingBytes(decoder_) >= kKeyboardReadAhead) {
    return;
  }
  int fd = options_.keyboardFd;
  // As on the line: the wait's poll counts as a look, and a look a moment
  // after another is left out.
  double now = coarseMonotonicSeconds();
  short revents = POLLIN;
  if (keyboardReadable_) {
    keyboardReadable_ = false;
  } else if (lastKeyboardLook_ >= 0 &&
             now - lastKeyboardLook_ < kKeyboardLookInterval) {
    return;
  } else {
    revents = pollNow(fd, POLLIN);
  }
  lastKeyboardLook_ = now;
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

ConsoleInput PosixPlatformImpl::readKeyboard(std::string* key) {
  if (noConsole_)
    return ConsoleInput::kNone;
  readKeyboard();
  if (takeKey(decoder_, keyDecoderTime(decoder_), key))
    return ConsoleInput::kKey;
  if (keyboardClosed_ && !hasPendingBytes(decoder_))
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

Status PosixPlatformImpl::open(const std::string& port, const std::string& line,
                               const std::string& speed) {
  close();
  const std::string* value = line.empty() ? lineSettingOf(port) : &line;
  if (value == nullptr)
    return Status::error("no serial device for port " + port);
  LineSetting setting;
  std::string err;
  if (!parseLineSetting(*value, &setting, &err))
    return Status::error(port + " " + err);
  LineContext context;
  context.stdinFd = options_.stdinFd;
  context.stdoutFd = options_.stdoutFd;
  context.rawConsoleFd = termiosSaved_ ? options_.keyboardFd : -1;
  context.keyboardFd = options_.keyboardFd;
  context.consoleFd = options_.consoleFd;
  if (!openLine(line_, setting, speed, context, &err))
    return Status::error(port + " " + err);
  // The caller sits where the console would: the console must send them
  // nothing, or every screen would reach them twice.
  if (takesStdio(setting))
    noConsole_ = true;
  consoleOff_ = !remoteConsoleWanted();
  remote_ = true;
  return Status();
}

void PosixPlatformImpl::finish() {
  finishLine(line_);
  closeLine(line_);
}

void PosixPlatformImpl::close() {
  closeLine(line_);
}

uint8_t PosixPlatformImpl::modemStatus() {
  return lineModemStatus(line_);
}

LineStatus PosixPlatformImpl::write(std::string_view bytes, size_t* written) {
  return lineWrite(line_, bytes, written);
}

LineStatus PosixPlatformImpl::readKey(std::string* key) {
  return lineReadKey(line_, key);
}

// ---- Waiting and time --------------------------------------------------

void PosixPlatformImpl::waitForInput(double maxSeconds) {
  if (doorSignalPending())
    return;
  double timeout = maxSeconds > 0 ? maxSeconds : 0;
  // A key (or a lone Esc) ready on either side ends the wait at once; an
  // unfinished escape sequence shortens it to when its ESC counts alone.
  double now = monotonicSeconds();
  for (double keyDue :
       {secondsUntilKey(decoder_, now), lineSecondsUntilKey(line_)}) {
    if (keyDue == 0)
      return;
    if (keyDue > 0)
      timeout = std::min(timeout, keyDue);
  }

  std::array<pollfd, 3> fds{};
  nfds_t n = 0;
  int lineSlot = -1, keyboardSlot = -1, signalSlot = -1;
  // A line that hung up would report POLLHUP at once for ever; it is no
  // longer watched, and the next key read ends the visit. A flood the
  // door does not answer is read a moment apart.
  LineWatch watch = lineWatch(line_, now);
  if (watch.fd >= 0) {
    lineSlot = static_cast<int>(n);
    fds[n++] = {watch.fd, watch.events, 0};
    if (watch.pacedFor > 0)
      timeout = std::min(timeout, watch.pacedFor);
  }
  if (keyboardOpen() && pendingBytes(decoder_) < kKeyboardReadAhead) {
    keyboardSlot = static_cast<int>(n);
    fds[n++] = {options_.keyboardFd, POLLIN, 0};
  }
  // Input that is ready at once ends the poll before it lets a signal in:
  // the poll watches for one that waits, too.
  if (blockedSignalFd() >= 0) {
    signalSlot = static_cast<int>(n);
    fds[n++] = {blockedSignalFd(), POLLIN, 0};
  }
  // Any error, EINTR from a signal above all, just ends the wait: the
  // caller polls its inputs and the signal flag next. What the poll saw
  // is what the next looks at the inputs find.
  int polled = pollWithSignals(fds.data(), n, timeout);
  lastSignalLook_ = coarseMonotonicSeconds();  // the wait looked
  if (polled < 0)
    return;
  if (signalSlot >= 0 && fds[static_cast<size_t>(signalSlot)].revents != 0)
    takeBlockedDoorSignal();
  if (lineSlot >= 0) {
    lineNoteWait(line_, watch, fds[static_cast<size_t>(lineSlot)].revents);
  }
  if (keyboardSlot >= 0) {
    lastKeyboardLook_ = coarseMonotonicSeconds();
    keyboardReadable_ = fds[static_cast<size_t>(keyboardSlot)].revents != 0;
    if (keyboardReadable_)
      readKeyboard();  // takes the bytes, or finds the keyboard closed
  }
}

void PosixPlatformImpl::pause(double seconds) {
  // A signal of the door's cuts the pause short, so the door can end.
  sleepUnlessSignalled(seconds);
}

double PosixPlatformImpl::timeOfDay() {
  // The door's deadlines need no finer clock than the kernel's tick, and
  // it is read for every key the caller sends.
  return startOfDay_ + (coarseMonotonicSeconds() - monotonicStart_);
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

Status PosixPlatformImpl::openRecordFile(const std::string& path,
                                         size_t recordSize,
                                         std::unique_ptr<RecordFile>* file) {
  // A caller who hangs up while the visit waits for another node's lock
  // ends the wait at once: the visit is over.
  return openPosixRecordFile(path, recordSize, file, options_.lockWaitSeconds,
                             lineHangUpFd(line_));
}

void PosixPlatformImpl::deleteFile(const std::string& path) {
  deletePosixFile(path, options_.lockWaitSeconds, lineHangUpFd(line_));
}

// ---- For the sysop and the drop-file search -----------------------------

Status PosixPlatformImpl::listFolder(const std::string& path,
                                     std::vector<std::string>* names) {
  DIR* folder = opendir(path.c_str());
  if (folder == nullptr)
    return posixFailure("cannot list " + path, errno);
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
  Status listed =
      errno == 0 ? Status() : posixFailure("cannot list " + path, errno);
  closedir(folder);
  if (listed.ok())
    *names = std::move(found);
  return listed;
}

bool PosixPlatformImpl::isFolder(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

Status PosixPlatformImpl::modificationTime(const std::string& path,
                                           double* seconds) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0)
    return posixFailure("cannot look at " + path, errno);
  *seconds = static_cast<double>(st.st_mtim.tv_sec) +
             static_cast<double>(st.st_mtim.tv_nsec) / 1e9;
  return Status();
}

void PosixPlatformImpl::report(const std::string& message) {
  // The system log's socket, written without waiting: a stuck log daemon
  // must not hold up the caller. The line has no timestamp; the daemon
  // adds its own.
  if (options_.syslogPath.empty())
    return;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (options_.syslogPath.size() >= sizeof address.sun_path)
    return;
  std::memcpy(address.sun_path, options_.syslogPath.data(),
              options_.syslogPath.size());
  int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0)
    return;
  std::string line = "<" + std::to_string(kSyslogPriority) + ">pelkorn[" +
                     std::to_string(getpid()) + "]: ";
  for (char c : message.substr(0, kLongestLogLine)) {
    auto byte = static_cast<unsigned char>(c);
    line.push_back(byte < 32 || byte == 127 ? '?' : c);
  }
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address),
              sizeof address) == 0) {
    send(fd, line.data(), line.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
  }
  closeFd(fd);
}

Status PosixPlatformImpl::dataFileProblem(const std::string& path) {
  return posixDataFileProblem(path, options_.lockWaitSeconds);
}

std::string PosixPlatformImpl::target(const std::string& port) {
  const std::string* value = lineSettingOf(port);
  return value != nullptr ? *value : "none";
}

std::string PosixPlatformImpl::encoding(const std::string& line) {
  bool remote = !line.empty();
  if (remote) {
    // On standard input and output there is no console at all; elsewhere
    // a remote run's console must be a terminal or asked for.
    LineSetting setting;
    std::string ignored;
    if (noConsole_ ||
        (parseLineSetting(line, &setting, &ignored) && takesStdio(setting))) {
      return "none";
    }
    if (!remoteConsoleWanted())
      return "none";
  }
  return consoleIsUtf8(remote) ? "utf8" : "cp437";
}

// ---- Signals -----------------------------------------------------------

DoorSignal PosixPlatformImpl::take() {
  // Only a wait lets the signals in, or sees one that waits: a moment
  // after the last wait or look, input that keeps the door from waiting
  // (a flood of keys that each take long) has a signal that waits taken
  // here, so the door sees it within that moment at any input rate.
  if (++signalAsks_ % kSignalAsksPerClockRead == 0) {
    double now = coarseMonotonicSeconds();
    if (now - lastSignalLook_ >= kSignalLookInterval) {
      lastSignalLook_ = now;
      takeBlockedDoorSignal();
    }
  }
  return takeDoorSignal();
}

}  // namespace

void openStandardDescriptors() {
  // A descriptor of 0, 1 or 2 that the BBS left closed would be handed to
  // the next file the door opens: the caller's line as standard output
  // would get every screen twice.
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF)
      continue;
    int opened = openRetrying("/dev/null", O_RDWR | O_NOCTTY);
    if (opened >= 0 && opened != fd) {
      dup2(opened, fd);
      closeFd(opened);
    }
  }
}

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
  options.com1Given = !env("PELKORN_COM1").empty();
  if (options.com1Given)
    options.com1Device = env("PELKORN_COM1");
  options.com2Given = !env("PELKORN_COM2").empty();
  if (options.com2Given)
    options.com2Device = env("PELKORN_COM2");
  return options;
}

std::unique_ptr<PosixPlatform> makePosixPlatform(const PosixOptions& options) {
  return std::make_unique<PosixPlatformImpl>(options);
}
