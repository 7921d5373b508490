// The platform on POSIX: termios for the keyboard and the serial line,
// poll() for every wait, fcntl locks for record files, sigaction for the
// BBS's signals. The only place that reads errno.
#include "platform/posix_platform.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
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

#include "platform/cp437.h"
#include "platform/key_decoder.h"

namespace {

// The signal that arrived since the last takeSignal: 0 none, else a
// DoorSignal value. The process's only global.
volatile sig_atomic_t gPendingSignal = 0;

void onSignal(int signalNumber) {
  if (gPendingSignal != 0) return;  // the first signal tells why we end
  gPendingSignal = static_cast<sig_atomic_t>(
      signalNumber == SIGHUP ? DoorSignal::kHangUp : DoorSignal::kTerminate);
}

// The signals the door acts on.
constexpr std::array<int, 3> kDoorSignals = {SIGHUP, SIGTERM, SIGINT};

constexpr double kCarrierTimeoutSeconds = 3.0;
constexpr double kClearToSendTimeoutSeconds = 1.0;
// A line that takes no byte for this long, with carrier and clear-to-send
// up, counts as a device time-out as well, so a write is always bounded.
constexpr double kStallSeconds = 3.0;
// How often a write looks at the modem lines while it waits for them.
constexpr int kModemPollMs = 50;
// The longest read-ahead kept from the keyboard.
constexpr size_t kKeyboardReadAhead = 64;

// The one helper that turns errno into a message.
std::string posixError(const std::string& context, int errorNumber) {
  return context + ": " + std::strerror(errorNumber);
}

double monotonicSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

timespec toTimespec(double seconds) {
  if (!(seconds > 0)) seconds = 0;  // also for NaN
  seconds = std::min(seconds, 86400.0 * 365);
  double whole = std::floor(seconds);
  timespec ts{};
  ts.tv_sec = static_cast<time_t>(whole);
  ts.tv_nsec = static_cast<long>((seconds - whole) * 1e9);
  if (ts.tv_nsec >= 1000000000L) ts.tv_nsec = 999999999L;
  return ts;
}

void closeFd(int fd) {
  // Not retried on EINTR: Linux has closed the descriptor by then.
  if (fd >= 0) close(fd);
}

int openRetrying(const std::string& path, int flags, mode_t mode = 0) {
  int fd;
  do {
    fd = open(path.c_str(), flags, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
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
      if (poll(&p, 1, 5000) == 0) return true;  // stuck: drop this text
    } else {
      return false;
    }
  }
  return true;
}

// poll() that retries EINTR; for checks that do not wait.
short pollNow(int fd, short events) {
  pollfd p{fd, events, 0};
  int r;
  do {
    r = poll(&p, 1, 0);
  } while (r < 0 && errno == EINTR);
  return r > 0 ? p.revents : 0;
}

// An exclusive lock on the whole file, waiting for other nodes to let go.
// Where the system has them, the lock belongs to this open file (an "open
// file description" lock) rather than to the process: a classic POSIX lock
// would vanish as soon as any other descriptor of the same file in this
// process is closed, say by readTextFile. Both kinds exclude each other
// between processes.
bool lockWholeFile(int fd) {
#ifdef F_OFD_SETLKW
  constexpr int kLockAndWait = F_OFD_SETLKW;
#else
  constexpr int kLockAndWait = F_SETLKW;
#endif
  struct flock lock{};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 0;  // to the end, however far it grows
  lock.l_pid = 0;  // required for open file description locks
  while (fcntl(fd, kLockAndWait, &lock) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

// True when `path` still names the file open on `fd`: another node may
// have deleted it while this one waited for the lock.
bool pathNamesFile(const std::string& path, int fd) {
  struct stat opened{}, named{};
  return fstat(fd, &opened) == 0 && stat(path.c_str(), &named) == 0 &&
         opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

// The termios rate for a speed text, when it names one. 0 is no rate: it
// would hang the line up.
bool rateFor(const std::string& speed, speed_t* rate) {
  struct Rate {
    unsigned long bps;
    speed_t code;
  };
  static constexpr std::array<Rate, 18> kRates = {{
      {50, B50},         {75, B75},         {110, B110},
      {134, B134},       {150, B150},       {200, B200},
      {300, B300},       {600, B600},       {1200, B1200},
      {1800, B1800},     {2400, B2400},     {4800, B4800},
      {9600, B9600},     {19200, B19200},   {38400, B38400},
      {57600, B57600},   {115200, B115200}, {230400, B230400},
  }};
  size_t first = speed.find_first_not_of(' ');
  size_t last = speed.find_last_not_of(' ');
  if (first == std::string::npos) return false;
  std::string digits = speed.substr(first, last - first + 1);
  if (digits.size() > 9 ||
      digits.find_first_not_of("0123456789") != std::string::npos) {
    return false;
  }
  unsigned long bps = std::strtoul(digits.c_str(), nullptr, 10);
  for (const Rate& r : kRates) {
    if (r.bps == bps) {
      *rate = r.code;
      return true;
    }
  }
  return false;
}

bool namesUtf8(const std::string& locale) {
  std::string lower;
  for (char c : locale) {
    lower.push_back(static_cast<char>(
        (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c));
  }
  return lower.find("utf-8") != std::string::npos ||
         lower.find("utf8") != std::string::npos;
}

class PosixRecordFile : public RecordFile {
 public:
  PosixRecordFile(int fd, std::string path, size_t recordSize)
      : fd_(fd), path_(std::move(path)), recordSize_(recordSize) {}
  ~PosixRecordFile() override { closeFd(fd_); }  // also drops the lock
  PosixRecordFile(const PosixRecordFile&) = delete;
  PosixRecordFile& operator=(const PosixRecordFile&) = delete;

  size_t recordCount() override {
    struct stat st{};
    if (fstat(fd_, &st) != 0 || st.st_size < 0) return 0;
    return static_cast<size_t>(st.st_size) / recordSize_;
  }

  bool readRecord(size_t n, std::string* bytes, std::string* err) override {
    if (n < 1 || n > recordCount()) {
      *err = path_ + ": no record " + std::to_string(n);
      return false;
    }
    std::string buffer(recordSize_, '\0');
    size_t got = 0;
    while (got < recordSize_) {
      ssize_t r = pread(fd_, buffer.data() + got, recordSize_ - got,
                        offsetOf(n) + static_cast<off_t>(got));
      if (r > 0) {
        got += static_cast<size_t>(r);
      } else if (r == 0) {
        *err = path_ + ": record " + std::to_string(n) + " is short";
        return false;
      } else if (errno != EINTR) {
        *err = posixError("read " + path_, errno);
        return false;
      }
    }
    *bytes = std::move(buffer);
    return true;
  }

  bool writeRecord(size_t n, std::string_view bytes,
                   std::string* err) override {
    if (bytes.size() != recordSize_) {
      *err = path_ + ": a record of " + std::to_string(bytes.size()) +
             " bytes, not " + std::to_string(recordSize_);
      return false;
    }
    if (n < 1 || n > recordCount() + 1) {
      *err = path_ + ": no place for record " + std::to_string(n);
      return false;
    }
    ssize_t r;
    do {
      r = pwrite(fd_, bytes.data(), bytes.size(), offsetOf(n));
    } while (r < 0 && errno == EINTR);
    if (r < 0) {
      *err = posixError("write " + path_, errno);
      return false;
    }
    if (static_cast<size_t>(r) != bytes.size()) {
      *err = path_ + ": short write, " + std::to_string(r) + " of " +
             std::to_string(bytes.size()) + " bytes";
      return false;
    }
    return true;
  }

  bool truncate(std::string* err) override {
    int r;
    do {
      r = ftruncate(fd_, 0);
    } while (r != 0 && errno == EINTR);
    if (r != 0) {
      *err = posixError("truncate " + path_, errno);
      return false;
    }
    return true;
  }

 private:
  off_t offsetOf(size_t n) const {
    return static_cast<off_t>(n - 1) * static_cast<off_t>(recordSize_);
  }

  int fd_;
  std::string path_;
  size_t recordSize_;
};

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
  DoorSignal takeSignal() override;

 private:
  bool consoleIsUtf8() const;
  void readKeyboard();
  void closeKeyboard();
  bool keyboardOpen() const { return !keyboardClosed_; }
  void noteLineHangUp(short revents);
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

  // Serial line.
  int lineFd_ = -1;
  bool lineHasModemLines_ = false;  // false on a pseudo-terminal
  bool lineHungUp_ = false;
  int aheadByte_ = -1;  // a byte read while looking for a hang-up

  // Signals: blocked except inside ppoll, so none slips in just before it.
  std::array<struct sigaction, 4> savedActions_{};  // the three, and SIGPIPE
  bool signalsBlocked_ = false;
  sigset_t savedMask_{};
  sigset_t waitMask_{};

  // Clock.
  double startOfDay_ = 0;       // seconds since local midnight at creation
  double monotonicStart_ = 0;   // CLOCK_MONOTONIC at creation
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
    struct sigaction action{};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    for (int s : kDoorSignals) sigaddset(&action.sa_mask, s);
    action.sa_flags = 0;  // no SA_RESTART: a wait must see the signal
    for (size_t i = 0; i < kDoorSignals.size(); ++i) {
      sigaction(kDoorSignals[i], &action, &savedActions_[i]);
    }
    struct sigaction ignore{};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &savedActions_[kDoorSignals.size()]);

    sigset_t block = action.sa_mask;
    signalsBlocked_ = sigprocmask(SIG_BLOCK, &block, &savedMask_) == 0;
    waitMask_ = savedMask_;
    for (int s : kDoorSignals) sigdelset(&waitMask_, s);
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
  restoreConsole();
  serialClose();
  if (!options_.handleSignals) return;
  // A signal still pending reaches our handler first and only sets the
  // flag; then the process's own handling comes back.
  if (signalsBlocked_) sigprocmask(SIG_SETMASK, &savedMask_, nullptr);
  for (size_t i = 0; i < kDoorSignals.size(); ++i) {
    sigaction(kDoorSignals[i], &savedActions_[i], nullptr);
  }
  sigaction(SIGPIPE, &savedActions_[kDoorSignals.size()], nullptr);
}

void PosixPlatformImpl::restoreConsole() {
  if (!termiosSaved_) return;
  termiosSaved_ = false;
  int r;
  do {
    r = tcsetattr(options_.keyboardFd, TCSANOW, &savedTermios_);
  } while (r != 0 && errno == EINTR);
}

// ---- Console -----------------------------------------------------------

bool PosixPlatformImpl::consoleIsUtf8() const {
  if (options_.consoleMode == "utf8") return true;
  if (options_.consoleMode == "cp437") return false;
  // In a remote run the console is the sysop's own terminal, which today
  // speaks the locale's character set; in a local run it is the caller's
  // screen and gets the bytes as they are.
  return remote_ && namesUtf8(options_.locale);
}

void PosixPlatformImpl::consoleWrite(std::string_view bytes) {
  if (consoleFailed_ || options_.consoleFd < 0 || bytes.empty()) return;
  std::string translated;
  if (consoleIsUtf8()) {
    translated = cp437ToUtf8(bytes);
    bytes = translated;
  }
  // A console that has gone away is not written again; the visit goes on
  // for the caller.
  if (!writeAll(options_.consoleFd, bytes)) consoleFailed_ = true;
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
  if (revents == 0) return;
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
  readKeyboard();
  if (takeKey(decoder_, monotonicSeconds(), key)) return ConsoleInput::kKey;
  if (keyboardClosed_ && decoder_.pending.empty()) return ConsoleInput::kClosed;
  return ConsoleInput::kNone;
}

// ---- Serial line -------------------------------------------------------

bool PosixPlatformImpl::serialOpen(const std::string& port,
                                   const std::string& speed,
                                   std::string* err) {
  serialClose();
  std::string device;
  if (port == "COM1:") {
    device = options_.com1Device;
  } else if (port == "COM2:") {
    device = options_.com2Device;
  } else {
    *err = "no serial device for port " + port;
    return false;
  }
  // O_NONBLOCK: neither the open nor a read may wait for the carrier, and
  // O_NOCTTY: the line must not become our controlling terminal, whose
  // hang-up would end the door before it records the score.
  int fd = openRetrying(device, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    *err = posixError("cannot open " + device, errno);
    return false;
  }
  termios line{};
  if (tcgetattr(fd, &line) != 0) {
    *err = posixError("cannot set up " + device, errno);
    closeFd(fd);
    return false;
  }
  cfmakeraw(&line);  // 8 bits, no parity, no translation
  line.c_cflag &= ~static_cast<tcflag_t>(CSTOPB | CLOCAL);  // 1 stop bit;
  line.c_cflag |= CS8 | CREAD | HUPCL;  // modem control on
  line.c_cc[VMIN] = 1;
  line.c_cc[VTIME] = 0;
  speed_t rate;
  if (rateFor(speed, &rate)) {
    cfsetispeed(&line, rate);
    cfsetospeed(&line, rate);
  }
  if (tcsetattr(fd, TCSANOW, &line) != 0) {
    *err = posixError("cannot set up " + device, errno);
    closeFd(fd);
    return false;
  }
  int bits = 0;
  lineHasModemLines_ = ioctl(fd, TIOCMGET, &bits) == 0;
  lineFd_ = fd;
  lineHungUp_ = false;
  aheadByte_ = -1;
  remote_ = true;
  return true;
}

void PosixPlatformImpl::serialClose() {
  closeFd(lineFd_);
  lineFd_ = -1;
  lineHungUp_ = false;
  aheadByte_ = -1;
}

void PosixPlatformImpl::noteLineHangUp(short revents) {
  if (revents & (POLLHUP | POLLERR | POLLNVAL)) lineHungUp_ = true;
}

uint8_t PosixPlatformImpl::modemStatus() {
  if (lineFd_ < 0) return 0;
  if (lineHasModemLines_) {
    int bits = 0;
    if (ioctl(lineFd_, TIOCMGET, &bits) != 0) {
      if (errno == EIO) lineHungUp_ = true;  // a hung-up terminal
      return 0;
    }
    uint8_t status = 0;
    if (bits & TIOCM_CD) status |= kCarrierDetect;
    if (bits & TIOCM_CTS) status |= kClearToSend;
    return status;
  }
  // A pseudo-terminal has no modem lines: the carrier is the other side
  // being open, and it is always clear to send.
  if (!lineHungUp_) noteLineHangUp(pollNow(lineFd_, POLLIN));
  return lineHungUp_ ? kClearToSend : kCarrierDetect | kClearToSend;
}

LineStatus PosixPlatformImpl::serialWrite(std::string_view bytes,
                                          size_t* written) {
  *written = 0;
  if (lineFd_ < 0 || lineHungUp_) return LineStatus::kIoError;
  double carrierLowSince = -1;
  double ctsLowSince = -1;
  double lastProgress = monotonicSeconds();
  while (*written < bytes.size()) {
    double now = monotonicSeconds();
    if (lineHasModemLines_) {
      // The modem lines decide before every write, as a PC's serial
      // driver would: carrier for up to 3 s, clear-to-send for up to 1 s.
      uint8_t status = modemStatus();
      bool carrier = status & kCarrierDetect;
      bool cts = status & kClearToSend;
      if (lineHungUp_) return LineStatus::kIoError;
      if (carrier) {
        carrierLowSince = -1;
      } else if (carrierLowSince < 0) {
        carrierLowSince = now;
      }
      if (cts) {
        ctsLowSince = -1;
      } else if (ctsLowSince < 0) {
        ctsLowSince = now;
      }
      if ((!carrier && now - carrierLowSince >= kCarrierTimeoutSeconds) ||
          (!cts && now - ctsLowSince >= kClearToSendTimeoutSeconds)) {
        return LineStatus::kTimeout;
      }
      if (!carrier || !cts) {
        poll(nullptr, 0, kModemPollMs);
        lastProgress = monotonicSeconds();
        continue;
      }
    }
    // One write() for the whole text when the line takes it.
    std::string_view rest = bytes.substr(*written);
    ssize_t n = write(lineFd_, rest.data(), rest.size());
    if (n > 0) {
      *written += static_cast<size_t>(n);
      lastProgress = monotonicSeconds();
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      double left = kStallSeconds - (now - lastProgress);
      if (left <= 0) return LineStatus::kTimeout;
      pollfd p{lineFd_, POLLOUT, 0};
      int waitMs = lineHasModemLines_ ? kModemPollMs
                                      : static_cast<int>(left * 1000) + 1;
      if (poll(&p, 1, waitMs) > 0) noteLineHangUp(p.revents);
      if (lineHungUp_) return LineStatus::kIoError;
      continue;
    }
    // EIO and the like: the device failed the transfer or hung up.
    if (n < 0 && errno == EIO) lineHungUp_ = true;
    return LineStatus::kIoError;
  }
  return LineStatus::kOk;
}

LineStatus PosixPlatformImpl::serialBytesWaiting(size_t* count) {
  *count = 0;
  if (lineFd_ < 0) return LineStatus::kIoError;
  int queued = 0;
  if (ioctl(lineFd_, FIONREAD, &queued) != 0) {
    // A hung-up terminal refuses every request with EIO.
    lineHungUp_ = true;
    queued = 0;
  }
  *count = static_cast<size_t>(std::max(queued, 0)) + (aheadByte_ >= 0 ? 1 : 0);
  if (*count > 0) return LineStatus::kOk;
  if (lineHungUp_) return LineStatus::kIoError;
  // Nothing is counted: find out whether the line has hung up.
  short revents = pollNow(lineFd_, POLLIN);
  noteLineHangUp(revents);
  if (!lineHungUp_ && (revents & POLLIN)) {
    char byte;
    ssize_t n;
    do {
      n = read(lineFd_, &byte, 1);
    } while (n < 0 && errno == EINTR);
    if (n == 1) {
      aheadByte_ = static_cast<unsigned char>(byte);  // it just arrived
      *count = 1;
      return LineStatus::kOk;
    }
    if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
      lineHungUp_ = true;  // end of file or EIO
    }
  }
  return lineHungUp_ ? LineStatus::kIoError : LineStatus::kOk;
}

LineStatus PosixPlatformImpl::serialReadByte(char* byte) {
  if (aheadByte_ >= 0) {
    *byte = static_cast<char>(aheadByte_);
    aheadByte_ = -1;
    return LineStatus::kOk;
  }
  if (lineFd_ < 0) return LineStatus::kIoError;
  ssize_t n;
  do {
    n = read(lineFd_, byte, 1);
  } while (n < 0 && errno == EINTR);
  if (n == 1) return LineStatus::kOk;
  if (n == 0 || errno == EIO) lineHungUp_ = true;
  return LineStatus::kIoError;
}

// ---- Waiting and time --------------------------------------------------

void PosixPlatformImpl::waitForInput(double maxSeconds) {
  if (aheadByte_ >= 0) return;
  double timeout = maxSeconds > 0 ? maxSeconds : 0;
  double keyDue = secondsUntilKey(decoder_, monotonicSeconds());
  if (keyDue == 0) return;  // a key (or a lone Esc) is ready
  if (keyDue > 0) timeout = std::min(timeout, keyDue);

  std::array<pollfd, 2> fds{};
  nfds_t n = 0;
  int lineSlot = -1, keyboardSlot = -1;
  // A line that hung up would report POLLHUP at once for ever; it is no
  // longer watched, and the next serialBytesWaiting ends the visit.
  if (lineFd_ >= 0 && !lineHungUp_) {
    lineSlot = static_cast<int>(n);
    fds[n++] = {lineFd_, POLLIN, 0};
  }
  if (keyboardOpen() && decoder_.pending.size() < kKeyboardReadAhead) {
    keyboardSlot = static_cast<int>(n);
    fds[n++] = {options_.keyboardFd, POLLIN, 0};
  }
  timespec ts = toTimespec(timeout);
  // Any error, EINTR from a signal above all, just ends the wait: the
  // caller polls its inputs and the signal flag next.
  if (ppoll(fds.data(), n, &ts, waitMask()) <= 0) return;
  if (lineSlot >= 0) noteLineHangUp(fds[static_cast<size_t>(lineSlot)].revents);
  if (keyboardSlot >= 0 && fds[static_cast<size_t>(keyboardSlot)].revents) {
    readKeyboard();  // takes the bytes, or finds the keyboard closed
  }
}

void PosixPlatformImpl::sleepFor(double seconds) {
  double end = monotonicSeconds() + seconds;
  for (;;) {
    double left = end - monotonicSeconds();
    if (left <= 0) return;
    timespec ts = toTimespec(left);
    // ppoll rather than nanosleep: only inside it are the signals let in.
    if (ppoll(nullptr, 0, &ts, waitMask()) == 0) return;
    // A signal of the door's cuts the pause short, so the door can end;
    // any other interruption goes round again with the time that is left.
    if (errno == EINTR && gPendingSignal != 0) return;
  }
}

void PosixPlatformImpl::pause(double seconds) { sleepFor(seconds); }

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
  if (fd < 0) return false;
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
  if (ok) *text = std::move(content);
  return ok;
}

std::unique_ptr<RecordFile> PosixPlatformImpl::openRecordFile(
    const std::string& path, size_t recordSize, std::string* err) {
  if (recordSize == 0) {
    *err = path + ": records of 0 bytes";
    return nullptr;
  }
  // Another node may delete the file while this one waits for the lock;
  // the lock is then on a file no one will see, so start again.
  for (int attempt = 0; attempt < 100; ++attempt) {
    int fd = openRetrying(path, O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
      *err = posixError("cannot open " + path, errno);
      return nullptr;
    }
    if (!lockWholeFile(fd)) {
      *err = posixError("cannot lock " + path, errno);
      closeFd(fd);
      return nullptr;
    }
    if (pathNamesFile(path, fd)) {
      return std::make_unique<PosixRecordFile>(fd, path, recordSize);
    }
    closeFd(fd);
  }
  *err = path + ": keeps being deleted while it is opened";
  return nullptr;
}

void PosixPlatformImpl::deleteFile(const std::string& path) {
  int fd = openRetrying(path, O_RDWR | O_CLOEXEC);
  if (fd < 0) return;  // missing, or not ours to delete: silent
  // Under the lock no other node is inside an operation on the file. When
  // the path names another file by now, someone deleted ours already and
  // made a fresh one, which stays.
  if (lockWholeFile(fd) && pathNamesFile(path, fd)) unlink(path.c_str());
  closeFd(fd);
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
    if (!options.locale.empty()) break;
  }
  if (!env("PELKORN_COM1").empty()) options.com1Device = env("PELKORN_COM1");
  if (!env("PELKORN_COM2").empty()) options.com2Device = env("PELKORN_COM2");
  return options;
}

std::unique_ptr<PosixPlatform> makePosixPlatform(const PosixOptions& options) {
  return std::make_unique<PosixPlatformImpl>(options);
}
