// The POSIX platform's parts put together, in the order they depend on
// each other, and the system log and the standard streams.
#include "platform/posix_platform.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/posix_clock.h"
#include "platform/posix_console.h"
#include "platform/posix_files.h"
#include "platform/posix_helpers.h"
#include "platform/posix_line_port.h"
#include "platform/posix_signals.h"

namespace {

// A system-log line: facility user (1), severity error (3).
constexpr int kSyslogPriority = 1 * 8 + 3;
constexpr size_t kLongestLogLine = 900;

class PosixSystemLog : public SystemLog {
 public:
  explicit PosixSystemLog(const PosixOptions& options) : options_(options) {}

  void report(const std::string& message) override {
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

 private:
  PosixOptions options_;
};

class PosixStandardStreams : public StandardStreams {
 public:
  explicit PosixStandardStreams(int stdoutFd) : stdoutFd_(stdoutFd) {}

  bool outputIsTerminal() override { return isatty(stdoutFd_) == 1; }
  bool writeOutput(std::string_view text) override {
    return writeAll(stdoutFd_, text);
  }
  void writeError(std::string_view text) override {
    writeAll(STDERR_FILENO, text);
  }

 private:
  int stdoutFd_;
};

}  // namespace

// Built in this order and taken down in the reverse: the line closes
// first (it may share the console's terminal), then the console is given
// back, and the signal handlers go last.
struct PosixPlatform::Parts {
  explicit Parts(const PosixOptions& options)
      : signals(options.handleSignals),
        console(options),
        line(options, console),
        clock(line, console, signals),
        files(options.lockWaitSeconds, [this] { return line.hangUpFd(); }),
        log(options),
        streams(options.stdoutFd) {}

  PosixSignals signals;
  PosixConsole console;
  PosixLinePort line;
  PosixClock clock;
  PosixFiles files;
  PosixSystemLog log;
  PosixStandardStreams streams;
};

PosixPlatform::PosixPlatform(const PosixOptions& options)
    : parts_(std::make_unique<Parts>(options)) {}

PosixPlatform::~PosixPlatform() = default;

Line& PosixPlatform::line() {
  return parts_->line;
}
Console& PosixPlatform::console() {
  return parts_->console;
}
Clock& PosixPlatform::clock() {
  return parts_->clock;
}
Files& PosixPlatform::files() {
  return parts_->files;
}
SystemLog& PosixPlatform::log() {
  return parts_->log;
}
Signals& PosixPlatform::signals() {
  return parts_->signals;
}
StandardStreams& PosixPlatform::streams() {
  return parts_->streams;
}
Seams PosixPlatform::seams() {
  return {line(), console(), clock(), files(), log(), signals(), streams()};
}

void PosixPlatform::restoreConsole() {
  parts_->console.restore();
}

void PosixPlatform::setRemote(bool remote) {
  parts_->console.setRemote(remote);
}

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

std::string charsetFromEnvironment() {
  const char* value = std::getenv("PELKORN_CHARSET");
  return value != nullptr ? value : "";
}

std::unique_ptr<PosixPlatform> makePosixPlatform(const PosixOptions& options) {
  return std::make_unique<PosixPlatform>(options);
}
