// One fake of each seam, wired together for a scenario: the line, the
// console and the signals wake the clock's waits, and the line's and the
// console's writes are kept in one list in their order. A test that needs
// only one seam can use that fake alone.
#ifndef TESTS_SUPPORT_FAKE_PLATFORM_H_
#define TESTS_SUPPORT_FAKE_PLATFORM_H_

#include <string>
#include <vector>

#include "platform/seams.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fake_console.h"
#include "tests/support/fake_files.h"
#include "tests/support/fake_line.h"
#include "tests/support/fake_small_seams.h"
#include "tests/support/fake_writes.h"

struct FakePlatform {
  FakePlatform() {
    clock.wakeSources = {&line, &console, &signals};
    files.readClock = &clock;
  }
  FakePlatform(const FakePlatform&) = delete;
  FakePlatform& operator=(const FakePlatform&) = delete;

  FakeWrites writes;  // every write to the line and the console, in order
  FakeClock clock;
  FakeLine line{clock, &writes};
  FakeConsole console{clock, &writes};
  FakeFiles files;
  FakeLog log;
  FakeSignals signals{clock};
  FakeStreams streams;

  Seams seams() { return {line, console, clock, files, log, signals, streams}; }

  // Every write to one channel ('C' console, 'S' line), in order.
  std::vector<std::string> writesTo(char channel) const {
    std::vector<std::string> found;
    for (const FakeWrite& write : writes) {
      if (write.channel == channel)
        found.push_back(write.bytes);
    }
    return found;
  }
};

#endif  // TESTS_SUPPORT_FAKE_PLATFORM_H_
