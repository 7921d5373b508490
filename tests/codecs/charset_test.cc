// The words for a character set, the terminal types the door knows, what
// the cursor probe's column says, and the texts in each character set.
#include "codecs/charset.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks how a character set is chosen and what it then does to a text. A word is parsed into a
// choice, a terminal type gives a set or std::nullopt, and a probe's column gives a set by a
// limit; the last test puts texts into each set. The tests share no state, and the two with tables
// trace each row's word or type, so a failure names its row.
TEST(Charset, TheWordsOfASysopAndOfABbs) {
  struct Case {
    const char* word;
    bool taken;
    CharsetChoice choice;
  };
  const Case cases[] = {
      {"cp437", true, CharsetChoice::kCp437},
      {"CP437", true, CharsetChoice::kCp437},
      {"utf8", true, CharsetChoice::kUtf8},
      {"UTF-8", true, CharsetChoice::kUtf8},
      {"utf-8", true, CharsetChoice::kUtf8},
      {"ascii", true, CharsetChoice::kAscii},
      {"US-ASCII", true, CharsetChoice::kAscii},
      {"us-ascii", true, CharsetChoice::kAscii},
      {"auto", true, CharsetChoice::kAuto},
      {"Auto", true, CharsetChoice::kAuto},
      {"", false, CharsetChoice::kCp437},
      {"utf", false, CharsetChoice::kCp437},
      {"utf-16", false, CharsetChoice::kCp437},
      {"latin1", false, CharsetChoice::kCp437},
      {"cp 437", false, CharsetChoice::kCp437},
      {"utf8 ", false, CharsetChoice::kCp437},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    // Set afresh for each word: a refused word must leave this kCp437 standing, and a choice left
    // from the row before would hide that.
    CharsetChoice choice = CharsetChoice::kCp437;
    EXPECT_EQ(parseCharsetChoice(c.word, &choice), c.taken);
    EXPECT_EQ(choice, c.choice);
  }
  // The names shown are words the option takes back.
  for (CharsetChoice choice : {CharsetChoice::kCp437, CharsetChoice::kUtf8,
                               CharsetChoice::kAscii, CharsetChoice::kAuto}) {
    CharsetChoice back = CharsetChoice::kCp437;
    // ASSERT ends the test at a name that is not taken back, since back would then hold no parsed
    // value to compare.
    ASSERT_TRUE(parseCharsetChoice(charsetChoiceName(choice), &back));
    EXPECT_EQ(back, choice);
  }
}

TEST(Charset, TerminalTypesDecideOrLeaveItToTheProbe) {
  struct Case {
    const char* type;
    std::optional<Charset> charset;
  };
  // Near pairs mark where matching stops: "ansi-256color-rgb" decides but "ansiterm" does not, and
  // "rxvt-unicode-256color" decides but plain "rxvt" does not. The rows in capitals show that case
  // is ignored.
  const Case cases[] = {
      {"syncterm", Charset::kCp437},
      {"SyncTERM", Charset::kCp437},
      {"ANSI-BBS", Charset::kCp437},
      {"ansi", Charset::kCp437},
      {"ANSI", Charset::kCp437},
      {"pcansi", Charset::kCp437},
      {"PC-ANSI", Charset::kCp437},
      {"qansi", Charset::kCp437},
      {"scoansi", Charset::kCp437},
      {"cterm", Charset::kCp437},
      {"ansi-256color-rgb", Charset::kCp437},
      {"xterm", Charset::kUtf8},
      {"XTERM-256COLOR", Charset::kUtf8},
      {"xterm-kitty", Charset::kUtf8},
      {"linux", Charset::kUtf8},
      {"screen.xterm-256color", Charset::kUtf8},
      {"tmux-256color", Charset::kUtf8},
      {"rxvt-unicode-256color", Charset::kUtf8},
      {"putty", Charset::kUtf8},
      {"alacritty", Charset::kUtf8},
      {"vt100", std::nullopt},
      {"VT220", std::nullopt},
      {"dumb", std::nullopt},
      {"unknown", std::nullopt},
      {"rxvt", std::nullopt},
      {"ansiterm", std::nullopt},  // "ansi" is a whole name, not a start
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    EXPECT_EQ(charsetOfTerminalType(c.type), c.charset);
  }
}

// From column 1, one glyph leaves the cursor at 2 and three leave it at 4, so a limit between 2
// and 3 tells the two apart. Both sides of it are checked.
TEST(Charset, TheProbesColumnLeftOfThreeIsUtf8) {
  EXPECT_EQ(charsetOfProbeColumn(1), Charset::kUtf8);
  EXPECT_EQ(charsetOfProbeColumn(2), Charset::kUtf8);  // one odd glyph
  EXPECT_EQ(charsetOfProbeColumn(3), Charset::kCp437);
  EXPECT_EQ(charsetOfProbeColumn(4), Charset::kCp437);  // three glyphs
  EXPECT_EQ(charsetOfProbeColumn(80), Charset::kCp437);
}

TEST(Charset, TextsInEachCharset) {
  std::string everyByte;
  for (int b = 0; b < 256; ++b)
    everyByte.push_back(static_cast<char>(b));
  // Code page 437 is the text's own form, so all 256 bytes, NUL included, must come back
  // unchanged.
  EXPECT_EQ(textInCharset(everyByte, Charset::kCp437), everyByte);

  // Only 0xDB and 0x02 may change, to three bytes each in UTF-8 and to one character each in
  // ASCII. The colour sequences and the line end around them must survive.
  const std::string cell = "\x1b[46;36m\xdb\x1b[47;31;5m\x02\x1b[0m\r\n";
  EXPECT_EQ(textInCharset(cell, Charset::kUtf8),
            "\x1b[46;36m\xE2\x96\x88\x1b[47;31;5m\xE2\x98\xBB\x1b[0m\r\n");
  EXPECT_EQ(textInCharset(cell, Charset::kAscii),
            "\x1b[46;36m#\x1b[47;31;5m@\x1b[0m\r\n");
}

}  // namespace
