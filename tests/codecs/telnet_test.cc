// The telnet filter: what reaches the door as keys out of a raw telnet
// stream, whole and split across reads, and the doubling of 0xFF going out.
#include "codecs/telnet.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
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
const std::string kNaws = "\x1f";    // window size, option 31
const std::string kEcho = "\x01";    // option 1
const std::string kSga = "\x03";     // option 3
const std::string kBinary(1, '\0');  // option 0
const std::string kTtype = "\x18";   // option 24
const std::string kNul(1, '\0');

// A window-size report of 80 columns and 80 rows: both counts are the
// byte 0x50, which is "P", the pump key.
const std::string kWindowSize =
    kIac + kSb + kNaws + kNul + "P" + kNul + "P" + kIac + kSe;

// The filter's data and the answers it owes after `input`.
void filterInput(TelnetFilter& filter, std::string_view input,
                 std::string* data, std::string* replies) {
  telnetFilterInput(filter, input, data);
  takeTelnetAnswers(filter, replies);
}

std::string filtered(const std::vector<std::string>& chunks) {
  TelnetFilter filter;
  std::string data;
  std::string replies;
  for (const std::string& chunk : chunks) {
    filterInput(filter, chunk, &data, &replies);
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
  std::string replies;
  filterInput(filter, "2" + kIac + kSb + kNaws + kNul, &data, &replies);
  EXPECT_EQ(data, "2");
  EXPECT_EQ(filter.state, TelnetFilter::State::kSub);
  filterInput(filter, "P" + kNul, &data, &replies);
  EXPECT_EQ(data, "2");  // still inside: no pump
  filterInput(filter, "P" + kIac, &data, &replies);
  EXPECT_EQ(filter.state, TelnetFilter::State::kSubCommand);
  filterInput(filter, kSe + "p", &data, &replies);
  EXPECT_EQ(data, "2p");
  EXPECT_EQ(filter.state, TelnetFilter::State::kData);

  filterInput(filter, "\r", &data, &replies);
  filterInput(filter, kNul, &data, &replies);
  EXPECT_EQ(data, "2p\r");
}

TEST(TelnetNegotiation, OffersWhatABbsOffers) {
  TelnetFilter filter;
  EXPECT_EQ(telnetOffer(filter), kIac + kWill + kEcho + kIac + kWill + kSga +
                                     kIac + kDo + kSga + kIac + kWill +
                                     kBinary + kIac + kDo + kBinary);
}

TEST(TelnetNegotiation, AnswersOnlyChangesAndNeverLoops) {
  struct Case {
    const char* name;
    bool offered;  // the door's offer went out first
    std::string input;
    std::string replies;
  };
  const Case cases[] = {
      {"agreement to the offer needs no answer", true,
       kIac + kDo + kEcho + kIac + kDo + kSga + kIac + kWill + kSga + kIac +
           kDo + kBinary + kIac + kWill + kBinary,
       ""},
      {"refusals of the offer need none either", true,
       kIac + kDont + kEcho + kIac + kWont + kBinary, ""},
      {"a refused option asked for again is agreed to, once", true,
       kIac + kDont + kEcho + kIac + kDo + kEcho + kIac + kDo + kEcho,
       kIac + kWill + kEcho},
      {"an option the door does not speak is refused", true,
       kIac + kDo + kTtype + kIac + kWill + kNaws,
       kIac + kWont + kTtype + kIac + kDont + kNaws},
      {"its refusal is not answered", true,
       kIac + kDont + kTtype + kIac + kWont + kNaws, ""},
      {"the client echoing is refused", true, kIac + kWill + kEcho,
       kIac + kDont + kEcho},
      {"a client that starts first is agreed with", false,
       kIac + kDo + kSga + kIac + kWill + kBinary,
       kIac + kWill + kSga + kIac + kDo + kBinary},
      {"and asking again changes nothing", false,
       kIac + kDo + kSga + kIac + kDo + kSga, kIac + kWill + kSga},
      {"switching off an agreed option is agreed to", true,
       kIac + kDo + kBinary + kIac + kDont + kBinary, kIac + kWont + kBinary},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TelnetFilter filter;
    if (c.offered)
      telnetOffer(filter);
    std::string data;
    std::string replies;
    filterInput(filter, c.input, &data, &replies);
    EXPECT_EQ(data, "");
    EXPECT_EQ(replies, c.replies);
  }
}

// A client that keeps asking while the door cannot send: one answer owed
// per option, saying the latest state, however long it goes on.
TEST(TelnetNegotiation, AnswersOwedStayOnePerOptionWithTheLatestState) {
  std::string storm = kIac + kDo + kEcho;  // agrees to the offer
  for (int i = 0; i < 20000; ++i) {
    storm += kIac + kWill + "\x05";  // an option the door refuses
    storm += kIac + kDont + kEcho + kIac + kDo + kEcho;  // echo off, on
    storm += kIac + kDont + kBinary + kIac + kDo + kBinary;
  }
  storm += kIac + kDont + kEcho;  // and echo off at the end
  for (size_t size : {size_t{1}, size_t{5}, storm.size()}) {
    SCOPED_TRACE(size);
    TelnetFilter filter;
    telnetOffer(filter);
    std::string data;
    for (const std::string& chunk : chunksOf(storm, size)) {
      telnetFilterInput(filter, chunk, &data);
      EXPECT_LE(filter.owed.count, 3u);
    }
    EXPECT_EQ(data, "");
    std::string replies;
    takeTelnetAnswers(filter, &replies);
    EXPECT_EQ(replies, kIac + kDont + "\x05" + kIac + kWont + kEcho + kIac +
                           kWill + kBinary);
    EXPECT_FALSE(filter.us[kTelnetEcho].on);
    EXPECT_TRUE(filter.us[kTelnetBinary].on);
    // Once answered, the next request is answered again.
    EXPECT_FALSE(telnetOwesAnswers(filter));
    telnetFilterInput(filter, kIac + kWill + "\x05", &data);
    replies.clear();
    takeTelnetAnswers(filter, &replies);
    EXPECT_EQ(replies, kIac + kDont + "\x05");
  }
}

TEST(TelnetNegotiation, TwoDoorsTalkingSettleAtOnce) {
  // Each end answers the other's replies until nothing more comes: the
  // exchange stops after the first round.
  TelnetFilter a;
  TelnetFilter b;
  std::string toB = telnetOffer(a);
  std::string toA = telnetOffer(b);
  int rounds = 0;
  while ((!toA.empty() || !toB.empty()) && rounds < 10) {
    std::string data;
    std::string fromA;
    std::string fromB;
    filterInput(b, toB, &data, &fromB);
    filterInput(a, toA, &data, &fromA);
    toB = fromA;
    toA = fromB;
    ++rounds;
  }
  EXPECT_LE(rounds, 2);
  // Neither echoes for the other; both go binary and character at a time.
  EXPECT_FALSE(a.us[kTelnetEcho].on);
  EXPECT_TRUE(a.us[kTelnetSuppressGoAhead].on);
  EXPECT_TRUE(a.them[kTelnetBinary].on);
  EXPECT_TRUE(b.us[kTelnetBinary].on);
}

// The client's terminal type, once the door asks: its agreement is
// answered with the request, and the name that comes is kept; a refusal,
// a name too long, of the wrong bytes, or cut off, is no name. Keys
// around it pass, however the reads cut it.
TEST(TelnetTerminalType, EachAnswerOfTheClient) {
  const std::string kIs(1, '\0');
  const std::string kSend = "\x01";
  const std::string request = kIac + kSb + kTtype + kSend + kIac + kSe;
  const std::string agreed = kIac + kWill + kTtype;
  auto named = [&](const std::string& name) {
    return kIac + kSb + kTtype + kIs + name + kIac + kSe;
  };
  struct Case {
    const char* name;
    std::string input;
    TerminalTypeAnswer answer;
    std::string type;
    std::string replies;
    std::string data = "1q";  // the keys around it
  };
  const Case cases[] = {
      {"no answer yet", "1q", TerminalTypeAnswer::kAsked, "", ""},
      {"agreed, no name yet", agreed + "1q", TerminalTypeAnswer::kRequested, "",
       request},
      {"a name", agreed + "1" + named("XTERM-256COLOR") + "q",
       TerminalTypeAnswer::kNamed, "XTERM-256COLOR", request},
      {"a name of 40 bytes", agreed + named(std::string(40, 'x')) + "1q",
       TerminalTypeAnswer::kNamed, std::string(40, 'x'), request},
      {"a refusal", kIac + kWont + kTtype + "1q", TerminalTypeAnswer::kRefused,
       "", ""},
      {"a name of 41 bytes", agreed + named(std::string(41, 'x')) + "1q",
       TerminalTypeAnswer::kBroken, "", request},
      {"a huge one", agreed + "1" + named(std::string(300000, 'x')) + "q",
       TerminalTypeAnswer::kBroken, "", request},
      {"an empty name", agreed + named("") + "1q", TerminalTypeAnswer::kBroken,
       "", request},
      {"a control byte in it", agreed + named("vt\x1b[2J") + "1q",
       TerminalTypeAnswer::kBroken, "", request},
      {"an escaped 0xFF in it", agreed + named("ansi" + kIac + kIac) + "1q",
       TerminalTypeAnswer::kBroken, "", request},
      {"SEND where IS belongs",
       agreed + kIac + kSb + kTtype + kSend + "ansi" + kIac + kSe + "1q",
       TerminalTypeAnswer::kBroken, "", request},
      {"cut off by a command",
       agreed + kIac + kSb + kTtype + kIs + "ansi" + kIac + kNop + "1q",
       TerminalTypeAnswer::kBroken, "", request},
      {"only the first name counts",
       agreed + named("syncterm") + "1" + named("xterm") + "q",
       TerminalTypeAnswer::kNamed, "syncterm", request},
      {"a client that agreed with the BBS before names it at once",
       named("xterm") + "1q", TerminalTypeAnswer::kNamed, "xterm", ""},
      {"another option's sub-negotiation is passed over",
       agreed + kWindowSize + named("ansi") + "1q", TerminalTypeAnswer::kNamed,
       "ansi", request},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (size_t read : {size_t{1}, size_t{3}, c.input.size()}) {
      SCOPED_TRACE(read);
      TelnetFilter filter;
      telnetOffer(filter);
      std::string asked;
      telnetAskTerminalType(filter, &asked);
      EXPECT_EQ(asked, kIac + kDo + kTtype + request);
      std::string data;
      std::string replies;
      for (const std::string& chunk : chunksOf(c.input, read)) {
        filterInput(filter, chunk, &data, &replies);
        EXPECT_LE(filter.subName.size(), kLongestTerminalType);
      }
      EXPECT_EQ(filter.terminalTypeAnswer, c.answer);
      EXPECT_EQ(filter.terminalType, c.type);
      EXPECT_EQ(replies, c.replies);
      EXPECT_EQ(data, c.data);
    }
  }
}

TEST(TelnetTerminalType, NotAskedItIsRefusedAsEver) {
  TelnetFilter filter;
  telnetOffer(filter);
  std::string data;
  std::string replies;
  filterInput(filter,
              kIac + kWill + kTtype + kIac + kSb + kTtype + kNul + "xterm" +
                  kIac + kSe + "q",
              &data, &replies);
  EXPECT_EQ(replies, kIac + kDont + kTtype);
  EXPECT_EQ(data, "q");
  EXPECT_EQ(filter.terminalTypeAnswer, TerminalTypeAnswer::kNotAsked);
  EXPECT_EQ(filter.terminalType, "");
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
