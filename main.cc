// PELKORN OIL: an oil-drilling game run as a BBS door.
#include <exception>
#include <string>

#include "door/door.h"
#include "door/start_up.h"
#include "game/random_source.h"
#include "platform/posix_platform.h"

int main(int argc, char** argv) {
  std::string commandLine;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) commandLine += ' ';
    commandLine += argv[i];
  }
  std::unique_ptr<Platform> platform = makePosixPlatform();
  RandomSource random;
  Door door(*platform, random);
  int status = 0;
  try {
    startDoor(door, commandLine);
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
