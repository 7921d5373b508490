// A door on the fake platform, ready for a scenario: a caller on the line
// (remote) or at the console (local), deadlines far away.
#ifndef TESTS_SUPPORT_DOOR_FIXTURE_H_
#define TESTS_SUPPORT_DOOR_FIXTURE_H_

#include <string>

#include "door/door.h"
#include "game/random_source.h"
#include "tests/support/fake_platform.h"

// Runs f and expects the visit to end; returns the exit status, or -1 when
// f returned.
template <typename F>
int expectVisitOver(F f) {
  try {
    f();
  } catch (const VisitOver& over) {
    return over.exitStatus;
  }
  return -1;
}

struct DoorFixture {
  FakePlatform platform;
  RandomSource random;
  Door door{platform, random};

  DoorFixture() {
    door.config.callerName = "JOE CALLER";
    door.config.bbsName = "THE OIL WELL";
    door.config.portSpeed = "2400";
    door.config.minutesLeft = "45";
    door.clock.startTime = platform.now;
    door.clock.endTime = platform.now + 1e6;
    door.clock.idleDeadline = platform.now + 1e6;
    door.errorPathArmed = true;
  }

  // A caller on the serial line.
  void makeRemote() {
    door.config.linkMode = "REMOTE";
    door.config.commPort = "COM1:";
    door.config.modemStatusPort = 1022;
    platform.serialIsOpen = true;
  }

  // The sysop at the console, as in a local run.
  void makeLocal() { door.config.linkMode = "LOCAL"; }
};

#endif  // TESTS_SUPPORT_DOOR_FIXTURE_H_
