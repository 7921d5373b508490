// The texts of one board cell: whole cell, behind a blow-out, and centre.
#include "screen/cell_texts.h"

#include <gtest/gtest.h>

#include "tests/screen/screen_model.h"

namespace {

// One look with the exact bytes expected from cellText, blowOutCellText and centreText, in that
// order. An empty string means that the function draws nothing for the look.
struct CellCase {
  CellLook look;
  const char* name;
  std::string whole;
  std::string blowOut;
  std::string centre;
};

// Two tests share this table: one compares it with the functions' results, the other plays its
// strings on a screen model. An emptied cell's whole and blow-out texts differ only in the bright
// attribute.
const CellCase kCases[] = {
    {CellLook::kDirt, "dirt", "\x1b[43;33;1m\xB0\xB0\xB0",
     "\x1b[43;33;1m\xB0\xB0\xB0", "\x1b[43;33;1m\xB0"},
    {CellLook::kOil, "oil", "\x1b[40;33m   ", "\x1b[40;33m   ", "\x1b[40;33m "},
    {CellLook::kEmptied, "empty", "\x1b[46;36m\xDB\xDB\xDB",
     "\x1b[46;36;1m\xDB\xDB\xDB", "\x1b[46;36m\xDB"},
    {CellLook::kSea, "sea", "", "\x1b[43;34m\xDB\xDB\xDB", "\x1b[43;34m\xDB"},
    {CellLook::kRock, "rock", "\x1b[45;35m\xD8\xD8\xD8", "", ""},
    // Nothing on the line tells a hidden rock from dirt.
    {CellLook::kHiddenRock, "hidden rock", "\x1b[43;33;1m\xB0\xB0\xB0", "", ""},
    {CellLook::kSmiley, "smiley",
     std::string("\x1b[46;36m\xDB\x1b[47;31;5m") + '\x02' +
         "\x1b[0m\x1b[46;36;1m\xDB",
     "", ""},
};

}  // namespace

TEST(CellTexts, EachLookHasItsTexts) {
  for (const CellCase& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(cellText(c.look), c.whole);
    EXPECT_EQ(blowOutCellText(c.look), c.blowOut);
    EXPECT_EQ(centreText(c.look), c.centre);
  }
}

TEST(CellTexts, NoLookDrawsNothing) {
  EXPECT_EQ(cellText(CellLook::kNone), "");
  EXPECT_EQ(blowOutCellText(CellLook::kNone), "");
  EXPECT_EQ(centreText(CellLook::kNone), "");
}

// The strings played here are the table's own, so this test speaks for the functions only while
// EachLookHasItsTexts passes.
TEST(CellTexts, WholeCellsFillThreeColumnsAndCentresOne) {
  for (const CellCase& c : kCases) {
    SCOPED_TRACE(c.name);
    for (const std::string* text : {&c.whole, &c.blowOut, &c.centre}) {
      // An empty text would leave the cursor at column 20 and fail the counts below.
      if (text->empty())
        continue;
      ScreenModel screen;
      screen.feed("\x1b[10;20H");
      screen.feed(*text);
      EXPECT_FALSE(screen.badSequence);
      // The address tells which text is being played. From column 20, three glyphs leave the
      // cursor at 23 and one leaves it at 21.
      EXPECT_EQ(screen.writtenCount(10), text == &c.centre ? 1 : 3);
      EXPECT_EQ(screen.cursorColumn, text == &c.centre ? 21 : 23);
    }
  }
}

TEST(CellTexts, SmileyBlinksBetweenTwoCyanBlocksAndLeavesBrightOn) {
  ScreenModel screen;
  // Bright is switched on first because the smiley's text doesn't set it for its left block or its
  // face.
  screen.feed("\x1b[6;5H\x1b[43;33;1m");
  screen.feed(cellText(CellLook::kSmiley));
  screen.feed(cellText(CellLook::kDirt));
  EXPECT_EQ(screen.text(6, 5, 10), "\xDB\x02\xDB\xB0\xB0\xB0");
  const ModelCell& left = screen.at(6, 5);
  const ModelCell& face = screen.at(6, 6);
  const ModelCell& right = screen.at(6, 7);
  // The left block sets only its colours, 46 and 36, so it inherits bright from the text before
  // it.
  EXPECT_EQ(left.look, (ModelAttributes{36, 46, true, false}));
  EXPECT_EQ(face.look, (ModelAttributes{31, 47, true, true}));
  // The reset clears bright along with blink, so the right block has to set its colours and bright
  // again.
  EXPECT_EQ(right.look, (ModelAttributes{36, 46, true, false}));
  // The reset in the middle ended the blink; bright is on again after it.
  EXPECT_EQ(screen.at(6, 8).look, (ModelAttributes{33, 43, true, false}));
}

TEST(CellTexts, HiddenRockLooksLikeDirtOnceBrightIsOn) {
  ScreenModel dirt;
  ScreenModel hidden;
  for (ScreenModel* screen : {&dirt, &hidden})
    screen->feed("\x1b[7;8H\x1b[1m");
  dirt.feed(cellText(CellLook::kDirt));
  hidden.feed(cellText(CellLook::kHiddenRock));
  for (int column = 8; column <= 10; ++column) {
    // Comparing whole model cells covers the colours and attributes as well as the glyph.
    EXPECT_EQ(hidden.at(7, column), dirt.at(7, column)) << column;
  }
}
