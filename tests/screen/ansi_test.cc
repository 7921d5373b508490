// Number texts, cursor positions, repetition and fixed-width fields.
#include "screen/ansi.h"

#include <gtest/gtest.h>

// The sign position holds a space for zero and positive values and '-' for negative ones, so 45
// gives three characters and -7 gives two.
TEST(Ansi, NumberTextHasOneSignPosition) {
  struct Case {
    long long value;
    const char* text;
  } cases[] = {
      {0, " 0"},  {7, " 7"},    {45, " 45"},    {1234500, " 1234500"},
      {-7, "-7"}, {-10, "-10"}, {-123, "-123"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(numberText(c.value), c.text) << c.value;
  }
}

TEST(Ansi, DigitTextDropsTheSignPosition) {
  EXPECT_EQ(digitText(0), "0");
  EXPECT_EQ(digitText(9), "9");
  EXPECT_EQ(digitText(78), "78");
  EXPECT_EQ(digitText(9876543), "9876543");
}

// A sign position here would put a space inside the escape sequence. The row comes first, then the
// column.
TEST(Ansi, CursorToHasNothingBetweenItsParts) {
  EXPECT_EQ(cursorTo(5, 3), "\x1b[5;3H");
  EXPECT_EQ(cursorTo(23, 74), "\x1b[23;74H");
  EXPECT_EQ(cursorTo(1, 1), "\x1b[1;1H");
  EXPECT_EQ(cursorTo(24, 80), "\x1b[24;80H");
}

TEST(Ansi, RepeatGivesCountCopiesAndNothingBelowOne) {
  EXPECT_EQ(repeat('\xDB', 1), "\xDB");
  EXPECT_EQ(repeat('\xE3', 16), std::string(16, '\xE3'));
  EXPECT_EQ(repeat('x', 0), "");
  // A negative count must be caught before it becomes an unsigned string size, where -3 would be
  // huge.
  EXPECT_EQ(repeat('x', -3), "");
}

TEST(Ansi, FieldTextPadsToItsWidthOnly) {
  EXPECT_EQ(fieldText("9", 3), "9  ");
  EXPECT_EQ(fieldText("10", 3), "10 ");
  EXPECT_EQ(fieldText("100", 3), "100");
  // A text longer than its field is kept whole, not cut.
  EXPECT_EQ(fieldText("1000", 3), "1000");
  EXPECT_EQ(fieldText("", 3), "   ");
}
