// The caller's line on POSIX as the door's Line: the port's setting from
// the options (or the one a visit names), opened through posix_line.cc.
// The clock's wait and the files' lock waits reach into it through the
// calls below the Line ones.
#ifndef PLATFORM_POSIX_LINE_PORT_H_
#define PLATFORM_POSIX_LINE_PORT_H_

#include <string>
#include <string_view>

#include "platform/line.h"
#include "platform/posix_line.h"
#include "platform/posix_options.h"

class PosixConsole;

class PosixLinePort : public Line {
 public:
  // `console` is told when the line opens, and lends its keyboard's state.
  PosixLinePort(const PosixOptions& options, PosixConsole& console)
      : options_(options), console_(console) {}
  ~PosixLinePort() override { close(); }
  PosixLinePort(const PosixLinePort&) = delete;
  PosixLinePort& operator=(const PosixLinePort&) = delete;

  Status open(const std::string& port, const std::string& line,
              const std::string& speed) override;
  void finish() override;
  void close() override { closeLine(line_); }
  LineStatus write(std::string_view bytes, size_t* written) override {
    return lineWrite(line_, bytes, written);
  }
  LineStatus readKey(std::string* key) override {
    return lineReadKey(line_, key);
  }
  uint8_t modemStatus() override { return lineModemStatus(line_); }
  bool hasModemLines() override {
    return lineIsOpen(line_) && line_.hasModemLines;
  }
  bool askTerminalType() override { return lineAskTerminalType(line_); }
  void expectCursorReport(double seconds) override {
    lineExpectCursorReport(line_, seconds);
  }
  LineStatus readAnswers(TerminalAnswers* answers) override {
    return lineReadAnswers(line_, answers);
  }
  std::string target(const std::string& port) override;
  bool givenFor(const std::string& port) override;

  // ---- For the waits -------------------------------------------------
  // The descriptor whose hang-up ends a lock wait (see lineHangUpFd).
  int hangUpFd() const { return lineHangUpFd(line_); }
  // Seconds until a key of the line is ready (see lineSecondsUntilKey).
  double secondsUntilKey() const { return lineSecondsUntilKey(line_); }
  // What a wait at monotonic time `now` watches, and what it saw.
  LineWatch watch(double now) const { return lineWatch(line_, now); }
  void noteWait(const LineWatch& watch, short revents) {
    lineNoteWait(line_, watch, revents);
  }

 private:
  // The setting of COM1: or COM2:, or null for any other port.
  const std::string* settingOf(const std::string& port) const;

  PosixOptions options_;
  PosixConsole& console_;
  PosixLine line_;
};

#endif  // PLATFORM_POSIX_LINE_PORT_H_
