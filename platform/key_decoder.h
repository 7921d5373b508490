// Turns the bytes a terminal sends for its keys into the door's keys:
// ordinary bytes as they are, cursor and function keys as NUL + PC scan
// code, the way a PC keyboard reports them. The local keyboard and the
// caller's line both go through it.
#ifndef PLATFORM_KEY_DECODER_H_
#define PLATFORM_KEY_DECODER_H_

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

// Bytes read and not yet handed out as keys.
struct KeyDecoder {
  std::string pending;  // bytes in arrival order, from `at` on
  size_t at = 0;        // the first byte not handed out yet
  double lastFeed = 0;  // when bytes last arrived, seconds on any clock
};

// The bytes that wait to be handed out (keys, or part of a sequence).
inline size_t pendingBytes(const KeyDecoder& decoder) {
  return decoder.pending.size() - decoder.at;
}
inline bool hasPendingBytes(const KeyDecoder& decoder) {
  return pendingBytes(decoder) > 0;
}
// True when the next pending byte is an ESC: only then does the time
// matter to takeKey and secondsUntilKey, so a caller reads its clock only
// then (a flood of ordinary keys costs no clock reads).
inline bool waitsOnEscape(const KeyDecoder& decoder) {
  return hasPendingBytes(decoder) && decoder.pending[decoder.at] == '\x1b';
}

// Adds bytes that arrived at time `now`.
void feedKeyBytes(KeyDecoder& decoder, std::string_view bytes, double now);

// Takes the next key at time `now`: true with *key set to one byte, or to
// NUL + scan code for a cursor or function key (CSI and SS3 forms, with or
// without xterm modifiers, the vt, rxvt and Linux console variants). False
// when no key is complete: nothing is pending, or an escape sequence is
// unfinished and less than kLoneEscapeSeconds passed since the last bytes.
// A complete escape sequence that names no known key is dropped whole.
bool takeKey(KeyDecoder& decoder, double now, std::string* key);

// Seconds from `now` until takeKey may give a key without more bytes: 0
// when one is complete (or an unfinished sequence is due), the time left
// for an unfinished sequence, or a negative value when nothing is pending.
double secondsUntilKey(const KeyDecoder& decoder, double now);

// Gives up on an unfinished sequence at once (the keyboard has closed):
// its bytes become ordinary keys.
void flushKeys(KeyDecoder& decoder);

#endif  // PLATFORM_KEY_DECODER_H_
