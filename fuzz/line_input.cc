// Fuzz target: what a caller's line brings in, through the telnet filter
// and the key decoder as the line reads it.
//
// Input: a flags byte, then the caller's bytes. The flags choose whether
// the door's telnet offer went out first, whether the door asked for the
// terminal type, and the size of the reads the bytes come in (1 to 16
// bytes, or all at once). With the storm flag, two
// more bytes come first: a count and a length; the bytes are then that
// length of a prefix, sent once, and the rest sent again and again to
// (count + 1) x 4 kB, up to 1 MB: the floods and storms of a hostile
// caller from a short input. Checked: the filter gives the same data and
// final state however the bytes are cut into reads; the answers it owes
// stay one per option and side, each an option command (and the terminal
// type's request once), and no more of them than the input holds
// commands; a terminal type is a short printable name, the same however
// reads cut it; every key is one byte, NUL + a scan code or one UTF-8
// character, the same however close reads cut the bytes; what waits in
// the decoder stays within one read and one sequence; and a text without
// ESC comes out as its own bytes, key by key.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "codecs/key_decoder.h"
#include "codecs/telnet.h"

namespace {

constexpr uint8_t kOffered = 0x80;
constexpr uint8_t kAsksTerminalType = 0x40;
constexpr uint8_t kWhole = 0x10;
constexpr uint8_t kStorm = 0x20;
constexpr size_t kStormUnit = 4096;
constexpr size_t kLongestStorm = 1024 * 1024;

void check(bool ok, const char* what) {
  if (ok)
    return;
  std::fprintf(stderr, "line_input: %s\n", what);
  std::abort();
}

struct Filtered {
  std::string data;
  std::string answers;  // as the line takes them: after every read
  TelnetFilter filter;
};

Filtered filterInReads(bool offered, bool asks, std::string_view input,
                       size_t size) {
  Filtered out;
  if (offered)
    telnetOffer(out.filter);
  if (asks) {
    std::string ask;
    telnetAskTerminalType(out.filter, &ask);
  }
  for (size_t at = 0; at < input.size(); at += size) {
    telnetFilterInput(out.filter, input.substr(at, size), &out.data);
    check(out.filter.owed.count <= TelnetAnswers::kMost,
          "more answers owed than options");
    size_t before = out.answers.size();
    takeTelnetAnswers(out.filter, &out.answers);
    check(out.answers.size() - before <= 3 * TelnetAnswers::kMost,
          "a batch of answers beyond one per option and side");
  }
  return out;
}

// Every key the decoder gives for `data` fed in reads of `size` bytes, a
// millisecond apart, and then once the lone-ESC wait is over.
std::string keysOf(std::string_view data, size_t size) {
  KeyDecoder decoder;
  std::string keys;
  std::string key;
  double now = 1.0;
  auto takeAll = [&] {
    while (takeKey(decoder, now, &key)) {
      auto lead = static_cast<uint8_t>(key[0]);
      check(key.size() == 1 || (key.size() == 2 && key[0] == '\0') ||
                (key.size() <= 4 && lead >= 0xC2 && lead <= 0xF4),
            "a key that is neither a byte, NUL + scan code nor a character");
      keys += key;
    }
  };
  for (size_t at = 0; at < data.size(); at += size) {
    feedKeyBytes(decoder, data.substr(at, size), now);
    check(pendingBytes(decoder) <= size + kLongestKeySequence,
          "the decoder holds more than a read and a sequence");
    takeAll();
    now += 0.001;
  }
  now += kLoneEscapeSeconds;
  takeAll();
  check(!hasPendingBytes(decoder), "bytes left over after the wait");
  return keys;
}

bool sameOptions(const TelnetFilter& a, const TelnetFilter& b) {
  for (size_t i = 0; i < a.us.size(); ++i) {
    if (a.us[i].on != b.us[i].on || a.them[i].on != b.them[i].on)
      return false;
  }
  return a.state == b.state && a.terminalTypeAnswer == b.terminalTypeAnswer &&
         a.terminalType == b.terminalType;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1)
    return 0;
  uint8_t flags = data[0];
  bool offered = (flags & kOffered) != 0;
  bool asks = (flags & kAsksTerminalType) != 0;
  size_t readSize = (flags & 0x0f) + 1;
  std::string_view body(reinterpret_cast<const char*>(data + 1), size - 1);
  std::string input(body);
  if (flags & kStorm) {
    if (body.size() < 3)
      return 0;
    size_t total =
        std::min((static_cast<uint8_t>(body[0]) + size_t{1}) * kStormUnit,
                 kLongestStorm);
    std::string_view rest = body.substr(2);
    size_t prefix =
        std::min<size_t>(static_cast<uint8_t>(body[1]), rest.size() - 1);
    std::string_view pattern = rest.substr(prefix);
    input.assign(rest.substr(0, prefix));
    while (input.size() < total)
      input.append(pattern);
  }
  if (flags & kWhole)
    readSize = input.size() + 1;

  Filtered whole = filterInReads(offered, asks, input, input.size() + 1);
  Filtered cut = filterInReads(offered, asks, input, readSize);
  check(cut.data == whole.data, "the data depends on how reads cut it");
  check(sameOptions(cut.filter, whole.filter),
        "the options agreed depend on how reads cut the input");
  check(whole.data.size() <= input.size(), "more data than input");
  size_t commands = 0;
  for (size_t i = 0; i + 1 < input.size(); ++i) {
    auto byte = static_cast<uint8_t>(input[i]);
    auto next = static_cast<uint8_t>(input[i + 1]);
    if (byte == kTelnetIac && next >= kTelnetWill)
      ++commands;
  }
  const std::string request = {
      static_cast<char>(kTelnetIac),          static_cast<char>(kTelnetSb),
      static_cast<char>(kTelnetTerminalType), static_cast<char>(kTelnetSend),
      static_cast<char>(kTelnetIac),          static_cast<char>(kTelnetSe)};
  for (Filtered* f : {&whole, &cut}) {
    check(f->filter.terminalType.size() <= kLongestTerminalType,
          "a terminal type beyond its bound");
    for (char c : f->filter.terminalType)
      check(c >= 0x20 && c <= 0x7E, "a terminal type that is not printable");
    size_t at = f->answers.find(request);
    if (at != std::string::npos) {
      check(asks, "the terminal type asked for unasked");
      f->answers.erase(at, request.size());
      check(f->answers.find(request) == std::string::npos,
            "the terminal type asked for twice");
    }
    check(f->answers.size() % 3 == 0, "an answer of the wrong length");
    check(f->answers.size() / 3 <= commands,
          "more answers than the client's commands");
    for (size_t i = 0; i < f->answers.size(); i += 3) {
      check(static_cast<uint8_t>(f->answers[i]) == kTelnetIac,
            "an answer that is no command");
      check(static_cast<uint8_t>(f->answers[i + 1]) >= kTelnetWill,
            "an answer that is no WILL, WONT, DO or DONT");
    }
  }

  // Reads a millisecond apart keep a sequence together, as one read does.
  std::string keys = keysOf(whole.data, readSize);
  check(keys == keysOf(whole.data, whole.data.size() + 1),
        "the keys depend on how reads cut the bytes");
  if (whole.data.find('\x1b') == std::string::npos)
    check(keys == whole.data, "a text without ESC changed on its way");
  return 0;
}
