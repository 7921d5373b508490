// A visit on the fake platform, ready for a scenario: a caller on the line
// (remote) or at the console (local), deadlines far away, and the parts of
// the visit under the names the code gives them.
#ifndef TESTS_SUPPORT_DOOR_FIXTURE_H_
#define TESTS_SUPPORT_DOOR_FIXTURE_H_

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "door/door.h"
#include "door/ending.h"
#include "game/game_state.h"
#include "game/random_source.h"
#include "scores/score_file.h"
#include "screen/door_texts.h"
#include "tests/support/fake_platform.h"
#include "visit/endings.h"
#include "visit/visit.h"

// Runs f and returns the ending it raised; nullopt when f returned.
template <typename F>
std::optional<Ending> endingOf(F f) {
  try {
    f();
  } catch (const VisitEnding& raised) {
    return raised.ending;
  }
  return std::nullopt;
}

// Runs f, and the ending it raises as the visit would; returns the exit
// status, or -1 when f returned. The door is ready for another visit
// after it, its file faults doing what they did before.
template <typename F>
int expectVisitOver(Visit& visit, F f) {
  FileFaults before = visit.door.fileFaults;
  std::optional<Ending> ending = endingOf(f);
  if (!ending)
    return -1;
  int status = endVisit(visit, *ending);
  visit.door.fileFaults = before;
  return status;
}

// The caller of a scenario: on the serial line, 45 minutes granted from
// the platform's time and five to each key, a data file that fails ending
// the visit. The visit's other parts as they are.
inline void setUpRemoteCaller(Door& door, FakePlatform& platform,
                              const std::string& callerName) {
  door.config.callerName = callerName;
  door.config.bbsName = "THE OIL WELL";
  door.config.sysopFirstName = "Sam";
  door.config.sysopLastName = "Sysop";
  door.config.portSpeed = "2400";
  door.config.minutesLeft = "45";
  door.config.graphicsMode = GraphicsMode::kColor;
  door.config.linkMode = LinkMode::kRemote;
  door.config.commPort = "COM1:";
  platform.line.isOpen = true;
  door.clock.startTime = platform.clock.now;
  door.clock.endTime = platform.clock.now + 45 * 60;
  door.clock.idleDeadline = platform.clock.now + kIdleSeconds;
  door.fileFaults = FileFaults::kEndTheVisit;
}

struct DoorFixture {
  FakePlatform platform;
  RandomSource random;
  Visit visit{platform.seams(), random};
  Door& door = visit.door;
  Game& game = visit.game;
  ScoreState& scores = visit.scores;

  DoorFixture() {
    door.config.callerName = "JOE CALLER";
    door.config.bbsName = "THE OIL WELL";
    door.config.portSpeed = "2400";
    door.config.minutesLeft = "45";
    door.clock.startTime = platform.clock.now;
    door.clock.endTime = platform.clock.now + 1e6;
    door.clock.idleDeadline = platform.clock.now + 1e6;
    door.fileFaults = FileFaults::kEndTheVisit;
  }

  // A caller on the serial line.
  void makeRemote() {
    door.config.linkMode = LinkMode::kRemote;
    door.config.commPort = "COM1:";
    platform.line.isOpen = true;
  }

  // The sysop at the console, as in a local run.
  void makeLocal() { door.config.linkMode = LinkMode::kLocalFallback; }

  // The drawings the caller received, one per send, each without the
  // cursor park that ends it (a send without the park fails the test).
  std::vector<std::string> drawingsSent() const {
    std::vector<std::string> drawings;
    for (const std::string& text : platform.writesTo('S')) {
      bool parked = text.ends_with(kCursorPark);
      EXPECT_TRUE(parked) << text;
      drawings.push_back(
          parked ? text.substr(0, text.size() - kCursorPark.size()) : text);
    }
    return drawings;
  }

  // Runs f and the ending it raises; the exit status, or -1.
  template <typename F>
  int runToTheEnd(F f) {
    return expectVisitOver(visit, f);
  }
};

#endif  // TESTS_SUPPORT_DOOR_FIXTURE_H_
