// The escape-sequence table of the local keyboard, the parser that
// matches pending bytes against it, UTF-8 characters as keys, and the
// cursor reports taken out of the keys.
#include "codecs/key_decoder.h"

#include <algorithm>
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
  kSequence,    // a complete sequence of `length` bytes; `scan` its key, or 0
  kCutShort,    // a control sequence that its byte at `length` cannot
                // continue: its `length` bytes are dropped
  kOverLong,    // longer than any key: its first `length` bytes are dropped,
                // the rest as it comes
};

struct Parsed {
  Match match = Match::kLoneEscape;
  size_t length = 0;
  uint8_t scan = 0;
};

bool inRange(char c, char low, char high) {
  return c >= low && c <= high;
}
// A control sequence's parameter and intermediate bytes (0x30-0x3F and
// 0x20-0x2F), and the final byte that ends it.
bool inSequence(char c) {
  return inRange(c, 0x20, 0x3F);
}
bool isFinal(char c) {
  return inRange(c, 0x40, 0x7E);
}
bool isDigits(std::string_view text) {
  return !text.empty() &&
         text.find_first_not_of("0123456789") == std::string_view::npos;
}

// The scan code of a known sequence; 0 for an unknown one.
uint8_t lookUp(std::string_view afterEscape) {
  for (const KeySequence& k : kSequences) {
    if (k.afterEscape == afterEscape)
      return k.scanCode;
  }
  return 0;
}

// The key of a CSI with these parameter bytes and final byte; 0 for none.
// xterm adds a modifier as a second parameter: "[1;5A" for Ctrl+Up, "[5;2~"
// for Shift+PgUp. The door has no use for modifiers, so the key is looked
// up without it. Parameters other than one number, or two joined by ";",
// name no key.
uint8_t csiKey(std::string_view params, char final) {
  size_t semicolon = params.find(';');
  std::string_view first = params.substr(0, semicolon);
  if (semicolon == std::string_view::npos) {
    if (!first.empty() && !isDigits(first))
      return 0;
  } else {
    if (!isDigits(first) || !isDigits(params.substr(semicolon + 1)))
      return 0;
    if (final != '~' && first == "1")
      first = {};
  }
  char text[kLongestKeySequence + 2];
  size_t length = 0;
  text[length++] = '[';
  for (char c : first)
    text[length++] = c;
  text[length++] = final;
  return lookUp(std::string_view(text, length));
}

// Parses the sequence at the start of s, looking at no more than
// kLongestKeySequence bytes of it, so a long run of pending bytes costs no
// more than a short one. REQUIRES: s starts with ESC.
Parsed parseEscape(std::string_view s) {
  const size_t n = s.size();
  if (n < 2)
    return {Match::kIncomplete, 0, 0};
  if (s[1] == 'O') {
    if (n < 3)
      return {Match::kIncomplete, 0, 0};
    if (!isFinal(s[2]))
      return {Match::kLoneEscape, 0, 0};
    return {Match::kSequence, 3, lookUp(s.substr(1, 2))};
  }
  if (s[1] != '[')
    return {Match::kLoneEscape, 0, 0};
  if (n < 3)
    return {Match::kIncomplete, 0, 0};
  if (s[2] == '[') {  // Linux console function keys: ESC [ [ letter
    if (n < 4)
      return {Match::kIncomplete, 0, 0};
    if (!isFinal(s[3]))
      return {Match::kCutShort, 3, 0};
    return {Match::kSequence, 4, lookUp(s.substr(1, 3))};
  }
  // CSI: parameter and intermediate bytes, then one final byte. Parameters
  // after an intermediate make a malformed sequence, still dropped whole.
  const size_t end = std::min(n, kLongestKeySequence);
  size_t i = 2;
  bool parametersOnly = true;
  while (i < end && inSequence(s[i])) {
    parametersOnly = parametersOnly && inRange(s[i], 0x30, 0x3F);
    ++i;
  }
  if (i == kLongestKeySequence)
    return {Match::kOverLong, i, 0};
  if (i == n)
    return {Match::kIncomplete, 0, 0};
  if (!isFinal(s[i]))
    return {Match::kCutShort, i, 0};
  uint8_t scan = parametersOnly ? csiKey(s.substr(2, i - 2), s[i]) : 0;
  return {Match::kSequence, i + 1, scan};
}

// True when the sequence (ESC included) is a cursor report: CSI, a row
// and a column of at most four digits each, and "R".
bool isCursorReport(std::string_view sequence, CursorReport* report) {
  if (sequence.size() < 6 || sequence[1] != '[' || sequence.back() != 'R')
    return false;
  std::string_view params = sequence.substr(2, sequence.size() - 3);
  size_t semicolon = params.find(';');
  if (semicolon == std::string_view::npos)
    return false;
  std::string_view row = params.substr(0, semicolon);
  std::string_view column = params.substr(semicolon + 1);
  if (!isDigits(row) || !isDigits(column) || row.size() > 4 ||
      column.size() > 4) {
    return false;
  }
  auto number = [](std::string_view digits) {
    int n = 0;
    for (char c : digits)
      n = n * 10 + (c - '0');
    return n;
  };
  report->row = number(row);
  report->column = number(column);
  return true;
}

// The length of the UTF-8 character a byte starts: 2 to 4, or 0 for a
// byte that starts none (ASCII, a continuation byte, or one that no
// shortest form uses).
size_t utf8Length(char c) {
  auto byte = static_cast<uint8_t>(c);
  if (byte >= 0xC2 && byte <= 0xDF)
    return 2;
  if (byte >= 0xE0 && byte <= 0xEF)
    return 3;
  if (byte >= 0xF0 && byte <= 0xF4)
    return 4;
  return 0;
}
bool isContinuation(char c) {
  return (static_cast<uint8_t>(c) & 0xC0) == 0x80;
}

// How many bytes of the UTF-8 character at the start of `in` have come
// (at most its length); REQUIRES: utf8Length(in[0]) > 0.
size_t utf8BytesCome(std::string_view in) {
  size_t length = utf8Length(in[0]);
  size_t come = 1;
  while (come < length && come < in.size() && isContinuation(in[come]))
    ++come;
  return come;
}

// True when the UTF-8 character at the start of `in` may still get the
// rest of its bytes: every byte so far belongs to it, and the input ends.
bool utf8Unfinished(std::string_view in) {
  if (utf8Length(in[0]) == 0)
    return false;
  size_t come = utf8BytesCome(in);
  return come < utf8Length(in[0]) && come == in.size();
}

std::string_view pendingView(const KeyDecoder& decoder) {
  return std::string_view(decoder.pending).substr(decoder.at);
}

bool timedOut(const KeyDecoder& decoder, double now) {
  return now >= decoder.lastFeed + kLoneEscapeSeconds;
}

// True when `in`, an unfinished escape sequence, may be the start of a
// cursor report: ESC, then "[" and digits and semicolons only.
bool mayBeReport(std::string_view in) {
  return in.size() < 2 ||
         (in[1] == '[' && in.substr(2).find_first_not_of("0123456789;") ==
                              std::string_view::npos);
}

// When the unfinished escape sequence at the start of the pending bytes
// is due: kLoneEscapeSeconds after the last bytes, or, for a report the
// door waits for, not before its wait is over.
double sequenceDue(const KeyDecoder& decoder, std::string_view in) {
  double due = decoder.lastFeed + kLoneEscapeSeconds;
  if (decoder.reportDue && mayBeReport(in))
    due = std::max(due, decoder.reportWaitUntil);
  return due;
}

}  // namespace

bool waitsOnSequence(const KeyDecoder& decoder) {
  if (decoder.dropping || !hasPendingBytes(decoder))
    return false;
  std::string_view in = pendingView(decoder);
  if (in[0] != kEsc)
    return utf8Unfinished(in);
  return parseEscape(in).match == Match::kIncomplete;
}

void feedKeyBytes(KeyDecoder& decoder, std::string_view bytes, double now) {
  if (bytes.empty())
    return;
  // What was handed out goes; what is left is at most an unfinished
  // sequence, so moving it costs little.
  if (decoder.at > 0) {
    decoder.pending.erase(0, decoder.at);
    decoder.at = 0;
  }
  decoder.pending.append(bytes);
  decoder.lastFeed = now;
}

bool takeKey(KeyDecoder& decoder, double now, std::string* key) {
  // Taken from a read position rather than erased from the front, so a
  // block of bytes costs no more than the bytes themselves.
  while (hasPendingBytes(decoder)) {
    std::string_view in = pendingView(decoder);
    if (decoder.dropping) {
      size_t i = 0;
      while (i < in.size() && inSequence(in[i]))
        ++i;
      if (i < in.size()) {
        decoder.dropping = false;
        if (isFinal(in[i]))
          ++i;  // the sequence's end goes with it
      }
      decoder.at += i;
      continue;
    }
    if (in[0] != kEsc) {
      size_t length = 1;
      if (utf8Length(in[0]) > 0) {
        if (utf8Unfinished(in) && !timedOut(decoder, now))
          return false;
        length = utf8BytesCome(in);
      }
      key->assign(in.substr(0, length));
      decoder.at += length;
      return true;
    }
    Parsed p = parseEscape(in);
    switch (p.match) {
    case Match::kIncomplete:
      if (now < sequenceDue(decoder, in))
        return false;
      if (decoder.reportDue && in.size() >= 2 && in[1] == '[') {
        // Perhaps a late report cut in two: the rest goes as it comes.
        decoder.dropping = true;
        decoder.at = decoder.pending.size();
        break;
      }
      // The Esc key alone; nothing of the unfinished rest becomes a key.
      key->assign(1, kEsc);
      decoder.at = decoder.pending.size();
      return true;
    case Match::kLoneEscape:
      key->assign(1, kEsc);
      ++decoder.at;
      return true;
    case Match::kOverLong:
      decoder.dropping = true;
      decoder.at += p.length;
      break;
    case Match::kCutShort:
      decoder.at += p.length;
      break;
    case Match::kSequence: {
      decoder.at += p.length;
      CursorReport late;
      if (decoder.reportDue && isCursorReport(in.substr(0, p.length), &late)) {
        decoder.reportDue = false;  // the answer came after its wait: no key
        break;
      }
      if (p.scan != 0) {
        key->assign(1, '\0');
        key->push_back(static_cast<char>(p.scan));
        return true;
      }
      // An unknown sequence: drop it rather than hand its bytes to the
      // game as keys.
      break;
    }
    }
  }
  return false;
}

bool takeCursorReport(KeyDecoder& decoder, CursorReport* report) {
  // The same walk as takeKey's, without taking anything but the report.
  std::string_view in = pendingView(decoder);
  bool dropping = decoder.dropping;
  size_t i = 0;
  while (i < in.size()) {
    if (dropping) {
      while (i < in.size() && inSequence(in[i]))
        ++i;
      if (i < in.size()) {
        dropping = false;
        if (isFinal(in[i]))
          ++i;
      }
      continue;
    }
    if (in[i] != kEsc) {
      ++i;
      continue;
    }
    Parsed p = parseEscape(in.substr(i));
    switch (p.match) {
    case Match::kIncomplete:
      return false;  // the input ends inside it
    case Match::kLoneEscape:
      ++i;
      break;
    case Match::kOverLong:
      dropping = true;
      i += p.length;
      break;
    case Match::kCutShort:
      i += p.length;
      break;
    case Match::kSequence:
      if (isCursorReport(in.substr(i, p.length), report)) {
        decoder.pending.erase(decoder.at + i, p.length);
        decoder.reportDue = false;
        return true;
      }
      i += p.length;
      break;
    }
  }
  return false;
}

double secondsUntilKey(const KeyDecoder& decoder, double now) {
  if (!hasPendingBytes(decoder))
    return -1;
  if (!waitsOnSequence(decoder))
    return 0;
  std::string_view in = pendingView(decoder);
  double due = in[0] == kEsc ? sequenceDue(decoder, in)
                             : decoder.lastFeed + kLoneEscapeSeconds;
  double left = due - now;
  return left > 0 ? left : 0;
}

void flushKeys(KeyDecoder& decoder) {
  decoder.lastFeed = -std::numeric_limits<double>::infinity();
}
