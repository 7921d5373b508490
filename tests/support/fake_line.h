// The caller's line for tests: bytes that arrive at virtual times and go
// through the real key decoder, everything written kept, and switches for
// a line that fails to open, loses its carrier or stalls.
#ifndef TESTS_SUPPORT_FAKE_LINE_H_
#define TESTS_SUPPORT_FAKE_LINE_H_

#include <deque>
#include <map>
#include <string>
#include <utility>

#include "codecs/key_decoder.h"
#include "platform/line.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fake_writes.h"

class FakeLine : public Line, public FakeWakeSource {
 public:
  // Writes go to *journal too when it is given.
  explicit FakeLine(FakeClock& clock, FakeWrites* journal = nullptr)
      : clock_(clock), journal_(journal) {}

  struct TimedBytes {
    double at = 0;  // virtual time from which they are waiting
    std::string bytes;
  };
  // ---- What a test scripts -------------------------------------------
  std::deque<TimedBytes> in;  // bytes received on the line
  bool openFails = false;
  std::string openError = "no such device";
  bool carrier = true;
  double carrierLostAt = kFakeNever;  // from then on the carrier is gone
  // The line is a serial device whose driver gives no hang-up: a carrier
  // that is gone shows in modemStatus and in writes, but reads go on
  // finding nothing, as on a real port.
  bool deviceLine = false;
  double ctsLowUntil = 0;  // clear-to-send is low before this time
  // Faults handed out by the next writes, one per call; a fault writes the
  // first `after` bytes and then fails.
  struct WriteFault {
    size_t after = 0;
    LineStatus status = LineStatus::kTimeout;
  };
  std::deque<WriteFault> writeFaults;
  // For the sysop's check: port -> where its line is; a port listed is
  // one whose line the environment names.
  std::map<std::string, std::string> targets;
  // The caller's terminal as auto asks it. On a telnet line the client
  // answers the door's request for its terminal type with
  // terminalTypeReply (kAsked: it never answers), terminalTypeDelay
  // seconds after it. A cursor report comes as bytes of `in`.
  bool telnet = false;
  TerminalTypeAnswer terminalTypeReply = TerminalTypeAnswer::kAsked;
  std::string terminalTypeName;
  double terminalTypeDelay = 0.05;

  // ---- What a test reads ---------------------------------------------
  std::string out;  // every byte written
  bool isOpen = false;
  std::string openedPort, openedLine, openedSpeed;
  int openCalls = 0;
  int finishes = 0;                 // calls of finish
  int closes = 0;                   // closes of an open line
  double terminalTypeAskedAt = -1;  // when the door asked; -1: never
  double cursorReportDueAt = -1;    // when a report became due; -1: never

  void type(double at, std::string bytes) {
    in.push_back({at, std::move(bytes)});
  }
  // The bytes written since the last call, and clears them.
  std::string take() { return std::exchange(out, {}); }

  // ---- Line ----------------------------------------------------------
  Status open(const std::string& port, const std::string& line,
              const std::string& speed) override;
  void finish() override {
    ++finishes;
    close();
  }
  void close() override;
  LineStatus write(std::string_view bytes, size_t* written) override;
  LineStatus readKey(std::string* key) override;
  uint8_t modemStatus() override;
  bool hasModemLines() override { return isOpen && deviceLine; }
  bool askTerminalType() override;
  void expectCursorReport(double seconds) override;
  LineStatus readAnswers(TerminalAnswers* answers) override;
  std::string target(const std::string& port) override {
    auto it = targets.find(port);
    return it != targets.end() ? it->second : port;
  }
  bool givenFor(const std::string& port) override {
    return targets.count(port) != 0;
  }

  double nextWake(double now) const override;

 private:
  bool carrierUp() const { return carrier && clock_.now < carrierLostAt; }
  void note(std::string_view bytes);
  // Moves the bytes that have arrived by now into the key decoder.
  void receive();
  // When the terminal type's answer arrives; kFakeNever when it never does.
  double terminalTypeDueAt() const;

  FakeClock& clock_;
  FakeWrites* journal_;
  KeyDecoder keys_;  // the line's bytes on their way to keys
};

#endif  // TESTS_SUPPORT_FAKE_LINE_H_
