// Fuzz target: what a caller's line brings in, through the telnet filter
// and the key decoder as the line reads it.
//
// Input: a flags byte, then the caller's bytes. The flags choose whether
// the door's telnet offer went out first and the size of the reads the
// bytes come in (1 to 16 bytes, or all at once). Checked: the filter gives
// the same data and answers however the bytes are cut into reads; every
// answer is one three-byte option command, and no more of them than the
// input holds commands; every key is one byte or NUL + a scan code, the
// same however close reads cut the bytes; and a text without ESC comes out
// as its own bytes, key by key.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/key_decoder.h"
#include "platform/telnet.h"

namespace {

void check(bool ok, const char* what) {
  if (ok)
    return;
  std::fprintf(stderr, "line_input: %s\n", what);
  std::abort();
}

struct Filtered {
  std::string data;
  std::string replies;
};

Filtered filterInReads(bool offered, std::string_view input, size_t size) {
  TelnetFilter filter;
  if (offered)
    telnetOffer(filter);
  Filtered out;
  for (size_t at = 0; at < input.size(); at += size) {
    telnetFilterInput(filter, input.substr(at, size), &out.data, &out.replies);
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
      check(key.size() == 1 || (key.size() == 2 && key[0] == '\0'),
            "a key that is neither a byte nor NUL + scan code");
      keys += key;
    }
  };
  for (size_t at = 0; at < data.size(); at += size) {
    feedKeyBytes(decoder, data.substr(at, size), now);
    takeAll();
    now += 0.001;
  }
  now += kLoneEscapeSeconds;
  takeAll();
  check(!hasPendingBytes(decoder), "bytes left over after the wait");
  return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1)
    return 0;
  uint8_t flags = data[0];
  bool offered = (flags & 0x80) != 0;
  size_t readSize = (flags & 0x0f) + 1;
  if (flags & 0x10)
    readSize = size;
  std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);

  Filtered whole = filterInReads(offered, input, input.size() + 1);
  Filtered cut = filterInReads(offered, input, readSize);
  check(cut.data == whole.data, "the data depends on how reads cut it");
  check(cut.replies == whole.replies,
        "the answers depend on how reads cut them");
  check(whole.data.size() <= input.size(), "more data than input");
  check(whole.replies.size() % 3 == 0, "an answer of the wrong length");
  size_t commands = 0;
  for (size_t i = 0; i + 1 < input.size(); ++i) {
    auto byte = static_cast<uint8_t>(input[i]);
    auto next = static_cast<uint8_t>(input[i + 1]);
    if (byte == kTelnetIac && next >= kTelnetWill)
      ++commands;
  }
  check(whole.replies.size() / 3 <= commands,
        "more answers than the client's commands");
  for (size_t i = 0; i < whole.replies.size(); i += 3) {
    check(static_cast<uint8_t>(whole.replies[i]) == kTelnetIac,
          "an answer that is no command");
    check(static_cast<uint8_t>(whole.replies[i + 1]) >= kTelnetWill,
          "an answer that is no WILL, WONT, DO or DONT");
  }

  // Reads a millisecond apart keep a sequence together, as one read does.
  std::string keys = keysOf(whole.data, readSize);
  check(keys == keysOf(whole.data, whole.data.size() + 1),
        "the keys depend on how reads cut the bytes");
  if (whole.data.find('\x1b') == std::string::npos)
    check(keys == whole.data, "a text without ESC changed on its way");
  return 0;
}
