// The fakes of the seams with one concern and a call or three: the system
// log, the signals, and the sysop commands' standard streams.
#ifndef TESTS_SUPPORT_FAKE_SMALL_SEAMS_H_
#define TESTS_SUPPORT_FAKE_SMALL_SEAMS_H_

#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "platform/signals.h"
#include "platform/standard_streams.h"
#include "platform/system_log.h"
#include "tests/support/fake_clock.h"

class FakeLog : public SystemLog {
 public:
  std::vector<std::string> lines;  // what report was given, in order
  void report(const std::string& message) override { lines.push_back(message); }
};

// Signals that arrive at virtual times.
class FakeSignals : public Signals, public FakeWakeSource {
 public:
  explicit FakeSignals(FakeClock& clock) : clock_(clock) {}

  struct TimedSignal {
    double at = 0;
    DoorSignal signal = DoorSignal::kNone;
  };
  std::deque<TimedSignal> due;

  void send(double at, DoorSignal signal) { due.push_back({at, signal}); }

  DoorSignal take() override {
    if (!due.empty() && due.front().at <= clock_.now) {
      DoorSignal signal = due.front().signal;
      due.pop_front();
      return signal;
    }
    return DoorSignal::kNone;
  }
  double nextWake(double /*now*/) const override {
    return due.empty() ? kFakeNever : due.front().at;
  }

 private:
  FakeClock& clock_;
};

class FakeStreams : public StandardStreams {
 public:
  bool terminal = false;     // standard output is a terminal
  bool outputFails = false;  // writing standard output fails
  std::string output;        // what the sysop commands printed
  std::string error;

  bool outputIsTerminal() override { return terminal; }
  bool writeOutput(std::string_view text) override {
    if (outputFails)
      return false;
    output += text;
    return true;
  }
  void writeError(std::string_view text) override { error += text; }
};

#endif  // TESTS_SUPPORT_FAKE_SMALL_SEAMS_H_
