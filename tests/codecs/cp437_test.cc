// The code page 437 glyph table and its UTF-8 translation, checked against
// glyphs written out by hand.
#include "codecs/cp437.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// Checks the code page 437 glyph table first and then the translations of whole texts to UTF-8 and
// ASCII. A control byte has two readings here: cp437CodePoint gives ESC or LF a picture, while the
// translations pass the bytes that isCp437Control accepts through unchanged, so that sequences and
// line ends still work. Expected results are literals or simple range rules, and no test depends
// on another.
TEST(Cp437, GlyphsOfTheBytesTheDoorDraws) {
  struct Case {
    int byte;
    char32_t glyph;
    const char* name;
  };
  const Case cases[] = {
      {0, 0x0000, "NUL"},
      {1, 0x263A, "white smiley"},
      {2, 0x263B, "black smiley"},
      {3, 0x2665, "heart"},
      {7, 0x2022, "bullet (BEL)"},
      {10, 0x25D9, "inverse circle (LF)"},
      {13, 0x266A, "note (CR)"},
      {16, 0x25BA, "right pointer"},
      {24, 0x2191, "up arrow"},
      {27, 0x2190, "left arrow (ESC)"},
      {31, 0x25BC, "down triangle"},
      {32, 0x0020, "blank"},
      {'A', U'A', "A"},
      {'~', U'~', "tilde"},
      {127, 0x2302, "house"},
      {128, 0x00C7, "C cedilla"},
      {155, 0x00A2, "cent"},
      {158, 0x20A7, "peseta"},
      {176, 0x2591, "light shade"},
      {177, 0x2592, "medium shade"},
      {178, 0x2593, "dark shade"},
      {179, 0x2502, "vertical line"},
      {196, 0x2500, "horizontal line"},
      {201, 0x2554, "double down and right"},
      {205, 0x2550, "double horizontal"},
      {216, 0x256A, "vertical single and horizontal double"},
      {219, 0x2588, "full block"},
      {220, 0x2584, "lower half block"},
      {223, 0x2580, "upper half block"},
      {224, 0x03B1, "alpha"},
      {227, 0x03C0, "pi"},
      {236, 0x221E, "infinity"},
      {248, 0x00B0, "degree"},
      {254, 0x25A0, "black square"},
      {255, 0x00A0, "no-break space"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(cp437CodePoint(static_cast<uint8_t>(c.byte)), c.glyph);
  }
}

TEST(Cp437, EveryByteHasItsOwnGlyph) {
  std::set<char32_t> seen;
  // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would never end.
  for (int byte = 0; byte < 256; ++byte) {
    seen.insert(cp437CodePoint(static_cast<uint8_t>(byte)));
  }
  // A set drops repeats, so 256 entries mean that no two bytes share a code point.
  EXPECT_EQ(seen.size(), 256u);
}

TEST(Cp437, Utf8EncodingByLength) {
  struct Case {
    char32_t codePoint;
    std::string utf8;
  };
  // The rows touch the limits between encoded lengths: 0x07FF is the last code point of two bytes,
  // 0xFFFF the last of three, and 0x1F600 needs four. As an example, 0x00E9 splits into the bits
  // 00011 and 101001, which give C3 and A9.
  const Case cases[] = {
      {U'A', "A"},
      {0x00E9, "\xC3\xA9"},
      {0x07FF, "\xDF\xBF"},
      {0x2588, "\xE2\x96\x88"},
      {0xFFFF, "\xEF\xBF\xBF"},
      {0x1F600, "\xF0\x9F\x98\x80"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<unsigned>(c.codePoint));
    std::string out;
    appendUtf8(c.codePoint, &out);
    EXPECT_EQ(out, c.utf8);
  }
}

TEST(Cp437, TranslationKeepsControlsAndEscapeSequences) {
  struct Case {
    const char* name;
    std::string cp437;
    std::string utf8;
  };
  // The NUL row passes a length of 3, since a string made from the bare literal would end after
  // "x". Backspace and tab are not among the controls kept, so they turn into three-byte glyphs.
  const Case cases[] = {
      {"ascii and a colour", "\x1b[37;44;1mPELKORN", "\x1b[37;44;1mPELKORN"},
      {"line ends, bell, form feed", "a\r\nb\x07\x0c", "a\r\nb\x07\x0c"},
      {"NUL stays NUL", std::string("x\0y", 3), std::string("x\0y", 3)},
      {"smiley and full block", "\x02\xdb", "\xE2\x98\xBB\xE2\x96\x88"},
      {"backspace and tab are glyphs", "\x08\x09", "\xE2\x97\x98\xE2\x97\x8B"},
      {"house and shade", "\x7f\xb0", "\xE2\x8C\x82\xE2\x96\x91"},
      {"pi and the double cross", "\xe3\xd8", "\xCF\x80\xE2\x95\xAA"},
      {"a high byte inside a sequence's text", "\x1b[5;3H\xdc\x1b[0m",
       "\x1b[5;3H\xE2\x96\x84\x1b[0m"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(cp437ToUtf8(c.cp437), c.utf8);
  }
}

TEST(Cp437, OnlyTheSixConsoleControlsKeepTheirMeaning) {
  std::set<int> controls;
  for (int byte = 0; byte < 256; ++byte) {
    if (isCp437Control(static_cast<uint8_t>(byte)))
      controls.insert(byte);
  }
  // Comparing the whole set catches a control added as well as one lost. Losing 27 would turn the
  // start of each colour sequence into an arrow.
  EXPECT_EQ(controls, (std::set<int>{0, 7, 10, 12, 13, 27}));
}

// The look-alikes of the glyphs the game draws with: each its own
// character, none of them a blank, so a board in ASCII keeps every kind
// of cell and line apart.
TEST(Cp437, AsciiLookAlikesOfTheGamesGlyphs) {
  struct Case {
    int byte;
    char ascii;
    const char* glyph;
  };
  const Case cases[] = {
      {0xDB, '#', "full block: the sea line, an emptied cavern, a stick"},
      {0xB0, '.', "light shade: dirt"},
      {0xD8, '%', "double cross: a rock"},
      {0x02, '@', "black smiley"},
      {0xE3, 'n', "pi: a spare rig"},
      {0xDD, '!', "left half block: a stick of dynamite"},
      {0xBA, 'H', "double vertical: the pipe"},
      {0xCD, '=', "double horizontal: the level bar, the deck"},
      {0xB5, '[', "the caption's left end"},
      {0xC6, ']', "the caption's right end"},
      {0xD1, 'T', "the rig's leg"},
      {0xB3, '|', "the rig's mast"},
      {0xCA, '^', "the deck over the pipe"},
      {0xCE, '+', "the pipe head"},
      {0xF0, '~', "the flare"},
      {0xC4, '-', "the high scores' rule"},
  };
  // Kept across the rows, so that a character used by an earlier row is noticed. This holds for
  // the glyphs listed only: 256 bytes cannot each have their own printable 7-bit character.
  std::set<char> seen;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.glyph);
    EXPECT_EQ(cp437AsciiLookAlike(static_cast<uint8_t>(c.byte)), c.ascii);
    // The second member of insert's result is false when the character was already in the set.
    EXPECT_TRUE(seen.insert(c.ascii).second) << "taken twice: " << c.ascii;
  }
  // The set holds the expected characters, which the loop has already compared with the function's
  // results.
  EXPECT_EQ(seen.count(' '), 0u);
}

TEST(Cp437, AsciiTranslationIsSevenBitsOneForOne) {
  for (int byte = 0; byte < 256; ++byte) {
    SCOPED_TRACE(byte);
    auto b = static_cast<uint8_t>(byte);
    char ascii = cp437AsciiLookAlike(b);
    if (isCp437Control(b)) {
      EXPECT_EQ(ascii, static_cast<char>(b));
    } else if (byte >= 0x20 && byte < 0x7F) {
      EXPECT_EQ(ascii, static_cast<char>(b));
    } else {
      // These are the other bytes below 0x20 and those from 0x7F up. Where char is signed, a byte
      // left above 127 is negative and fails this first check; where it is unsigned, it fails the
      // second. A blank is allowed here.
      EXPECT_GE(ascii, 0x20);
      EXPECT_LT(ascii, 0x7F);
    }
  }
  struct Case {
    const char* name;
    std::string cp437;
    std::string ascii;
  };
  // One byte in and one out keeps columns in place: the level bar is 15 bytes before and 15 after.
  // An accented letter falls back to its base letter, as 0x82 to "e".
  const Case cases[] = {
      {"a sequence and its text", "\x1b[5;3H\xdc\x1b[0m", "\x1b[5;3H_\x1b[0m"},
      {"the level bar", "\xcd\xcd\xb5 LEVEL 1 \xc6\xcd\xcd", "==[ LEVEL 1 ]=="},
      {"the rig", " \xd1\xcd\xca\xca\xd1 ", " T=^^T "},
      {"accents", "Caf\x82 \x99l", "Cafe Ol"},
      {"line ends and bell", "a\r\n\x07", "a\r\n\x07"},
      {"NUL", std::string("x\0y", 3), std::string("x\0y", 3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(cp437ToAscii(c.cp437), c.ascii);
  }
}

}  // namespace
