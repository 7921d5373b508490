// PELKORN OIL: an oil-drilling game run as a BBS door.
#include <exception>
#include <iostream>
#include <string>

#include "door/command_line.h"
#include "door/door.h"
#include "door/start_up.h"
#include "game/random_source.h"
#include "platform/posix_platform.h"

int main(int argc, char** argv) {
  openStandardDescriptors();
  CommandLine line = parseCommandLine({argv, argv + argc});
  if (line.command != Command::kPlay) {
    // The sysop's commands leave the keyboard and the signals alone.
    PosixOptions options = posixOptionsFromEnvironment();
    options.keyboardFd = -1;
    options.handleSignals = false;
    return runSysopCommand(line, *makePosixPlatform(options), std::cout);
  }
  std::unique_ptr<Platform> platform = makePosixPlatform();
  RandomSource random;
  Door door(*platform, random);
  int status = 0;
  try {
    startDoor(door, line.configText);
  } catch (const VisitOver& over) {
    status = over.exitStatus;
  } catch (const std::exception&) {
    status = 1;
  }
  // Ending the program closes the line and gives the console back as it was.
  platform->serialClose();
  platform.reset();
  return status;
}
