// The caller's line in the ways today's BBSes hand it over: the door's
// standard input and output (pipes, a pseudo-terminal), an inherited socket,
// and telnet on that socket, through the POSIX platform.
#include "platform/posix_line.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "codecs/key_decoder.h"
#include "codecs/telnet.h"
#include "platform/posix_platform.h"
#include "tests/platform/posix_test_support.h"
#include "tests/support/status_testing.h"

namespace {

void feed(int fd, const std::string& bytes) {
  ASSERT_EQ(write(fd, bytes.data(), bytes.size()),
            static_cast<ssize_t>(bytes.size()));
}

// Every data byte the line has now, after a wait for the first.
std::string takeAll(PosixPlatform& platform) {
  platform.clock().waitForInput(2.0);
  std::string got;
  std::string key;
  while (readLineKey(platform.line(), &key) == LineStatus::kOk && !key.empty())
    got += key;
  return got;
}

bool isNonBlocking(int fd) {
  return (fcntl(fd, F_GETFL) & O_NONBLOCK) != 0;
}

struct Pipe {
  Pipe() { EXPECT_EQ(pipe(fds), 0); }
  ~Pipe() {
    closeRead();
    closeWrite();
  }
  void closeRead() {
    if (fds[0] >= 0)
      close(fds[0]);
    fds[0] = -1;
  }
  void closeWrite() {
    if (fds[1] >= 0)
      close(fds[1]);
    fds[1] = -1;
  }
  int readEnd() const { return fds[0]; }
  int writeEnd() const { return fds[1]; }
  int fds[2] = {-1, -1};
};

struct SocketPair {
  SocketPair() { EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0); }
  ~SocketPair() {
    for (int fd : fds) {
      if (fd >= 0)
        close(fd);
    }
  }
  void closeCaller() {
    close(fds[1]);
    fds[1] = -1;
  }
  int door() const { return fds[0]; }
  int caller() const { return fds[1]; }
  int fds[2] = {-1, -1};
};

// ---- Settings ----------------------------------------------------------

TEST(LineSetting, ReadsEveryKindAndRefusesMalformedOnes) {
  struct Case {
    const char* value;
    bool ok;
    LineSource source;
    int fd;
    bool telnet;
  };
  const Case cases[] = {
      {"/dev/ttyS0", true, LineSource::kDevice, -1, false},
      {"/dev/pts/7", true, LineSource::kDevice, -1, false},
      {"stdio", true, LineSource::kStdio, -1, false},
      {"fd:3", true, LineSource::kDescriptor, 3, false},
      {"fd:0", true, LineSource::kDescriptor, 0, false},
      {"fd:017", true, LineSource::kDescriptor, 17, false},
      {"telnet:fd:5", true, LineSource::kDescriptor, 5, true},
      {"telnet:stdio", true, LineSource::kStdio, -1, true},
      {"tcp:127.0.0.1:8888", true, LineSource::kConnection, -1, false},
      {"tcp:localhost:1", true, LineSource::kConnection, -1, false},
      {"telnet:tcp:[::1]:65535", true, LineSource::kConnection, -1, true},
      {"fd:", false, LineSource::kDescriptor, -1, false},
      {"fd:abc", false, LineSource::kDescriptor, -1, false},
      {"fd:-1", false, LineSource::kDescriptor, -1, false},
      {"fd:+3", false, LineSource::kDescriptor, -1, false},
      {"fd:3 ", false, LineSource::kDescriptor, -1, false},
      {"fd:1234567890", false, LineSource::kDescriptor, -1, false},
      {"telnet:fd:", false, LineSource::kDescriptor, -1, true},
      {"telnet:", false, LineSource::kDevice, -1, true},
      {"telnet:/dev/ttyS0", false, LineSource::kDevice, -1, true},
      {"tcp:127.0.0.1", false, LineSource::kConnection, -1, false},
      {"tcp:127.0.0.1:0", false, LineSource::kConnection, -1, false},
      {"tcp:127.0.0.1:65536", false, LineSource::kConnection, -1, false},
      {"tcp::2000", false, LineSource::kConnection, -1, false},
      {"tcp:::1:2000", false, LineSource::kConnection, -1, false},
      {"tcp:bbs.example.org:2000", false, LineSource::kConnection, -1, false},
      {"telnet:tcp:1.2.3:23", false, LineSource::kConnection, -1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    LineSetting setting;
    std::string err;
    ASSERT_EQ(parseLineSetting(c.value, &setting, &err), c.ok) << err;
    if (!c.ok) {
      EXPECT_NE(err.find(std::string("\"") + c.value + "\""), std::string::npos)
          << err;
      continue;
    }
    EXPECT_EQ(setting.source, c.source);
    EXPECT_EQ(setting.fd, c.fd);
    EXPECT_EQ(setting.telnet, c.telnet);
    EXPECT_EQ(setting.text, c.value);
    if (c.source == LineSource::kDevice) {
      EXPECT_EQ(setting.device, c.value);
    }
    if (c.source == LineSource::kConnection) {
      EXPECT_EQ("tcp:" + setting.endpoint,
                std::string(c.value).substr(c.telnet ? 7 : 0));
    }
  }
}

TEST(LineSetting, OpenRefusesWhatNamesNoUsableDescriptor) {
  Pipe console;
  PtyLine keyboard;  // the console's terminal
  int consoleCopy = dup(console.writeEnd());
  ASSERT_GE(consoleCopy, 0);
  // A number no descriptor has, high enough that no descriptor the
  // platform opens for itself takes it.
  int closedFd = fcntl(console.readEnd(), F_DUPFD, 500);
  ASSERT_GE(closedFd, 0);
  close(closedFd);
  struct Case {
    std::string value;
    std::string mentions;
  };
  const Case cases[] = {
      {"fd:", "\"fd:\""},
      {"fd:abc", "\"fd:abc\""},
      {"fd:-1", "\"fd:-1\""},
      {"telnet:fd:x", "\"telnet:fd:x\""},
      {"fd:" + std::to_string(closedFd), "is not open"},
      {"telnet:fd:" + std::to_string(closedFd), "Bad file descriptor"},
      {"fd:" + std::to_string(console.writeEnd()), "the door's console"},
      // Another descriptor of the console, the console's terminal by its
      // name, and standard error, where the console often is too.
      {"fd:" + std::to_string(consoleCopy), "the door's console"},
      {keyboard.device, "the door's console"},
      {"fd:2", "standard descriptors"},
      {"telnet:fd:0", "standard descriptors"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    PosixOptions options = quietOptions();
    options.consoleFd = console.writeEnd();
    options.keyboardFd = keyboard.slave;
    options.com2Device = c.value;
    auto platform = makePosixPlatform(options);
    std::string err;
    err = platform->line().open("COM2:", "", "19200").message();
    EXPECT_FALSE(err.empty());
    EXPECT_NE(err.find("COM2:"), std::string::npos) << err;
    EXPECT_NE(err.find(c.mentions), std::string::npos) << err;
    EXPECT_EQ(readLineKey(platform->line()), LineStatus::kIoError);
    EXPECT_EQ(platform->line().modemStatus(), 0);
  }
  close(consoleCopy);
}

// ---- Standard input and output -------------------------------------------

// A stdio run on pipes: standard input is also what the console would read
// its keys from, as it is in a real run.
struct StdioPipes {
  StdioPipes() {
    options = quietOptions();
    options.com1Device = "stdio";
    options.stdinFd = in.readEnd();
    options.keyboardFd = in.readEnd();
    options.stdoutFd = out.writeEnd();
    options.consoleFd = console.writeEnd();
  }
  Pipe in, out, console;
  PosixOptions options;
};

TEST(StdioLine, CallerIsOnStandardInputAndOutputAndTheConsoleIsSilent) {
  StdioPipes pipes;
  auto platform = makePosixPlatform(pipes.options);
  std::string err;
  ASSERT_TRUE(succeeded(platform->line().open("COM1:", "", "19200")));
  EXPECT_EQ(platform->line().modemStatus(), kCarrierDetect | kClearToSend);

  size_t written = 0;
  std::string screen = "\x1b[2J\xdb title\r";
  EXPECT_EQ(platform->line().write(screen, &written), LineStatus::kOk);
  EXPECT_EQ(written, screen.size());
  platform->console().write("\x1b[25;5HSTATUS BAR");
  EXPECT_EQ(readAvailable(pipes.out.readEnd()), screen);

  // The caller's keys come on the line, never as local keys.
  feed(pipes.in.writeEnd(), "3q");
  std::string key;
  EXPECT_EQ(platform->console().readKeyboard(&key), ConsoleInput::kNone);
  EXPECT_EQ(takeAll(*platform), "3q");
  EXPECT_EQ(platform->console().readKeyboard(&key), ConsoleInput::kNone);

  // Nothing reached the console, and its descriptor is left be.
  pipes.console.closeWrite();
  EXPECT_EQ(readAvailable(pipes.console.readEnd(), 100), "");
  // The BBS's open files keep their flags.
  EXPECT_FALSE(isNonBlocking(pipes.in.readEnd()));
  EXPECT_FALSE(isNonBlocking(pipes.out.writeEnd()));
}

TEST(StdioLine, EndOfStandardInputDropsTheCarrierWithoutSpinning) {
  StdioPipes pipes;
  auto platform = makePosixPlatform(pipes.options);
  std::string err;
  ASSERT_TRUE(succeeded(platform->line().open("COM1:", "", "19200")));
  feed(pipes.in.writeEnd(), "x");
  pipes.in.closeWrite();
  // What came before the end is still read ...
  EXPECT_EQ(takeAll(*platform), "x");
  // ... then the line is gone.
  EXPECT_EQ(readLineKey(platform->line()), LineStatus::kIoError);
  EXPECT_EQ(platform->line().modemStatus() & kCarrierDetect, 0);
  size_t written = 0;
  EXPECT_EQ(platform->line().write("lost", &written), LineStatus::kIoError);
  WallClock::time_point start = WallClock::now();
  platform->clock().waitForInput(0.3);
  EXPECT_GE(secondsSince(start), 0.25);
}

TEST(StdioLine, OutputNobodyReadsTimesOutInsteadOfHanging) {
  StdioPipes pipes;
  auto platform = makePosixPlatform(pipes.options);
  std::string err;
  ASSERT_TRUE(succeeded(platform->line().open("COM1:", "", "19200")));
  std::string flood(1 << 20, 'x');  // far more than a pipe holds
  size_t written = 0;
  WallClock::time_point start = WallClock::now();
  EXPECT_EQ(platform->line().write(flood, &written), LineStatus::kTimeout);
  EXPECT_LT(secondsSince(start), 6.0);
  EXPECT_GT(written, 0u);
  EXPECT_LT(written, flood.size());
  // Still there, only slow: the carrier is up.
  EXPECT_EQ(platform->line().modemStatus(), kCarrierDetect | kClearToSend);
}

TEST(StdioLine, OutputWhoseReaderLeftDropsTheCarrier) {
  StdioPipes pipes;
  PosixOptions options = pipes.options;
  options.handleSignals = true;  // as in a real run: SIGPIPE is ignored
  auto platform = makePosixPlatform(options);
  std::string err;
  ASSERT_TRUE(succeeded(platform->line().open("COM1:", "", "19200")));
  pipes.out.closeRead();
  size_t written = 0;
  EXPECT_EQ(platform->line().write("anyone?", &written), LineStatus::kIoError);
  EXPECT_EQ(platform->line().modemStatus() & kCarrierDetect, 0);
}

TEST(StdioLine, TerminalIsRawWhileTheLineIsOpenAndRestoredAfter) {
  struct Case {
    const char* name;
    bool consoleOnTheSameTerminal;  // the console made it raw first
  };
  const Case cases[] = {
      {"the line alone", false},
      {"console and line on one terminal", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PtyLine pty;
    termios before{};
    tcgetattr(pty.slave, &before);
    PosixOptions options = quietOptions();
    options.com1Device = "stdio";
    options.stdinFd = pty.slave;
    options.stdoutFd = pty.slave;
    if (c.consoleOnTheSameTerminal) {
      options.keyboardFd = pty.slave;
      options.consoleFd = pty.slave;
    }
    auto platform = makePosixPlatform(options);
    std::string err;
    ASSERT_TRUE(succeeded(platform->line().open("COM1:", "", "19200")));
    termios during{};
    tcgetattr(pty.slave, &during);
    EXPECT_EQ(during.c_lflag & (ICANON | ECHO | ISIG), 0u);
    EXPECT_EQ(during.c_oflag & OPOST, 0u);
    EXPECT_EQ(during.c_iflag & (ICRNL | IXON), 0u);
    // The caller's keys are not echoed back, and LF goes out as it is.
    feed(pty.master, "2\r");
    EXPECT_EQ(takeAll(*platform), "2\r");
    size_t written = 0;
    EXPECT_EQ(platform->line().write("a\nb", &written), LineStatus::kOk);
    EXPECT_EQ(readAvailable(pty.master), "a\nb");
    EXPECT_FALSE(isNonBlocking(pty.slave));

    platform->line().close();
    if (c.consoleOnTheSameTerminal)
      platform->restoreConsole();
    termios after{};
    tcgetattr(pty.slave, &after);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_oflag, before.c_oflag);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    // The line's descriptors were the BBS's: they stay open.
    EXPECT_GE(fcntl(pty.slave, F_GETFD), 0);
  }
}

TEST(StdioLine, HangUpOfThePseudoTerminalDropsTheCarrier) {
  PtyLine pty;
  PosixOptions options = quietOptions();
  options.com1Device = "stdio";
  options.stdinFd = pty.slave;
  options.stdoutFd = pty.slave;
  auto platform = makePosixPlatform(options);
  std::string err;
  ASSERT_TRUE(succeeded(platform->line().open("COM1:", "", "19200")));
  pty.hangUp();
  WallClock::time_point start = WallClock::now();
  platform->clock().waitForInput(2.0);
  EXPECT_LT(secondsSince(start), 1.0);
  EXPECT_EQ(readLineKey(platform->line()), LineStatus::kIoError);
  EXPECT_EQ(platform->line().modemStatus() & kCarrierDetect, 0);
  size_t written = 0;
  EXPECT_EQ(platform->line().write("gone", &written), LineStatus::kIoError);
}

// ---- An inherited socket -------------------------------------------------

TEST(DescriptorLine, SocketCarriesBytesBothWaysBesideTheConsole) {
  SocketPair socket;
  Pipe console;
  PosixOptions options = quietOptions();
  options.com2Device = "fd:" + std::to_string(socket.door());
  options.consoleFd = console.writeEnd();
  options.consoleMode = "cp437";  // a pipe is written only when asked for
  auto platform = makePosixPlatform(options);
  std::string err;
  ASSERT_TRUE(succeeded(platform->line().open("COM2:", "", "38400")));
  EXPECT_EQ(platform->line().modemStatus(), kCarrierDetect | kClearToSend);

  std::string screen = "\x1b[0m\x1b[2J\r\xff\xdb";
  size_t written = 0;
  EXPECT_EQ(platform->line().write(screen, &written), LineStatus::kOk);
  EXPECT_EQ(written, screen.size());
  EXPECT_EQ(readAvailable(socket.caller()), screen);  // 0xFF as it is
  platform->console().write("mirror");
  EXPECT_EQ(readAvailable(console.readEnd()), "mirror");

  feed(socket.caller(), "6\xff\r\n");
  EXPECT_EQ(takeAll(*platform), "6\xff\r\n");
  EXPECT_FALSE(isNonBlocking(socket.door()));

  platform->line().close();
  EXPECT_GE(fcntl(socket.door(), F_GETFD), 0);  // the BBS's, still open
}

TEST(DescriptorLine, PeerClosingTheSocketDropsTheCarrier) {
  struct Case {
    const char* name;
    bool writeFirst;  // the door finds out by writing, not by reading
  };
  const Case cases[] = {
      {"found by reading", false},
      {"found by writing", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SocketPair socket;
    PosixOptions options = quietOptions();
    options.com1Device = "fd:" + std::to_string(socket.door());
    auto platform = makePosixPlatform(options);
    std::string err;
    ASSERT_TRUE(succeeded(platform->line().open("COM1:", "", "19200")));
    socket.closeCaller();
    size_t written = 0;
    if (c.writeFirst) {
      // No SIGPIPE: this test runs without the door's signal handling.
      EXPECT_EQ(platform->line().write("hello", &written),
                LineStatus::kIoError);
    } else {
      WallClock::time_point start = WallClock::now();
      platform->clock().waitForInput(2.0);
      EXPECT_LT(secondsSince(start), 1.0);
      EXPECT_EQ(readLineKey(platform->line()), LineStatus::kIoError);
    }
    EXPECT_EQ(platform->line().modemStatus() & kCarrierDetect, 0);
    EXPECT_EQ(readLineKey(platform->line()), LineStatus::kIoError);
    EXPECT_EQ(platform->line().write("again", &written), LineStatus::kIoError);
  }
}

// ---- Telnet on an inherited socket ---------------------------------------

const std::string kIac = "\xff";
// What the door says first on a telnet line.
const std::string kOffer = [] {
  TelnetFilter filter;
  return telnetOffer(filter);
}();
const std::string kWindowSize = kIac + "\xfa\x1f" + std::string(1, '\0') + "P" +
                                std::string(1, '\0') + "P" + kIac + "\xf0";

TEST(TelnetLine, OnlyDataBytesAreCountedAndTaken) {
  SocketPair socket;
  PosixOptions options = quietOptions();
  options.com1Device = "telnet:fd:" + std::to_string(socket.door());
  auto platform = makePosixPlatform(options);
  std::string err;
  ASSERT_TRUE(succeeded(platform->line().open("COM1:", "", "19200")));

  // Negotiation alone: something is readable, but no key waits.
  feed(socket.caller(), kIac + "\xfb\x1f" + kIac + "\xfd\x01" + kWindowSize);
  platform->clock().waitForInput(2.0);
  std::string key = "?";
  EXPECT_EQ(readLineKey(platform->line(), &key), LineStatus::kOk);
  EXPECT_EQ(key, "");

  // A sub-negotiation split across two reads is still no key.
  feed(socket.caller(), kIac + "\xfa\x1f" + std::string(1, '\0') + "P");
  platform->clock().waitForInput(2.0);
  EXPECT_EQ(readLineKey(platform->line(), &key), LineStatus::kOk);
  EXPECT_EQ(key, "");
  feed(socket.caller(), std::string(1, '\0') + "P" + kIac + "\xf0" + "2");
  platform->clock().waitForInput(2.0);
  ASSERT_EQ(readLineKey(platform->line(), &key), LineStatus::kOk);
  EXPECT_EQ(key, "2");

  // Enter as telnet sends it, and a 0xFF data byte.
  feed(socket.caller(), "\r" + std::string(1, '\0') + "y\r\n" + kIac + kIac);
  EXPECT_EQ(takeAll(*platform), "\ry\r\xff");
}

TEST(TelnetLine, OutputDoublesFFAndCountsTheTextsBytes) {
  SocketPair socket;
  PosixOptions options = quietOptions();
  options.com1Device = "telnet:fd:" + std::to_string(socket.door());
  auto platform = makePosixPlatform(options);
  std::string err;
  ASSERT_TRUE(succeeded(platform->line().open("COM1:", "", "19200")));
  std::string text =
      "a\xff"
      "b\r";
  size_t written = 0;
  EXPECT_EQ(platform->line().write(text, &written), LineStatus::kOk);
  EXPECT_EQ(written, text.size());
  EXPECT_EQ(readAvailable(socket.caller()), kOffer +
                                                "a\xff\xff"
                                                "b\r");
}

// A handle that names a regular file (a BBS's log, by mistake) is no
// client: it gets the text, 0xFF doubled, and no negotiation.
TEST(TelnetLine, ARegularFileGetsNoOffer) {
  TempFolder folder;
  std::string path = folder.file("line.log");
  int file = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(file, 0);
  PosixOptions options = quietOptions();
  options.com1Device = "telnet:fd:" + std::to_string(file);
  auto platform = makePosixPlatform(options);
  std::string err;
  ASSERT_TRUE(succeeded(platform->line().open("COM1:", "", "19200")));
  size_t written = 0;
  EXPECT_EQ(platform->line().write("a\xff", &written), LineStatus::kOk);
  platform->line().close();
  std::string bytes(16, '\0');
  ssize_t n = pread(file, bytes.data(), bytes.size(), 0);
  close(file);
  ASSERT_GE(n, 0);
  EXPECT_EQ(bytes.substr(0, static_cast<size_t>(n)), "a\xff\xff");
}

TEST(TelnetLine, TelnetOnStandardInputAndOutput) {
  StdioPipes pipes;
  pipes.options.com1Device = "telnet:stdio";
  auto platform = makePosixPlatform(pipes.options);
  std::string err;
  ASSERT_TRUE(succeeded(platform->line().open("COM1:", "", "19200")));
  feed(pipes.in.writeEnd(), kWindowSize + "8");
  EXPECT_EQ(takeAll(*platform), "8");
  size_t written = 0;
  EXPECT_EQ(platform->line().write("\xff", &written), LineStatus::kOk);
  EXPECT_EQ(readAvailable(pipes.out.readEnd()), kOffer + "\xff\xff");
  platform->console().write("not for the caller");
  pipes.console.closeWrite();
  EXPECT_EQ(readAvailable(pipes.console.readEnd(), 100), "");
}

// ---- Keys ------------------------------------------------------------------

TEST(LineKeys, EscapeSequencesBecomeOneKeyAcrossReads) {
  PtyLine pty;
  PosixOptions options = quietOptions();
  options.com1Device = pty.device;
  auto platform = makePosixPlatform(options);
  std::string err;
  ASSERT_TRUE(succeeded(platform->line().open("COM1:", "", "19200")));
  const std::string kUp("\0H", 2);
  const std::string kDown("\0P", 2);
  const std::string kLeft("\0K", 2);

  // Keys around a sequence stay as they are.
  feed(pty.master, "a\x1b[Bb");
  EXPECT_EQ(takeAll(*platform), "a" + kDown + "b");

  // A sequence cut between two reads: the door waits for its end.
  feed(pty.master, "\x1b[");
  platform->clock().waitForInput(2.0);
  std::string key = "?";
  EXPECT_EQ(readLineKey(platform->line(), &key), LineStatus::kOk);
  EXPECT_EQ(key, "");
  feed(pty.master, "A");
  EXPECT_EQ(takeAll(*platform), kUp);

  // A lone ESC is ESC, after a wait of a few tens of milliseconds that
  // the door spends blocked, not spinning.
  feed(pty.master, "\x1b");
  WallClock::time_point start = WallClock::now();
  key.clear();
  while (key.empty() && secondsSince(start) < 2.0) {
    platform->clock().waitForInput(2.0);
    ASSERT_EQ(readLineKey(platform->line(), &key), LineStatus::kOk);
  }
  EXPECT_EQ(key, "\x1b");
  EXPECT_GE(secondsSince(start), kLoneEscapeSeconds * 0.9);
  EXPECT_LT(secondsSince(start), 0.5);
  // And the next key works.
  feed(pty.master, "\x1bOD6");
  EXPECT_EQ(takeAll(*platform), kLeft + "6");
}

// ---- The last screen -------------------------------------------------------

TEST(LineFinish, TheCallerGetsTheTimeToTakeTheLastScreen) {
  constexpr int kNever = -1;
  enum class Kind { kTerminal, kSocket, kPipe };
  struct Case {
    const char* name;
    Kind kind;
    bool write;       // the door wrote a text before it finished
    int readAfterMs;  // when the caller reads what waits, or kNever
    bool callerGone;  // the caller left before the door finished
    double atLeast;
    double atMost;
    bool leaves = false;  // at readAfterMs the caller leaves instead
  };
  const Case cases[] = {
      // Every line stands a second after the last text: a BBS may clear
      // the caller's screen the moment the door ends.
      {"terminal, after a text", Kind::kTerminal, true, kNever, false, 0.9,
       1.5},
      {"terminal, nothing written", Kind::kTerminal, false, kNever, false, 0,
       0.3},
      {"terminal, caller gone", Kind::kTerminal, true, kNever, true, 0, 0.3},
      {"socket, read at once", Kind::kSocket, true, 0, false, 0.9, 1.5},
      // A socket's queue and a pipe's content are watched beyond that
      // until the caller has taken them, for 2 s at most.
      {"socket, read late", Kind::kSocket, true, 1400, false, 1.3, 1.9},
      {"socket, never read", Kind::kSocket, true, kNever, false, 1.9, 2.6},
      {"socket, caller gone", Kind::kSocket, true, kNever, true, 0, 0.3},
      {"socket, caller leaves meanwhile", Kind::kSocket, true, 300, false, 0.25,
       0.8, true},
      {"pipe, read at once", Kind::kPipe, true, 0, false, 0.9, 1.5},
      {"pipe, read late", Kind::kPipe, true, 1400, false, 1.3, 1.9},
      {"pipe, never read", Kind::kPipe, true, kNever, false, 1.9, 2.6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PtyLine pty;
    SocketPair socket;
    StdioPipes pipes;
    PosixOptions options = quietOptions();
    int callerEnd = pty.master;
    if (c.kind == Kind::kTerminal) {
      options.com1Device = pty.device;
    } else if (c.kind == Kind::kSocket) {
      options.com1Device = "fd:" + std::to_string(socket.door());
      callerEnd = socket.caller();
    } else {
      options = pipes.options;
      callerEnd = pipes.out.readEnd();
    }
    auto platform = makePosixPlatform(options);
    std::string err;
    ASSERT_TRUE(succeeded(platform->line().open("COM1:", "", "19200")));
    size_t written = 0;
    if (c.write) {
      ASSERT_EQ(platform->line().write("Returning to the BBS", &written),
                LineStatus::kOk);
    }
    if (c.readAfterMs == 0)
      readAvailable(callerEnd);
    if (c.callerGone) {
      if (c.kind == Kind::kSocket) {
        socket.closeCaller();
      } else {
        pty.hangUp();
      }
      platform->clock().waitForInput(0.2);
      readLineKey(platform->line());  // the door sees the hang-up
    }
    std::thread reader;
    if (c.readAfterMs > 0) {
      reader = std::thread([&socket, callerEnd, &c] {
        std::this_thread::sleep_for(std::chrono::milliseconds(c.readAfterMs));
        if (c.leaves) {
          socket.closeCaller();
        } else {
          readAvailable(callerEnd);
        }
      });
    }
    WallClock::time_point start = WallClock::now();
    platform->line().finish();
    double took = secondsSince(start);
    if (reader.joinable())
      reader.join();
    EXPECT_GE(took, c.atLeast);
    EXPECT_LE(took, c.atMost);
  }
}

}  // namespace
