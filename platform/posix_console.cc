// The console and keyboard on POSIX: termios for the keyboard, and a
// console written without blocking.
#include "platform/posix_console.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <string_view>

#include "codecs/cp437.h"
#include "platform/posix_helpers.h"
#include "platform/posix_line.h"
#include "platform/posix_signals.h"

namespace {

// A look at the keyboard this soon after the last one finds what that one
// found; a key typed since is taken by the next look or the wait's poll.
constexpr double kKeyboardLookInterval = 0.005;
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

bool namesUtf8(const std::string& locale) {
  std::string lower;
  for (char c : locale) {
    lower.push_back(
        static_cast<char>((c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c));
  }
  return lower.find("utf-8") != std::string::npos ||
         lower.find("utf8") != std::string::npos;
}

}  // namespace

// Sets up how the console on fd is written. A regular file never holds a
// write up, nor does a descriptor that is non-blocking already; a socket
// takes MSG_DONTWAIT; anything else is shared with the BBS (a terminal, a
// pipe) and gets a description of its own when the system gives one.
PosixConsole::Out PosixConsole::openOut(int fd) {
  Out out;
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

namespace {

// Waits up to `seconds` for the console on fd to take more, waking for the
// door's signals. False when it did not.
bool waitForRoom(int fd, double seconds) {
  pollfd p{fd, POLLOUT, 0};
  return seconds > 0 && pollWithSignals(&p, 1, seconds) > 0 &&
         (p.revents & POLLOUT) != 0 && !doorSignalPending();
}

}  // namespace

bool PosixConsole::writeBytes(Out& out, std::string_view bytes,
                              double patience) {
  while (!bytes.empty()) {
    std::string_view piece = bytes;
    if (out.shared) {
      if ((pollNow(out.fd, POLLOUT) & POLLOUT) == 0 &&
          !waitForRoom(out.fd, patience)) {
        return false;
      }
      piece = bytes.substr(0, kConsolePiece);
    }
    ssize_t n = out.socket ? send(out.fd, piece.data(), piece.size(),
                                  MSG_DONTWAIT | MSG_NOSIGNAL)
                           : ::write(out.fd, piece.data(), piece.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (!waitForRoom(out.fd, patience))
        return false;
    } else {
      out.failed = true;  // the console has gone; the caller goes on
      return false;
    }
  }
  return true;
}

PosixConsole::PosixConsole(const PosixOptions& options) : options_(options) {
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
  out_ = openOut(options_.consoleFd);
}

PosixConsole::~PosixConsole() {
  restore();
  if (out_.ownsFd)
    closeFd(out_.fd);
}

void PosixConsole::restore() {
  if (written_) {
    written_ = false;
    // Only a terminal shows it. Also after a text the console could not
    // take: the reset matters most where the screen was left half drawn.
    if (!out_.failed && !noConsole_ && !consoleOff_ && isatty(out_.fd) == 1)
      writeBytes(out_, kConsoleHandBack, remote_ ? 0 : kLocalConsolePatience);
  }
  if (!termiosSaved_)
    return;
  termiosSaved_ = false;
  int r;
  do {
    r = tcsetattr(options_.keyboardFd, TCSANOW, &savedTermios_);
  } while (r != 0 && errno == EINTR);
}

bool PosixConsole::consoleAskedFor() const {
  return options_.consoleMode == "utf8" || options_.consoleMode == "cp437";
}

bool PosixConsole::remoteConsoleWanted() const {
  return consoleAskedFor() ||
         (options_.consoleFd >= 0 && isatty(options_.consoleFd));
}

bool PosixConsole::consoleIsUtf8(bool remote) const {
  if (options_.consoleMode == "utf8")
    return true;
  if (options_.consoleMode == "cp437")
    return false;
  // In a remote run the console is the sysop's own terminal, which today
  // speaks the locale's character set; in a local run it is the caller's
  // screen and gets the bytes as they are.
  return remote && namesUtf8(options_.locale);
}

void PosixConsole::write(std::string_view bytes) {
  if (noConsole_ || consoleOff_ || out_.fd < 0 || out_.failed || out_.behind ||
      bytes.empty()) {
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
  written_ = true;
  if (!writeBytes(out_, bytes, patience))
    out_.behind = true;
}

void PosixConsole::startScreen() {
  if (out_.behind && !out_.failed &&
      (pollNow(out_.fd, POLLOUT) & POLLOUT) != 0) {
    out_.behind = false;
  }
}

void PosixConsole::closeKeyboard() {
  keyboardClosed_ = true;
  flushKeys(decoder_);
}

// Moves what the keyboard has sent into the decoder, without waiting.
void PosixConsole::fillDecoder() {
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

ConsoleInput PosixConsole::readKeyboard(std::string* key) {
  if (noConsole_)
    return ConsoleInput::kNone;
  fillDecoder();
  if (takeKey(decoder_, keyDecoderTime(decoder_), key))
    return ConsoleInput::kKey;
  if (keyboardClosed_ && !hasPendingBytes(decoder_))
    return ConsoleInput::kClosed;
  return ConsoleInput::kNone;
}

std::string PosixConsole::encoding(const std::string& line) {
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

bool PosixConsole::keyboardIsTerminal() {
  return options_.keyboardFd >= 0 && isatty(options_.keyboardFd) == 1;
}

void PosixConsole::lineOpened(bool callerOnStdio) {
  // The caller sits where the console would: the console must send them
  // nothing, or every screen would reach them twice.
  if (callerOnStdio)
    noConsole_ = true;
  consoleOff_ = !remoteConsoleWanted();
  remote_ = true;
}

int PosixConsole::keyboardWatchFd() const {
  if (keyboardOpen() && pendingBytes(decoder_) < kKeyboardReadAhead)
    return options_.keyboardFd;
  return -1;
}

double PosixConsole::secondsUntilKey(double now) const {
  return ::secondsUntilKey(decoder_, now);
}

void PosixConsole::noteWait(bool readable) {
  lastKeyboardLook_ = coarseMonotonicSeconds();
  keyboardReadable_ = readable;
  if (keyboardReadable_)
    fillDecoder();  // takes the bytes, or finds the keyboard closed
}
