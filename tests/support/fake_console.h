// The sysop's console and keyboard for tests: local keys typed at virtual
// times, everything written kept.
#ifndef TESTS_SUPPORT_FAKE_CONSOLE_H_
#define TESTS_SUPPORT_FAKE_CONSOLE_H_

#include <deque>
#include <string>
#include <utility>

#include "platform/console.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fake_writes.h"

class FakeConsole : public Console, public FakeWakeSource {
 public:
  // Writes go to *journal too when it is given.
  explicit FakeConsole(FakeClock& clock, FakeWrites* journal = nullptr)
      : clock_(clock), journal_(journal) {}

  struct TimedKey {
    double at = 0;  // virtual time from which it is waiting
    std::string key;
  };
  // ---- What a test scripts -------------------------------------------
  std::deque<TimedKey> keys;  // one local key per entry
  bool closesWhenEmpty = false;
  // Whether a sysop may be at the keyboard (standard input a terminal).
  bool keyboardTerminal = true;
  std::string remoteEncoding = "utf8";
  std::string localEncoding = "cp437";

  // ---- What a test reads ---------------------------------------------
  std::string out;
  int screensStarted = 0;  // calls of startScreen

  void type(double at, std::string key) {
    keys.push_back({at, std::move(key)});
  }
  // The bytes written since the last call, and clears them.
  std::string take() { return std::exchange(out, {}); }

  // ---- Console -------------------------------------------------------
  void write(std::string_view bytes) override {
    out.append(bytes);
    if (journal_ != nullptr)
      journal_->push_back({'C', std::string(bytes), clock_.now});
  }
  void startScreen() override { ++screensStarted; }
  ConsoleInput readKeyboard(std::string* key) override {
    if (!keys.empty() && keys.front().at <= clock_.now) {
      *key = keys.front().key;
      keys.pop_front();
      return ConsoleInput::kKey;
    }
    if (keys.empty() && closesWhenEmpty)
      return ConsoleInput::kClosed;
    return ConsoleInput::kNone;
  }
  std::string encoding(const std::string& line) override {
    return line.empty() ? localEncoding : remoteEncoding;
  }
  bool keyboardIsTerminal() override { return keyboardTerminal; }

  double nextWake(double /*now*/) const override {
    return keys.empty() ? kFakeNever : keys.front().at;
  }

 private:
  FakeClock& clock_;
  FakeWrites* journal_;
};

#endif  // TESTS_SUPPORT_FAKE_CONSOLE_H_
