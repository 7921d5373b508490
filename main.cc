// PELKORN OIL: an oil-drilling game run as a BBS door.
#include <exception>
#include <memory>
#include <string>

#include "game/random_source.h"
#include "platform/posix_platform.h"
#include "visit/command_line.h"
#include "visit/run_visit.h"

int main(int argc, char** argv) {
  openStandardDescriptors();
  CommandLine line = parseCommandLine({argv, argv + argc});
  line.start.environmentCharset = charsetFromEnvironment();
  if (!line.error.empty() || line.command != Command::kPlay) {
    // The sysop's commands leave the keyboard and the signals alone.
    PosixOptions options = posixOptionsFromEnvironment();
    options.keyboardFd = -1;
    options.handleSignals = false;
    std::unique_ptr<PosixPlatform> platform = makePosixPlatform(options);
    if (!line.error.empty()) {
      platform->streams().writeError(usageLine(line.error, line.command));
      return 2;
    }
    return runSysopCommand(line, platform->seams());
  }
  // The platform's end closes the line and gives the console back as it
  // was, whatever way the visit ended.
  std::unique_ptr<PosixPlatform> platform = makePosixPlatform();
  RandomSource random;
  Visit visit(platform->seams(), random);
  try {
    return runVisit(visit, line.start);
  } catch (const std::exception&) {
    return 1;
  }
}
