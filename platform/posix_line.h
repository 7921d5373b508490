// The caller's line on POSIX. Besides a serial device (or a pseudo-terminal)
// that the door opens itself, today's BBSes put the caller on the door's
// standard input and output, or hand down an open descriptor (a socket or a
// terminal), raw or carrying telnet. Every kind is read and written without
// blocking, also when its open file is shared with the BBS and so must keep
// its flags.
#ifndef PLATFORM_POSIX_LINE_H_
#define PLATFORM_POSIX_LINE_H_

#include <sys/types.h>
#include <termios.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "codecs/key_decoder.h"
#include "codecs/telnet.h"
#include "platform/line.h"
#include "platform/posix_helpers.h"

// ---- Settings ---------------------------------------------------------------

// Where a port's caller is.
enum class LineSource {
  kDevice,      // a serial device or pseudo-terminal that the door opens
  kStdio,       // the door's own standard input and output
  kDescriptor,  // a descriptor the door inherits from the BBS
  kConnection,  // a TCP connection the door makes to the BBS
};

struct LineSetting {
  std::string text;  // the setting as written, for messages
  LineSource source = LineSource::kDevice;
  std::string device;    // kDevice: the path
  int fd = -1;           // kDescriptor: the number
  std::string endpoint;  // kConnection: "HOST:PORT"
  bool telnet = false;   // telnet commands come in; 0xFF goes out doubled
};

// Reads a port's setting: "stdio", "fd:N", "tcp:HOST:PORT", each of them
// also after "telnet:", and any other text as a device path. False + *err
// quoting the value when it starts like a descriptor, connection or telnet
// setting and is none ("fd:", "fd:abc", "fd:-1", "tcp:host", "telnet:x").
bool parseLineSetting(const std::string& value, LineSetting* setting,
                      std::string* err);

// True for a setting that puts the caller where the console would be.
inline bool takesStdio(const LineSetting& setting) {
  return setting.source == LineSource::kStdio;
}

// ---- The open line ----------------------------------------------------------

// A terminal's settings as the line found them, put back when it closes.
struct SavedTty {
  int fd = -1;  // -1: slot unused
  termios settings{};
};

struct PosixLine {
  LineSetting setting;
  int readFd = -1;  // -1 while the line is closed
  int writeFd = -1;
  bool ownsReadFd = false;      // the device the line opened: closed with it
  bool ownsWriteFd = false;     // a private non-blocking description of a
                                // shared output: closed with the line
  bool readIsSocket = false;    // read with recv(MSG_DONTWAIT)
  bool writeIsSocket = false;   // written with send(MSG_DONTWAIT)
  bool sharedBlocking = false;  // written on a shared blocking description:
                                // small pieces, each after poll saw room
  bool hasModemLines = false;   // false on pseudo-terminals, pipes, sockets
  bool toFile = false;          // the output is a regular file (a log)
  bool hungUp = false;          // the caller is gone
  bool readEnded = false;       // end of file or a read error: no more input
  KeyDecoder keys;              // data bytes read, and not taken as keys yet
  TelnetFilter telnet;          // telnet's place in the input, its options
                                // and the answers it owes
  std::string controlOut;       // telnet: the negotiation being sent, the offer
                                // or answers taken from the filter, which are
                                // taken only once this is empty; it goes out
                                // before the next data
  std::string owedOut;      // telnet: the second byte of a doubled 0xFF that a
                            // short write left unsent; it goes out first
  double lastWriteAt = -1;  // when bytes last went out, monotonic seconds
  double lastTextAt = -1;   // when the door's own text last went out
  // What the last wait saw of the input: the wait's poll told that bytes
  // (or the end) wait, so the next look reads without polling again; and
  // when the input was last looked at, so a look a moment after another
  // is left out.
  bool readable = false;
  double lastLookAt = -1;
  // The last read that brought bytes: when, and how many. A flood that
  // the door answers with nothing is read a moment apart (see lineWatch).
  double lastReadAt = -1;
  size_t lastReadBytes = 0;
  std::array<SavedTty, 2> ttys{};
};

// What the line must know of the console when it opens.
struct LineContext {
  int stdinFd = 0;   // the caller's input in a stdio run
  int stdoutFd = 1;  // the caller's output in a stdio run
  // A terminal that the console already holds raw, or -1: the line leaves
  // the settings of that terminal to the console.
  int rawConsoleFd = -1;
  // The console's own descriptors (-1 for none), which an "fd:N" line may
  // not take, nor a device that is their terminal: the caller would get
  // every byte twice, and the sysop the caller's keys.
  int keyboardFd = -1;
  int consoleFd = -1;
  int errorFd = 2;  // standard error, often the console's terminal too
};

// Opens the line. A device is opened non-blocking, raw 8N1 with modem
// control at the speed (when the text names a rate). Standard input and
// output, or an inherited descriptor, are taken as they are: a terminal
// among them is made raw until the line closes, and output that could
// block gets a private non-blocking description when the system allows
// one. A descriptor 0 to 2, or one of the console's, and a device that is
// the console's terminal are refused: "stdio" is the setting for a caller
// there. Telnet's offer goes out unless the line's output is a regular
// file. A connection is made within kConnectSeconds. False + *err (naming
// the device or the setting) on failure.
bool openLine(PosixLine& line, const LineSetting& setting,
              const std::string& speed, const LineContext& context,
              std::string* err);
// Puts back the terminal settings and closes what the line opened itself;
// inherited descriptors stay open for the BBS. A device without carrier
// loses what it could not send, so its close does not wait for a modem
// that is not there. Safe on a closed line.
void closeLine(PosixLine& line);
// True when the caller's bytes wait to be taken as keys.
inline bool lineHasInput(const PosixLine& line) {
  return hasPendingBytes(line.keys);
}
inline bool lineIsOpen(const PosixLine& line) {
  return line.readFd >= 0;
}

// Writes bytes (0xFF doubled on telnet, after any telnet negotiation not
// sent yet), bounded in time: a device waits up
// to 3 s for carrier and 1 s for clear-to-send, any line up to 3 s for room.
// *written counts the bytes of `bytes` that went out, also on failure.
// kIoError once the caller is gone, kTimeout for a line that took nothing.
LineStatus lineWrite(PosixLine& line, std::string_view bytes, size_t* written);
// Takes the next key: what is readable now goes through the telnet filter
// into the line's key decoder, which hands out a byte, or NUL + scan code
// for a cursor or function key's escape sequence. Reads only while the
// decoder holds no key, one block at a time, and at most a few blocks in
// one call, so a flood is taken in bounded rounds with the door's checks
// between them. Once the caller has hung up, one more read takes what they
// sent before. *key is empty when no key is complete; kIoError once the
// caller is gone and nothing is left.
LineStatus lineReadKey(PosixLine& line, std::string* key);
// Asks a telnet client for its terminal type (DO TERMINAL-TYPE, sent now
// or before the next data); false on a line without telnet, or whose
// output is a file.
bool lineAskTerminalType(PosixLine& line);
// A cursor report is due from now; one cut in pieces waits up to `seconds`
// for its end.
void lineExpectCursorReport(PosixLine& line, double seconds);
// Reads what is readable now, as lineReadKey does, and gives the terminal
// type so far and a cursor report, which is taken out of the input; the
// keys typed meanwhile are dropped, and what waits is at most the start
// of a sequence. kIoError once the caller is gone and nothing is left.
LineStatus lineReadAnswers(PosixLine& line, TerminalAnswers* answers);
// Seconds until an unfinished escape sequence counts as a lone Esc, 0 when
// a key is ready, negative when nothing waits.
double lineSecondsUntilKey(const PosixLine& line);
// Gives the caller's end the time to take the last text before the line
// closes: a second after the last write on every kind of line, and longer
// while a serial device's, a socket's or a pipe's output queue still holds
// bytes; at most two seconds, and not at all once the caller is gone (a
// hang-up, a device without carrier) or a door signal comes.
void finishLine(PosixLine& line);
// kCarrierDetect | kClearToSend: from the modem lines of a device, else
// carrier while the caller has not gone, and always clear to send.
uint8_t lineModemStatus(PosixLine& line);

// The descriptor whose hang-up is the caller's, for a wait that does not
// read the line (a lock wait): -1 while the line is closed, and once the
// hang-up is known, so a wait that starts after it (the ending's recording
// of the score) still waits its time.
inline int lineHangUpFd(const PosixLine& line) {
  return line.hungUp || line.readEnded ? -1 : line.readFd;
}

// What a wait at monotonic time `now` watches on the line.
struct LineWatch {
  int fd = -1;  // -1: nothing (closed, or hung up, which would wake
                // every wait at once)
  short events = 0;
  // > 0: a flood of bytes that the door answers with nothing is read a
  // moment apart, so it comes in blocks rather than byte by byte: for
  // these seconds the wait looks only for a hang-up.
  double pacedFor = 0;
};
LineWatch lineWatch(const PosixLine& line, double now);
// What the wait's poll saw of the watch.
void lineNoteWait(PosixLine& line, const LineWatch& watch, short revents);

#endif  // PLATFORM_POSIX_LINE_H_
