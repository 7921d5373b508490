// The escape-sequence table of the local keyboard and the parser that
// matches pending bytes against it.
#include "platform/key_decoder.h"

#include <array>
#include <limits>

namespace {

constexpr char kEsc = '\x1b';

// What follows ESC for each known key. Cursor keys come as CSI (normal
// mode) or SS3 (application mode); Home and End also as the vt "1~"/"4~"
// and rxvt "7~"/"8~" forms; F1-F4 as SS3 (xterm), "1x~" (vt220) or "[[A"
// (Linux console, which also sends F5 that way).
struct KeySequence {
  std::string_view afterEscape;
  uint8_t scanCode;
};
constexpr std::array<KeySequence, 43> kSequences = {{
    {"[A", kScanUp},       {"[B", kScanDown},      {"[C", kScanRight},
    {"[D", kScanLeft},     {"[H", kScanHome},      {"[F", kScanEnd},
    {"OA", kScanUp},       {"OB", kScanDown},      {"OC", kScanRight},
    {"OD", kScanLeft},     {"OH", kScanHome},      {"OF", kScanEnd},
    {"[1~", kScanHome},    {"[7~", kScanHome},     {"[4~", kScanEnd},
    {"[8~", kScanEnd},     {"[2~", kScanInsert},   {"[3~", kScanDelete},
    {"[5~", kScanPageUp},  {"[6~", kScanPageDown}, {"OP", kScanF1},
    {"OQ", kScanF1 + 1},   {"OR", kScanF1 + 2},    {"OS", kScanF1 + 3},
    {"[P", kScanF1},       {"[Q", kScanF1 + 1},    {"[R", kScanF1 + 2},
    {"[S", kScanF1 + 3},   {"[11~", kScanF1},      {"[12~", kScanF1 + 1},
    {"[13~", kScanF1 + 2}, {"[14~", kScanF1 + 3},  {"[15~", kScanF1 + 4},
    {"[17~", kScanF1 + 5}, {"[18~", kScanF1 + 6},  {"[19~", kScanF1 + 7},
    {"[20~", kScanF1 + 8}, {"[21~", kScanF1 + 9},  {"[[A", kScanF1},
    {"[[B", kScanF1 + 1},  {"[[C", kScanF1 + 2},   {"[[D", kScanF1 + 3},
    {"[[E", kScanF1 + 4},
}};

enum class Match {
  kIncomplete,  // a prefix of a sequence; more bytes may follow
  kLoneEscape,  // the ESC starts no sequence: it is the Esc key itself
  kSequence,    // a complete sequence of `length` bytes
};

struct Parsed {
  Match match = Match::kLoneEscape;
  size_t length = 0;
  std::string normal;  // the sequence after ESC, xterm modifiers removed
};

bool inRange(char c, char low, char high) {
  return c >= low && c <= high;
}

// xterm adds a modifier as a second parameter: "[1;5A" for Ctrl+Up,
// "[5;2~" for Shift+PgUp. The door has no use for modifiers, so the key is
// looked up without them.
std::string withoutModifiers(std::string_view params, char final) {
  size_t semicolon = params.find(';');
  std::string_view first = params.substr(0, semicolon);
  if (semicolon != std::string_view::npos && final != '~' && first == "1") {
    first = {};
  }
  std::string normal = "[";
  normal.append(first);
  normal.push_back(final);
  return normal;
}

// REQUIRES: s starts with ESC.
Parsed parseEscape(std::string_view s) {
  Parsed p;
  if (s.size() < 2)
    return {Match::kIncomplete, 0, {}};
  if (s[1] == 'O') {
    if (s.size() < 3)
      return {Match::kIncomplete, 0, {}};
    if (!inRange(s[2], 0x40, 0x7E))
      return p;
    return {Match::kSequence, 3, std::string(s.substr(1, 2))};
  }
  if (s[1] != '[')
    return p;
  if (s.size() < 3)
    return {Match::kIncomplete, 0, {}};
  if (s[2] == '[') {  // Linux console function keys: ESC [ [ letter
    if (s.size() < 4)
      return {Match::kIncomplete, 0, {}};
    if (!inRange(s[3], 0x40, 0x7E))
      return p;
    return {Match::kSequence, 4, std::string(s.substr(1, 3))};
  }
  // CSI: parameter bytes, intermediate bytes, one final byte.
  size_t i = 2;
  while (i < s.size() && inRange(s[i], 0x30, 0x3F))
    ++i;
  size_t paramsEnd = i;
  while (i < s.size() && inRange(s[i], 0x20, 0x2F))
    ++i;
  if (i == s.size())
    return {Match::kIncomplete, 0, {}};
  if (!inRange(s[i], 0x40, 0x7E))
    return p;
  p.match = Match::kSequence;
  p.length = i + 1;
  if (i == paramsEnd) {
    p.normal = withoutModifiers(s.substr(2, paramsEnd - 2), s[i]);
  } else {
    p.normal = std::string(s.substr(1, i));  // intermediates: never a key
  }
  return p;
}

// The scan code of a known sequence; 0 for an unknown one.
uint8_t lookUp(std::string_view normal) {
  for (const KeySequence& k : kSequences) {
    if (k.afterEscape == normal)
      return k.scanCode;
  }
  return 0;
}

bool timedOut(const KeyDecoder& decoder, double now) {
  return now >= decoder.lastFeed + kLoneEscapeSeconds;
}

}  // namespace

void feedKeyBytes(KeyDecoder& decoder, std::string_view bytes, double now) {
  if (bytes.empty())
    return;
  if (!hasPendingBytes(decoder)) {
    decoder.pending.clear();
    decoder.at = 0;
  }
  decoder.pending.append(bytes);
  decoder.lastFeed = now;
}

bool takeKey(KeyDecoder& decoder, double now, std::string* key) {
  // Taken from a read position rather than erased from the front, so a
  // block of bytes costs no more than the bytes themselves.
  while (hasPendingBytes(decoder)) {
    std::string_view in = std::string_view(decoder.pending).substr(decoder.at);
    if (in[0] != kEsc) {
      key->assign(1, in[0]);
      ++decoder.at;
      return true;
    }
    Parsed p = parseEscape(in);
    if (p.match == Match::kIncomplete) {
      if (!timedOut(decoder, now))
        return false;
      p.match = Match::kLoneEscape;
    }
    if (p.match == Match::kLoneEscape) {
      key->assign(1, kEsc);
      ++decoder.at;
      return true;
    }
    decoder.at += p.length;
    uint8_t scan = lookUp(p.normal);
    if (scan != 0) {
      key->assign(1, '\0');
      key->push_back(static_cast<char>(scan));
      return true;
    }
    // An unknown sequence: drop it rather than hand its bytes to the game
    // as keys.
  }
  return false;
}

double secondsUntilKey(const KeyDecoder& decoder, double now) {
  if (!hasPendingBytes(decoder))
    return -1;
  std::string_view in = std::string_view(decoder.pending).substr(decoder.at);
  if (in[0] != kEsc)
    return 0;
  Parsed p = parseEscape(in);
  if (p.match != Match::kIncomplete)
    return 0;
  double left = decoder.lastFeed + kLoneEscapeSeconds - now;
  return left > 0 ? left : 0;
}

void flushKeys(KeyDecoder& decoder) {
  decoder.lastFeed = -std::numeric_limits<double>::infinity();
}
