// The caller's line: a serial device with its modem lines, a socket, or the
// door's standard input and output, raw or carrying telnet. Keys come in
// decoded (one byte, NUL + PC scan code, or a UTF-8 character); text goes
// out as it is. What the caller's terminal says of itself (a telnet
// terminal type, a cursor report) is read apart from the keys.
// POSIX: posix_line_port.cc over posix_line.cc; the fake: tests/support.
#ifndef PLATFORM_LINE_H_
#define PLATFORM_LINE_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "codecs/key_decoder.h"
#include "codecs/telnet.h"
#include "platform/status.h"

// How long a device's carrier detect may stay low before the caller counts
// as gone: a write waits this long for it, and so does a key wait.
constexpr double kCarrierTimeoutSeconds = 3.0;

// Outcome of one operation on the caller's line.
enum class LineStatus {
  kOk,
  kTimeout,      // carrier low for 3000 ms or clear-to-send low for 1000 ms
  kIoError,      // the device reported a failed transfer, or the line hung up
  kInterrupted,  // a signal of the door's came first; the line is fine
};

// Modem status bits, laid out as a UART's modem status register holds them.
constexpr uint8_t kCarrierDetect = 0x80;
constexpr uint8_t kClearToSend = 0x10;

// What the caller's terminal has said of itself since the door asked: a
// telnet client's terminal type, and where the terminal reports its cursor.
struct TerminalAnswers {
  TerminalTypeAnswer terminalType = TerminalTypeAnswer::kNotAsked;
  std::string terminalTypeName;  // when kNamed
  bool cursorReported = false;
  CursorReport cursor;  // when cursorReported
};

class Line {
 public:
  virtual ~Line() = default;

  // Opens the caller's line: the setting `line` names when it is not empty
  // ("stdio", "fd:N", "tcp:HOST:PORT", each also after "telnet:", or a
  // device path), else the one the environment gives the port of the
  // door-information file ("COM1:", "COM2:"). A device is set to the speed
  // text, 8N1; a speed that is no known rate keeps the line's speed. A
  // connection is made within a few seconds or not at all. An error names
  // the device or the setting.
  virtual Status open(const std::string& port, const std::string& line,
                      const std::string& speed) = 0;
  // Gives the caller's terminal the time to take the last text (at most
  // two seconds; none once the caller is gone), then closes the line.
  virtual void finish() = 0;
  virtual void close() = 0;
  // Writes bytes; *written says how many went out, also on failure.
  // kInterrupted when a door signal came first (see Signals).
  virtual LineStatus write(std::string_view bytes, size_t* written) = 0;
  // Takes the next key the caller typed: one byte, NUL + PC scan code for a
  // cursor or function key that came as an escape sequence, or the bytes
  // of one UTF-8 character. *key is
  // empty when none is complete (an unfinished sequence waits a few tens of
  // milliseconds for its end); kIoError once the line hung up and nothing
  // is left to read.
  virtual LineStatus readKey(std::string* key) = 0;
  // The modem lines as kCarrierDetect | kClearToSend bits.
  virtual uint8_t modemStatus() = 0;
  // True when the open line is a device with modem lines, whose carrier
  // can drop without the line hanging up (a driver that reports no change
  // of carrier detect, or a carrier low from the start): a key wait looks
  // at the carrier itself.
  virtual bool hasModemLines() = 0;

  // Working out the caller's terminal. Asks a telnet client for its
  // terminal type; false on a line without telnet, which has none to give.
  virtual bool askTerminalType() = 0;
  // A cursor report is due from now on: it is never a key, and one cut in
  // pieces waits up to `seconds` for its end.
  virtual void expectCursorReport(double seconds) = 0;
  // Reads what the caller has sent, as a key read does, and gives what the
  // terminal has answered so far; a cursor report is taken out of the
  // input, and the keys typed meanwhile are dropped. kIoError once the
  // line hung up and nothing is left.
  virtual LineStatus readAnswers(TerminalAnswers* answers) = 0;

  // For the sysop's check, without opening anything: where a port's line
  // would be reached by the environment's settings ("/dev/ttyS0",
  // "stdio", ...; "none" for a port without one), and whether the
  // environment names it itself (PELKORN_COM1 is set) rather than leaving
  // the default device.
  virtual std::string target(const std::string& port) = 0;
  virtual bool givenFor(const std::string& port) = 0;
};

#endif  // PLATFORM_LINE_H_
