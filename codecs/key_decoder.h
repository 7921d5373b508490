// Turns the bytes a terminal sends for its keys into the door's keys:
// ordinary bytes as they are, cursor and function keys as NUL + PC scan
// code, the way a PC keyboard reports them, a UTF-8 character as one key
// of its own. The local keyboard and the caller's line both go through
// it; on the line it also takes the terminal's answer to a cursor probe
// out of the keys.
#ifndef CODECS_KEY_DECODER_H_
#define CODECS_KEY_DECODER_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// PC scan codes of the extended keys the decoder knows.
constexpr uint8_t kScanF1 = 59;  // F1 to F10 are 59 to 68
constexpr uint8_t kScanHome = 71;
constexpr uint8_t kScanUp = 72;
constexpr uint8_t kScanPageUp = 73;
constexpr uint8_t kScanLeft = 75;
constexpr uint8_t kScanRight = 77;
constexpr uint8_t kScanEnd = 79;
constexpr uint8_t kScanDown = 80;
constexpr uint8_t kScanPageDown = 81;
constexpr uint8_t kScanInsert = 82;
constexpr uint8_t kScanDelete = 83;

// How long an escape sequence may stay unfinished before its ESC counts as
// the Esc key alone, in seconds: long enough for the rest of a sequence
// that a line cut between two reads, short enough not to be noticed.
constexpr double kLoneEscapeSeconds = 0.05;

// The longest escape sequence of any key, ESC included ("ESC [ 2 1 ; 1 6 ~"
// is 8). A control sequence that runs longer is no key: it is dropped as it
// comes, up to its final byte, and no part of it is ever a key.
constexpr size_t kLongestKeySequence = 16;

// Where a terminal reports its cursor (ESC [ row ; column R), 1-based.
struct CursorReport {
  int row = 0;
  int column = 0;
};

// Bytes read and not yet handed out as keys. A caller feeds bytes only
// while needsKeyBytes says so, so no more wait here than one read brought
// and the start of one sequence (a cursor probe's wait, which reads on,
// keeps its own bound).
struct KeyDecoder {
  std::string pending;  // bytes in arrival order, from `at` on
  size_t at = 0;        // the first byte not handed out yet
  double lastFeed = 0;  // when bytes last arrived, seconds on any clock
  // Inside a control sequence longer than any key's: its parameter bytes
  // are dropped as they arrive, and its final byte with them.
  bool dropping = false;
  // The door asked for the cursor's position and has had no report yet:
  // the first one that comes, however late, is no key; and until
  // `reportWaitUntil` (seconds on the clock of `lastFeed`) an unfinished
  // escape sequence that may be one waits for its end.
  bool reportDue = false;
  double reportWaitUntil = 0;
};

// The door asks for the cursor's position at time `now`: a report is due,
// and one cut in pieces waits up to `seconds` for its end.
inline void expectCursorReport(KeyDecoder& decoder, double now,
                               double seconds) {
  decoder.reportDue = true;
  decoder.reportWaitUntil = now + seconds;
}

// The bytes that wait to be handed out (keys, or part of a sequence).
inline size_t pendingBytes(const KeyDecoder& decoder) {
  return decoder.pending.size() - decoder.at;
}
inline bool hasPendingBytes(const KeyDecoder& decoder) {
  return pendingBytes(decoder) > 0;
}
// True when the next pending bytes are an escape sequence or a UTF-8
// character still waiting for its end: only then does the time matter to
// takeKey and secondsUntilKey, so a caller reads its clock only then (a
// flood of keys, lone Escs among them, costs no clock reads).
bool waitsOnSequence(const KeyDecoder& decoder);
// True when takeKey has nothing to give without more bytes, or only a lone
// Esc once the time is up: the moment to read more (before the time-out is
// decided, so bytes of the sequence that have arrived are never cut off).
inline bool needsKeyBytes(const KeyDecoder& decoder) {
  return !hasPendingBytes(decoder) || waitsOnSequence(decoder);
}

// Adds bytes that arrived at time `now`.
void feedKeyBytes(KeyDecoder& decoder, std::string_view bytes, double now);

// Takes the next key at time `now`: true with *key set to one byte, to
// NUL + scan code for a cursor or function key (CSI and SS3 forms, with or
// without one xterm modifier, the vt, rxvt and Linux console variants), or
// to the two to four bytes of one UTF-8 character, a key that no key table
// knows (so no byte of it is ever a command). False when no key is
// complete: nothing is pending, or an escape sequence or a UTF-8 character
// is unfinished and less than kLoneEscapeSeconds passed since the last
// bytes. Once that time has passed, the ESC is the Esc key and the rest of
// the unfinished sequence is dropped; the start of a UTF-8 character is
// one key as far as it came. A complete sequence that names no known key
// is dropped whole, as is a control sequence that a byte which cannot
// belong to it cuts short (that byte is taken as it is), and a UTF-8
// character that a byte cuts short is one key without it. While a cursor
// report is due, a report is dropped and owes no more, an unfinished
// sequence that may be one waits until the report's wait is over, and one
// whose time runs out then is dropped with the rest of it as it comes, so
// no part of a late answer becomes a key.
bool takeKey(KeyDecoder& decoder, double now, std::string* key);

// Takes the first complete cursor report out of the pending bytes,
// wherever it stands among the keys, which stay as they were; true with
// *report, and no report is due any more. False when none is complete yet.
// Looks at every pending byte once: a caller bounds how many it lets wait.
bool takeCursorReport(KeyDecoder& decoder, CursorReport* report);

// Seconds from `now` until takeKey may give a key without more bytes: 0
// when one is complete (or an unfinished sequence is due), the time left
// for an unfinished sequence, or a negative value when nothing is pending.
double secondsUntilKey(const KeyDecoder& decoder, double now);

// Gives up on an unfinished sequence at once (the keyboard has closed): its
// ESC is the Esc key, the rest is dropped.
void flushKeys(KeyDecoder& decoder);

#endif  // CODECS_KEY_DECODER_H_
