// The caller's line on POSIX: opening each kind, reads through a small
// inbox (the telnet filter in front of it), and bounded writes that watch
// the modem lines of a device.
#include "platform/posix_line.h"

#include <fcntl.h>
#include <linux/sockios.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>

#include "platform/posix_connect.h"
#include "platform/posix_signals.h"

namespace {

constexpr double kClearToSendTimeoutSeconds = 1.0;
// A line that takes no byte for this long, with carrier and clear-to-send
// up, counts as a device time-out as well, so a write is always bounded.
constexpr double kStallSeconds = 3.0;
// How often a write looks at the modem lines while it waits for them.
constexpr int kModemPollMs = 50;
// One read's worth of input: a caller's bytes come in blocks, so a flood
// of them costs one system call per block. The key decoder is filled only
// when it holds no key, so this bounds it too.
constexpr size_t kReadChunk = 4096;
// Reads in a row that may pass without a key (telnet negotiation only, a
// sequence dropped) before a key read says none is waiting: the bound on
// one round of a flood between the door's checks.
constexpr int kMaxEmptyReads = 16;
// A look at the input this soon after the last one finds what that one
// found: the door looks before every text it sends, and a key typed since
// is taken a moment later, by the next look or the wait's poll. A flood
// that the door does not answer is read no more often either.
constexpr double kLookInterval = 0.005;
// What a look at the input asks for: bytes, and a socket whose peer has
// gone even while bytes of theirs wait unread.
#ifdef POLLRDHUP
constexpr short kInputEvents = POLLIN | POLLRDHUP;
constexpr short kHangUpEvents = POLLRDHUP;
#else
constexpr short kInputEvents = POLLIN;
constexpr short kHangUpEvents = 0;
#endif
// The largest piece written at once on a shared blocking description, so
// that room poll() saw is rarely too little.
constexpr size_t kSharedPiece = 256;

constexpr std::string_view kStdio = "stdio";
constexpr std::string_view kFdPrefix = "fd:";
constexpr std::string_view kTcpPrefix = "tcp:";
constexpr std::string_view kTelnetPrefix = "telnet:";

std::string quotedValue(const std::string& value) {
  return "\"" + value + "\"";
}

// A descriptor number: decimal digits only, no sign, at most 9 of them.
bool parseDescriptor(std::string_view digits, int* fd) {
  if (digits.empty() || digits.size() > 9 ||
      digits.find_first_not_of("0123456789") != std::string_view::npos) {
    return false;
  }
  *fd = std::atoi(std::string(digits).c_str());
  return true;
}

// The termios rate for a speed text, when it names one. 0 is no rate: it
// would hang the line up.
bool rateFor(const std::string& speed, speed_t* rate) {
  struct Rate {
    unsigned long bps;
    speed_t code;
  };
  static constexpr std::array<Rate, 18> kRates = {{
      {50, B50},
      {75, B75},
      {110, B110},
      {134, B134},
      {150, B150},
      {200, B200},
      {300, B300},
      {600, B600},
      {1200, B1200},
      {1800, B1800},
      {2400, B2400},
      {4800, B4800},
      {9600, B9600},
      {19200, B19200},
      {38400, B38400},
      {57600, B57600},
      {115200, B115200},
      {230400, B230400},
  }};
  size_t first = speed.find_first_not_of(' ');
  size_t last = speed.find_last_not_of(' ');
  if (first == std::string::npos)
    return false;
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

// True when both descriptors are terminals and the same one.
bool sameTerminal(int a, int b) {
  if (a < 0 || b < 0 || !isatty(a) || !isatty(b))
    return false;
  struct stat sa {
  }, sb{};
  return fstat(a, &sa) == 0 && fstat(b, &sb) == 0 && sa.st_rdev == sb.st_rdev;
}

// True when fd is the console's: one of its descriptors, the same open
// file, or the same terminal.
bool isConsole(int fd, const LineContext& context) {
  struct stat line {};
  if (fstat(fd, &line) != 0)
    return false;
  for (int console : {context.keyboardFd, context.consoleFd, context.errorFd}) {
    struct stat st {};
    if (console < 0)
      continue;
    if (fd == console || sameTerminal(fd, console) ||
        (fstat(console, &st) == 0 && st.st_dev == line.st_dev &&
         st.st_ino == line.st_ino)) {
      return true;
    }
  }
  return false;
}

std::string consoleRefusal(const std::string& label) {
  return label +
         " is the door's console; the setting stdio puts the caller "
         "there";
}

// Makes a terminal among the line's descriptors raw (8 bits, no echo, no
// signals, no translation either way; a read never waits), once per
// terminal, and remembers how it was.
void makeRaw(PosixLine& line, int fd, const LineContext& context) {
  if (!isatty(fd) || sameTerminal(fd, context.rawConsoleFd))
    return;
  SavedTty* slot = nullptr;
  for (SavedTty& saved : line.ttys) {
    if (saved.fd >= 0 && sameTerminal(saved.fd, fd))
      return;
    if (saved.fd < 0 && slot == nullptr)
      slot = &saved;
  }
  if (slot == nullptr)
    return;
  termios settings{};
  if (tcgetattr(fd, &settings) != 0)
    return;
  termios raw = settings;
  cfmakeraw(&raw);
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  int r;
  do {
    r = tcsetattr(fd, TCSANOW, &raw);
  } while (r != 0 && errno == EINTR);
  if (r != 0)
    return;
  slot->fd = fd;
  slot->settings = settings;
}

// Takes over descriptors the door did not open: `in` for reading, `out`
// for writing (they may be one). `label` names them in messages.
bool adoptDescriptors(PosixLine& line, int in, int out,
                      const std::string& label, const LineContext& context,
                      std::string* err) {
  for (int fd : {in, out}) {
    if (fcntl(fd, F_GETFL) < 0) {
      *err = posixError(
          label + ": descriptor " + std::to_string(fd) + " is not open", errno);
      return false;
    }
  }
  line.readFd = in;
  line.readIsSocket = isSocket(in);
  line.writeIsSocket = isSocket(out);
  line.writeFd = out;
  struct stat st {};
  bool regular = fstat(out, &st) == 0 && S_ISREG(st.st_mode);
  bool nonBlocking = (fcntl(out, F_GETFL) & O_NONBLOCK) != 0;
  // Sockets take MSG_DONTWAIT per call, and a file or a descriptor that
  // is already non-blocking never holds a write up. Anything else is
  // shared with the BBS and blocking, so it gets a description of our own.
  if (!line.writeIsSocket && !regular && !nonBlocking) {
    int own = privateOutput(out);
    if (own >= 0) {
      line.writeFd = own;
      line.ownsWriteFd = true;
    } else {
      line.sharedBlocking = true;
    }
  }
  makeRaw(line, in, context);
  if (out != in)
    makeRaw(line, out, context);
  return true;
}

bool openDevice(PosixLine& line, const std::string& device,
                const std::string& speed, std::string* err) {
  // O_NONBLOCK: neither the open nor a read may wait for the carrier, and
  // O_NOCTTY: the line must not become our controlling terminal, whose
  // hang-up would end the door before it records the score.
  int fd = openRetrying(device, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    *err = posixError("cannot open " + device, errno);
    return false;
  }
  termios settings{};
  if (tcgetattr(fd, &settings) != 0) {
    *err = posixError("cannot set up " + device, errno);
    closeFd(fd);
    return false;
  }
  // Put back as found when the line closes, before the close itself, so
  // the BBS gets its line as it was and a hang-up on the last close
  // follows the line's own settings.
  line.ttys[0] = {fd, settings};
  cfmakeraw(&settings);  // 8 bits, no parity, no translation
  settings.c_cflag &= ~static_cast<tcflag_t>(CSTOPB | CLOCAL);  // 1 stop bit;
  settings.c_cflag |= CS8 | CREAD | HUPCL;  // modem control on
  settings.c_cc[VMIN] = 1;
  settings.c_cc[VTIME] = 0;
  speed_t rate;
  if (rateFor(speed, &rate)) {
    cfsetispeed(&settings, rate);
    cfsetospeed(&settings, rate);
  }
  line.readFd = line.writeFd = fd;
  line.ownsReadFd = true;
  if (tcsetattr(fd, TCSANOW, &settings) != 0) {
    *err = posixError("cannot set up " + device, errno);
    return false;  // openLine closes it, settings put back
  }
  return true;
}

// Connects to the BBS's port and takes the connection as the line; the
// line owns it and closes it.
bool connectLine(PosixLine& line, const LineSetting& setting,
                 const LineContext& context, std::string* err) {
  TcpAddress address;
  std::string label = quotedValue(setting.text);
  if (!parseTcpAddress(setting.endpoint, &address, err)) {
    *err = label + " " + *err;
    return false;
  }
  int fd = connectWithin(address, kConnectSeconds, setting.endpoint, err);
  if (fd < 0)
    return false;
  if (!adoptDescriptors(line, fd, fd, label, context, err)) {
    closeFd(fd);
    return false;
  }
  line.ownsReadFd = true;
  return true;
}

void noteHangUp(PosixLine& line, short revents) {
  short gone = POLLHUP | POLLERR | POLLNVAL;
#ifdef POLLRDHUP
  gone |= POLLRDHUP;  // a socket whose peer has closed
#endif
  if (revents & gone)
    line.hungUp = true;
}

// Errors that mean the other side has gone, not a passing fault.
bool meansGone(int errorNumber) {
  return errorNumber == EIO || errorNumber == EPIPE ||
         errorNumber == ECONNRESET || errorNumber == ENOTCONN ||
         errorNumber == EBADF;
}

ssize_t writeOnce(PosixLine& line, std::string_view bytes, int* error);

// The telnet negotiation to send next: what is being sent, else the
// answers the filter owes (a bounded batch: one per option and side).
void takeAnswers(PosixLine& line) {
  if (line.controlOut.empty() && telnetOwesAnswers(line.telnet))
    takeTelnetAnswers(line.telnet, &line.controlOut);
}

// Sends what it can of the telnet negotiation now, without waiting; the
// rest goes before the next data. A client that does not read gets no
// more than the answers owed, each the latest for its option.
void flushControl(PosixLine& line) {
  takeAnswers(line);
  if (line.controlOut.empty() || line.hungUp)
    return;
  int error = 0;
  ssize_t n = writeOnce(line, line.controlOut, &error);
  if (n > 0) {
    line.controlOut.erase(0, static_cast<size_t>(n));
    line.lastWriteAt = monotonicSeconds();
  }
}

// One read of what is readable now into the key decoder, without waiting,
// when the decoder needs bytes: false when nothing came. The first look of
// a key read is left out a moment after another (`firstLook`), unless an
// escape sequence waits for its end, whose time-out must not be decided
// while its bytes wait unread.
bool readSome(PosixLine& line, bool firstLook) {
  if (line.readEnded || !needsKeyBytes(line.keys))
    return false;
  double now = monotonicSeconds();
  short revents = POLLIN;
  if (line.readable) {
    line.readable = false;  // the wait's poll looked already
  } else if (firstLook && !waitsOnSequence(line.keys) && line.lastLookAt >= 0 &&
             now - line.lastLookAt < kLookInterval) {
    return false;
  } else {
    revents = pollNow(line.readFd, kInputEvents);
    noteHangUp(line, revents);
  }
  line.lastLookAt = now;
  if (revents == 0)
    return false;
  if (revents & POLLNVAL) {
    line.hungUp = line.readEnded = true;
    return false;
  }
  char buffer[kReadChunk];
  ssize_t n;
  do {
    n = line.readIsSocket
            ? recv(line.readFd, buffer, sizeof buffer, MSG_DONTWAIT)
            : read(line.readFd, buffer, sizeof buffer);
  } while (n < 0 && errno == EINTR);
  // The caller has gone: this read took what they sent before, and what
  // is left behind it is not waited for.
  if (line.hungUp)
    line.readEnded = true;
  if (n > 0) {
    std::string_view bytes(buffer, static_cast<size_t>(n));
    line.lastReadAt = now;
    line.lastReadBytes = static_cast<size_t>(n);
    if (line.setting.telnet) {
      std::string data;
      telnetFilterInput(line.telnet, bytes, &data);
      flushControl(line);
      feedKeyBytes(line.keys, data, now);
    } else {
      feedKeyBytes(line.keys, bytes, now);
    }
    return true;
  }
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
    return false;
  // poll said readable and nothing came: end of file, a hung-up terminal
  // (EIO) or a reset connection. Nothing more will come.
  line.hungUp = line.readEnded = true;
  return false;
}

// One attempt to write without blocking: the bytes written, 0 when the
// line has no room now, -1 with *error on failure.
ssize_t writeOnce(PosixLine& line, std::string_view bytes, int* error) {
  if (line.sharedBlocking) {
    // Only as much as poll promises room for, so the write cannot wait.
    if (pollNow(line.writeFd, POLLOUT) == 0)
      return 0;
    bytes = bytes.substr(0, kSharedPiece);
  }
  for (;;) {
    ssize_t n = line.writeIsSocket
                    ? send(line.writeFd, bytes.data(), bytes.size(),
                           MSG_DONTWAIT | MSG_NOSIGNAL)
                    : write(line.writeFd, bytes.data(), bytes.size());
    if (n >= 0)
      return n;
    if (errno == EINTR)
      continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK)
      return 0;
    *error = errno;
    return -1;
  }
}

// Sends all of `bytes` within the line's time bounds; *sent counts them.
LineStatus sendBytes(PosixLine& line, std::string_view bytes, size_t* sent) {
  *sent = 0;
  double carrierLowSince = -1;
  double ctsLowSince = -1;
  double lastProgress = monotonicSeconds();
  while (*sent < bytes.size()) {
    // A signal of the door's ends the write: the door acts on it next.
    if (doorSignalPending())
      return LineStatus::kInterrupted;
    double now = monotonicSeconds();
    if (line.hasModemLines) {
      // The modem lines decide before every write, as a PC's serial
      // driver would: carrier for up to 3 s, clear-to-send for up to 1 s.
      uint8_t status = lineModemStatus(line);
      bool carrier = status & kCarrierDetect;
      bool cts = status & kClearToSend;
      if (line.hungUp)
        return LineStatus::kIoError;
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
        pollWithSignals(nullptr, 0, kModemPollMs / 1000.0);
        lastProgress = monotonicSeconds();
        continue;
      }
    }
    int error = 0;
    ssize_t n = writeOnce(line, bytes.substr(*sent), &error);
    if (n > 0) {
      *sent += static_cast<size_t>(n);
      lastProgress = monotonicSeconds();
      line.lastWriteAt = lastProgress;
      continue;
    }
    if (n < 0) {
      if (meansGone(error))
        line.hungUp = true;
      return LineStatus::kIoError;
    }
    // No room: wait for some, but not for ever.
    double left = kStallSeconds - (now - lastProgress);
    if (left <= 0)
      return LineStatus::kTimeout;
    pollfd p{line.writeFd, POLLOUT, 0};
    double wait = line.hasModemLines ? kModemPollMs / 1000.0 : left;
    if (pollWithSignals(&p, 1, wait) > 0 &&
        (p.revents & (POLLHUP | POLLERR | POLLNVAL))) {
      line.hungUp = true;
    }
    if (line.hungUp)
      return LineStatus::kIoError;
  }
  return LineStatus::kOk;
}

}  // namespace

// ---- Settings ---------------------------------------------------------------

bool parseLineSetting(const std::string& value, LineSetting* setting,
                      std::string* err) {
  *setting = LineSetting();
  setting->text = value;
  std::string_view rest = value;
  if (rest.starts_with(kTelnetPrefix)) {
    setting->telnet = true;
    rest.remove_prefix(kTelnetPrefix.size());
    if (rest != kStdio && !rest.starts_with(kFdPrefix) &&
        !rest.starts_with(kTcpPrefix)) {
      *err = quotedValue(value) +
             " is no telnet setting: telnet:fd:N, telnet:tcp:HOST:PORT or "
             "telnet:stdio";
      return false;
    }
  }
  if (rest.starts_with(kTcpPrefix)) {
    setting->source = LineSource::kConnection;
    setting->endpoint = std::string(rest.substr(kTcpPrefix.size()));
    TcpAddress address;
    std::string why;
    if (!parseTcpAddress(setting->endpoint, &address, &why)) {
      *err = quotedValue(value) + " " + why;
      return false;
    }
    return true;
  }
  if (rest == kStdio) {
    setting->source = LineSource::kStdio;
    return true;
  }
  if (rest.starts_with(kFdPrefix)) {
    setting->source = LineSource::kDescriptor;
    if (!parseDescriptor(rest.substr(kFdPrefix.size()), &setting->fd)) {
      *err = quotedValue(value) +
             " names no descriptor: fd:N wants the number N of a descriptor "
             "the door inherits";
      return false;
    }
    return true;
  }
  setting->device = value;
  return true;
}

// ---- The open line ----------------------------------------------------------

bool openLine(PosixLine& line, const LineSetting& setting,
              const std::string& speed, const LineContext& context,
              std::string* err) {
  closeLine(line);
  line.setting = setting;
  bool opened = false;
  switch (setting.source) {
  case LineSource::kDevice:
    opened = openDevice(line, setting.device, speed, err);
    if (opened && isConsole(line.readFd, context)) {
      *err = consoleRefusal(quotedValue(setting.text));
      opened = false;
    }
    break;
  case LineSource::kStdio:
    opened = adoptDescriptors(line, context.stdinFd, context.stdoutFd,
                              quotedValue(setting.text), context, err);
    break;
  case LineSource::kDescriptor: {
    std::string label = quotedValue(setting.text);
    if (setting.fd <= STDERR_FILENO) {
      *err = label +
             " is one of the door's standard descriptors; the setting stdio "
             "puts the caller on standard input and output";
      break;
    }
    if (fcntl(setting.fd, F_GETFL) >= 0 && isConsole(setting.fd, context)) {
      *err = consoleRefusal(label);
      break;
    }
    opened =
        adoptDescriptors(line, setting.fd, setting.fd, label, context, err);
    break;
  }
  case LineSource::kConnection:
    opened = connectLine(line, setting, context, err);
    break;
  }
  if (!opened) {
    closeLine(line);
    return false;
  }
  int bits = 0;
  line.hasModemLines = ioctl(line.readFd, TIOCMGET, &bits) == 0;
  struct stat out {};
  line.toFile = fstat(line.writeFd, &out) == 0 && S_ISREG(out.st_mode);
  if (setting.telnet && !line.toFile) {
    // What a BBS says first: the door echoes, no go-aheads either way, and
    // 8-bit data both ways, so byte 255 and code page 437 pass. A file
    // (a BBS's log) is no client to negotiate with.
    line.controlOut = telnetOffer(line.telnet);
    flushControl(line);
  }
  return true;
}

void closeLine(PosixLine& line) {
  if (line.ownsReadFd && line.hasModemLines &&
      (lineModemStatus(line) & kCarrierDetect) == 0) {
    // Nobody takes what is queued: without this the close would wait for
    // it as long as the port's closing wait allows (30 seconds by default).
    tcflush(line.readFd, TCOFLUSH);
  }
  if (line.ownsReadFd && line.readIsSocket) {
    // A connection of the door's own ends with what the BBS sent read
    // away: closing it with bytes unread would reset it, and a reset may
    // lose the last screen on the BBS's side.
    shutdown(line.readFd, SHUT_WR);
    char buffer[kReadChunk];
    for (int round = 0; round < kMaxEmptyReads; ++round) {
      if (recv(line.readFd, buffer, sizeof buffer, MSG_DONTWAIT) <= 0)
        break;
    }
  }
  for (auto saved = line.ttys.rbegin(); saved != line.ttys.rend(); ++saved) {
    if (saved->fd < 0)
      continue;
    int r;
    do {
      r = tcsetattr(saved->fd, TCSANOW, &saved->settings);
    } while (r != 0 && errno == EINTR);
  }
  if (line.ownsWriteFd)
    closeFd(line.writeFd);
  if (line.ownsReadFd)
    closeFd(line.readFd);
  line = PosixLine();
}

LineStatus lineWrite(PosixLine& line, std::string_view bytes, size_t* written) {
  *written = 0;
  if (!lineIsOpen(line) || line.hungUp)
    return LineStatus::kIoError;
  // The door answers: what the caller sends next is read at once.
  line.lastTextAt = monotonicSeconds();
  if (!line.setting.telnet)
    return sendBytes(line, bytes, written);

  // The negotiation first, each batch whole; a client that reads none of
  // it is a stalled line, whose time-out ends the write.
  for (takeAnswers(line); !line.controlOut.empty(); takeAnswers(line)) {
    size_t sent = 0;
    LineStatus status = sendBytes(line, line.controlOut, &sent);
    line.controlOut.erase(0, sent);
    if (status != LineStatus::kOk)
      return status;
  }
  std::string owed = std::move(line.owedOut);
  line.owedOut.clear();
  std::string out = owed + telnetEscapeOutput(bytes);
  size_t sent = 0;
  LineStatus status = sendBytes(line, out, &sent);
  if (sent < owed.size()) {
    line.owedOut = owed.substr(sent);
    return status;
  }
  // Count the bytes of `bytes` whose whole escape went out. When a write
  // stopped between the two bytes of a doubled 0xFF, that 0xFF counts as
  // written and its second half is owed to the next write, so the text
  // carries on as the caller would have had it.
  size_t at = owed.size();
  for (char c : bytes) {
    size_t length = static_cast<uint8_t>(c) == kTelnetIac ? 2 : 1;
    if (at + length <= sent) {
      at += length;
      ++*written;
      continue;
    }
    if (at < sent) {
      line.owedOut = std::string(1, c);
      ++*written;
    }
    break;
  }
  return status;
}

LineStatus lineReadKey(PosixLine& line, std::string* key) {
  key->clear();
  if (!lineIsOpen(line))
    return LineStatus::kIoError;
  // A read that brings no key (telnet negotiation alone, a sequence that
  // is dropped) is followed by another while whole blocks come, a bounded
  // number of times.
  for (int round = 0; round < kMaxEmptyReads; ++round) {
    bool read = readSome(line, round == 0);
    if (line.readEnded)
      flushKeys(line.keys);  // nothing can finish a sequence any more
    if (takeKey(line.keys, keyDecoderTime(line.keys), key))
      return LineStatus::kOk;
    if (!read || line.lastReadBytes < kReadChunk)
      break;
  }
  return line.hungUp && !lineHasInput(line) ? LineStatus::kIoError
                                            : LineStatus::kOk;
}

bool lineAskTerminalType(PosixLine& line) {
  if (!lineIsOpen(line) || !line.setting.telnet || line.toFile)
    return false;
  telnetAskTerminalType(line.telnet, &line.controlOut);
  flushControl(line);
  return true;
}

void lineExpectCursorReport(PosixLine& line, double seconds) {
  expectCursorReport(line.keys, monotonicSeconds(), seconds);
}

LineStatus lineReadAnswers(PosixLine& line, TerminalAnswers* answers) {
  *answers = TerminalAnswers();
  if (!lineIsOpen(line))
    return LineStatus::kIoError;
  readSome(line, true);
  if (line.readEnded)
    flushKeys(line.keys);
  answers->terminalType = line.telnet.terminalTypeAnswer;
  answers->terminalTypeName = line.telnet.terminalType;
  answers->cursorReported = takeCursorReport(line.keys, &answers->cursor);
  // The keys typed meanwhile go: none waits to end the next wait at once,
  // and the next read takes the answer's rest.
  std::string key;
  while (takeKey(line.keys, keyDecoderTime(line.keys), &key)) {
  }
  return line.hungUp && !lineHasInput(line) ? LineStatus::kIoError
                                            : LineStatus::kOk;
}

double lineSecondsUntilKey(const PosixLine& line) {
  return secondsUntilKey(line.keys, keyDecoderTime(line.keys));
}

void finishLine(PosixLine& line) {
  if (!lineIsOpen(line) || line.hungUp || line.lastWriteAt < 0)
    return;
  if (line.hasModemLines && (lineModemStatus(line) & kCarrierDetect) == 0)
    return;  // nobody is there to take it
  constexpr double kMostSeconds = 2.0;
  constexpr double kLingerSeconds = 1.0;
  // Where the bytes not yet taken can be counted: a serial device's driver
  // queue (bounded, where tcdrain could wait for ever on a stalled modem),
  // a socket's unsent and unacknowledged bytes, and what a pipe holds (a
  // BBS that stops reading once the door has ended loses the rest).
  struct stat st {};
  bool pipe = fstat(line.writeFd, &st) == 0 && S_ISFIFO(st.st_mode);
  int queueRequest = -1;
  if (line.hasModemLines) {
    queueRequest = TIOCOUTQ;
  } else if (line.writeIsSocket) {
    queueRequest = SIOCOUTQ;
  } else if (pipe) {
    queueRequest = FIONREAD;
  }
  // A file has nothing to wait for. Everything else stands a second after
  // the last text, whether its queue shows it taken or not: a BBS that
  // clears the caller's screen the moment the door ends (or a terminal
  // that shows no queue at all) still shows the closing screen that long.
  if (queueRequest < 0 && !isatty(line.writeFd))
    return;
  double now = monotonicSeconds();
  double giveUpAt = now + kMostSeconds;
  double standUntil = std::min(giveUpAt, line.lastWriteAt + kLingerSeconds);
  for (;;) {
    int queued = 0;
    bool taken = queueRequest < 0 ||
                 ioctl(line.writeFd, queueRequest, &queued) != 0 || queued <= 0;
    if (taken && now >= standUntil)
      return;
    double wait = taken ? standUntil - now : std::min(giveUpAt - now, 0.01);
    if (wait <= 0)
      return;
    // Only a hang-up or a signal wakes this poll: the caller's keys are no
    // longer read.
    pollfd p{line.readFd, 0, 0};
#ifdef POLLRDHUP
    p.events = POLLRDHUP;
#endif
    int r = pollWithSignals(&p, 1, wait);
    if (doorSignalPending())
      return;
    if (r > 0) {
      noteHangUp(line, p.revents);
      if (line.hungUp)
        return;
    }
    now = monotonicSeconds();
  }
}

uint8_t lineModemStatus(PosixLine& line) {
  if (!lineIsOpen(line))
    return 0;
  if (line.hasModemLines) {
    int bits = 0;
    if (ioctl(line.readFd, TIOCMGET, &bits) != 0) {
      if (errno == EIO)
        line.hungUp = true;  // a hung-up terminal
      return 0;
    }
    uint8_t status = 0;
    if (bits & TIOCM_CD)
      status |= kCarrierDetect;
    if (bits & TIOCM_CTS)
      status |= kClearToSend;
    return status;
  }
  // No modem lines: the carrier is the other side being there, and it is
  // always clear to send.
  if (!line.hungUp) {
    short events = POLLIN;
#ifdef POLLRDHUP
    events |= POLLRDHUP;
#endif
    noteHangUp(line, pollNow(line.readFd, events));
    if (line.writeFd != line.readFd) {
      noteHangUp(line, pollNow(line.writeFd, POLLOUT));
    }
  }
  return line.hungUp ? kClearToSend : kCarrierDetect | kClearToSend;
}

LineWatch lineWatch(const PosixLine& line, double now) {
  LineWatch watch;
  if (!lineIsOpen(line) || line.hungUp || line.readEnded)
    return watch;
  watch.fd = line.readFd;
  watch.events = kInputEvents;
  // The last read brought part of a block, and nothing went to the
  // caller since: bytes the door does not answer, perhaps a flood sent a
  // few at a time. Reading them a moment apart takes them in blocks, at a
  // cost that no longer grows with how they are cut, and delays a key
  // after them by that moment at most. A full block means more wait, and
  // is read on at once.
  bool unanswered = line.lastReadBytes > 0 && line.lastReadBytes < kReadChunk &&
                    line.lastTextAt < line.lastReadAt;
  double paceLeft = line.lastReadAt + kLookInterval - now;
  if (unanswered && paceLeft > 0) {
    watch.events = kHangUpEvents;
    watch.pacedFor = paceLeft;
  }
  return watch;
}

void lineNoteWait(PosixLine& line, const LineWatch& watch, short revents) {
  noteHangUp(line, revents);
  if (watch.pacedFor > 0) {
    // No look at the input: the next key read makes it.
    line.lastLookAt = -1;
    return;
  }
  line.lastLookAt = monotonicSeconds();
  line.readable = revents != 0;
}
