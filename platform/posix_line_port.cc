// Opening the caller's line from a port's setting.
#include "platform/posix_line_port.h"

#include "platform/posix_console.h"

// Turns a port name or a visit's own setting into an open line: the text is parsed, opened with
// the descriptors from the options and the console, and only then is the console told. Every call
// shares the one line_, so a port holds one line at a time.
const std::string* PosixLinePort::settingOf(const std::string& port) const {
  if (port == "COM1:")
    return &options_.com1Device;
  if (port == "COM2:")
    return &options_.com2Device;
  return nullptr;
}

Status PosixLinePort::open(const std::string& port, const std::string& line,
                           const std::string& speed) {
  // Comes before any check, so a failed open also leaves the earlier line closed.
  close();
  // A setting given by the visit skips the port lookup: "COM3:" with "fd:5" gets past the null
  // check, "COM3:" alone does not.
  const std::string* value = line.empty() ? settingOf(port) : &line;
  if (value == nullptr)
    return Status::error("no serial device for port " + port);
  LineSetting setting;
  std::string err;
  if (!parseLineSetting(*value, &setting, &err))
    return Status::error(port + " " + err);
  LineContext context;
  context.stdinFd = options_.stdinFd;
  context.stdoutFd = options_.stdoutFd;
  context.rawConsoleFd = console_.rawKeyboardFd();
  context.keyboardFd = options_.keyboardFd;
  context.consoleFd = options_.consoleFd;
  if (!openLine(line_, setting, speed, context, &err))
    return Status::error(port + " " + err);
  // Reached only on success; a failed open leaves the console as it was.
  console_.lineOpened(takesStdio(setting));
  return Status();
}

void PosixLinePort::finish() {
  // close() alone skips this step.
  finishLine(line_);
  closeLine(line_);
}

std::string PosixLinePort::target(const std::string& port) {
  // Reads the options only, so a setting passed to open() does not show here.
  const std::string* value = settingOf(port);
  return value != nullptr ? *value : "none";
}

bool PosixLinePort::givenFor(const std::string& port) {
  return (port == "COM1:" && options_.com1Given) ||
         (port == "COM2:" && options_.com2Given);
}
