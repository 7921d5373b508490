// The telnet filter: what reaches the door as keys out of a raw telnet
// stream, whole and split across reads, and the doubling of 0xFF going out.
#include "platform/telnet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Byte names for readable cases.
const std::string kIac = "\xff";
const std::string kSb = "\xfa";
const std::string kSe = "\xf0";
const std::string kWill = "\xfb";
const std::string kWont = "\xfc";
const std::string kDo = "\xfd";
const std::string kDont = "\xfe";
const std::string kNop = "\xf1";
const std::string kAyt = "\xf6";
const std::string kNaws = "\x1f";   // window size, option 31
const std::string kEcho = "\x01";   // option 1
const std::string kSga = "\x03";    // option 3
const std::string kTtype = "\x18";  // option 24
const std::string kNul(1, '\0');

// A window-size report of 80 columns and 80 rows: both counts are the
// byte 0x50, which is "P", the pump key.
const std::string kWindowSize =
    kIac + kSb + kNaws + kNul + "P" + kNul + "P" + kIac + kSe;

std::string filtered(const std::vector<std::string>& chunks) {
  TelnetFilter filter;
  std::string data;
  for (const std::string& chunk : chunks) {
    telnetFilterInput(filter, chunk, &data);
  }
  return data;
}

// Every way of cutting `input` into reads of `size` bytes.
std::vector<std::string> chunksOf(const std::string& input, size_t size) {
  std::vector<std::string> chunks;
  for (size_t at = 0; at < input.size(); at += size) {
    chunks.push_back(input.substr(at, size));
  }
  return chunks;
}

TEST(TelnetFilter, TakesCommandsOutOfTheInput) {
  struct Case {
    const char* name;
    std::string input;
    std::string data;
  };
  const Case cases[] = {
      {"plain keys pass", "2P8q", "2P8q"},
      {"high bytes pass", "\x80\xdb\xfe", "\x80\xdb\xfe"},
      {"negotiations go",
       kIac + kWill + kNaws + "2" + kIac + kDo + kEcho + kIac + kWont + kSga +
           kIac + kDont + kTtype + "6",
       "26"},
      {"an option byte that looks like a key goes with its command",
       kIac + kDo + "P" + "4", "4"},
      {"two-byte commands go", "a" + kIac + kNop + "b" + kIac + kAyt + "c",
       "abc"},
      {"a stray SE goes", kIac + kSe + "x", "x"},
      {"window size with P inside", "2" + kWindowSize + "8", "28"},
      {"a sub-negotiation at the very start", kWindowSize, ""},
      {"IAC IAC is one 0xFF", "a" + kIac + kIac + "b",
       "a\xff"
       "b"},
      {"IAC IAC inside a sub-negotiation stays in it",
       kIac + kSb + kTtype + kIac + kIac + "P" + kIac + kSe + "r", "r"},
      {"a sub-negotiation without SE ends at the next command",
       kIac + kSb + kNaws + "PP" + kIac + kWill + kEcho + "8", "8"},
      {"CR NUL is Enter", "\r" + kNul + "y", "\ry"},
      {"CR LF is Enter", "\r\ny", "\ry"},
      {"CR CR NUL is two Enters", "\r\r" + kNul, "\r\r"},
      {"a NUL not after CR stays", kNul + "a", kNul + "a"},
      {"an LF not after CR stays", "\n\r", "\n\r"},
      {"a command between CR and NUL does not let the NUL through",
       "\r" + kIac + kNop + kNul + "z", "\rz"},
      {"0xFF data after CR clears it", "\r" + kIac + kIac + kNul,
       "\r\xff" + kNul},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(filtered({c.input}), c.data);
    // However the stream is cut into reads, the filter gives the same.
    for (size_t size = 1; size < c.input.size(); ++size) {
      SCOPED_TRACE(size);
      EXPECT_EQ(filtered(chunksOf(c.input, size)), c.data);
    }
  }
}

TEST(TelnetFilter, KeepsItsPlaceBetweenReads) {
  TelnetFilter filter;
  std::string data;
  telnetFilterInput(filter, "2" + kIac + kSb + kNaws + kNul, &data);
  EXPECT_EQ(data, "2");
  EXPECT_EQ(filter.state, TelnetFilter::State::kSub);
  telnetFilterInput(filter, "P" + kNul, &data);
  EXPECT_EQ(data, "2");  // still inside: no pump
  telnetFilterInput(filter, "P" + kIac, &data);
  EXPECT_EQ(filter.state, TelnetFilter::State::kSubCommand);
  telnetFilterInput(filter, kSe + "p", &data);
  EXPECT_EQ(data, "2p");
  EXPECT_EQ(filter.state, TelnetFilter::State::kData);

  telnetFilterInput(filter, "\r", &data);
  telnetFilterInput(filter, kNul, &data);
  EXPECT_EQ(data, "2p\r");
}

TEST(TelnetOutput, DoublesEveryFF) {
  struct Case {
    const char* name;
    std::string data;
    std::string sent;
  };
  const Case cases[] = {
      {"nothing to escape", "\x1b[5;3H\xdb\xb0", "\x1b[5;3H\xdb\xb0"},
      {"one 0xFF",
       "a\xff"
       "b",
       "a\xff\xff"
       "b"},
      {"two in a row", "\xff\xff", "\xff\xff\xff\xff"},
      {"CR goes as it is", "\r", "\r"},
      {"empty", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(telnetEscapeOutput(c.data), c.sent);
    // What goes out comes back in as the same data.
    EXPECT_EQ(filtered({telnetEscapeOutput(c.data)}), c.data);
  }
}

}  // namespace
