/*
 * Checks how a drop file's text is split into values, by three sets of rules, and how a value is
 * then read as a number. By default readItems breaks at commas and line ends; with
 * ItemBreaks::kLines a comma stays in its item, and both ways skip empty lines. readLines keeps
 * empty lines, so a value's position is its line number. The tables give text, a count and the
 * wanted strings, and the calls share no state.
 */
#include "codecs/items.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Items = std::vector<std::string>;

TEST(Items, ReadsByTheItemRules) {
  struct Case {
    const char* name;
    std::string text;
    // An upper limit, not a promise: asking for 5 items of a two-line text gives 2, with no
    // padding.
    size_t count;
    Items want;
  } cases[] = {
      {"lines with CR LF", "COM1:\r\n2400\r\n", 2, {"COM1:", "2400"}},
      {"lines with LF", "a\nb\nc\n", 3, {"a", "b", "c"}},
      {"lines with CR", "a\rb\r", 2, {"a", "b"}},
      {"commas split a line",
       "SPRINGFIELD, IL\nGR\n",
       3,
       {"SPRINGFIELD", "IL", "GR"}},
      {"blanks before an item are skipped", "   a\n\t b\n", 2, {"a", "b"}},
      {"trailing blanks are dropped", "a   \nb \n", 2, {"a", "b"}},
      {"empty lines are skipped", "a\n\n\r\n\nb\n", 2, {"a", "b"}},
      {"two commas give an empty item", "a,,b", 3, {"a", "", "b"}},
      {"quoted item keeps commas and blanks",
       "\" x, y \",z\n",
       2,
       {" x, y ", "z"}},
      {"after the closing quote up to a separator is skipped",
       "\"ab\"cd,e\n",
       2,
       {"ab", "e"}},
      {"an unterminated quote runs to the end", "\"abc, def", 2, {"abc, def"}},
      {"only the first items are read", "1\n2\n3\n4\n", 2, {"1", "2"}},
      {"the text runs out", "1\n2\n", 5, {"1", "2"}},
      {"no final line end", "1\n2", 2, {"1", "2"}},
      {"NUL bytes are ordinary bytes",
       std::string("a\0b\nc", 5),
       2,
       {std::string("a\0b", 3), "c"}},
      {"empty text", "", 1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(readItems(c.text, c.count), c.want);
  }
}

// Quotes still work here, but a line end closes an open one. In the default mode the same stray
// quote would run on to the end of the text.
TEST(Items, ByLinesACommaStaysInItsItem) {
  struct Case {
    const char* name;
    std::string text;
    size_t count;
    Items want;
  } cases[] = {
      {"a comma is part of its line",
       "Driller, Ada\r\nSpringfield, IL\r\nGR\r\n",
       3,
       {"Driller, Ada", "Springfield, IL", "GR"}},
      {"empty lines are still skipped", "a\n\n\r\nb\n", 2, {"a", "b"}},
      {"quotes are taken off",
       "\"Ada, the driller\"\nx\n",
       2,
       {"Ada, the driller", "x"}},
      {"after the closing quote the line is skipped",
       "\"ab\"cd\ne\n",
       2,
       {"ab", "e"}},
      // A stray quote in a name takes no later line along.
      {"a quote the line does not close ends with it",
       "\"Ada\r\nTOWN\r\n",
       2,
       {"Ada", "TOWN"}},
      {"blanks around are dropped", "  a b  \n", 1, {"a b"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(readItems(c.text, c.count, ItemBreaks::kLines), c.want);
  }
}

// Quotes stay in the text here, unlike in readItems, and an empty line takes up one of the `count`
// places.
TEST(Items, NumberedLinesKeepTheirPlaces) {
  struct Case {
    const char* name;
    std::string text;
    size_t count;
    Items want;
  } cases[] = {
      {"an empty line is kept",
       "2\r\n5\r\n\r\nAda\r\n",
       4,
       {"2", "5", "", "Ada"}},
      {"commas and quotes are part of a line", "\"a\", b\n", 1, {"\"a\", b"}},
      {"LF, CR and CR LF end a line", "a\nb\rc\r\nd", 4, {"a", "b", "c", "d"}},
      {"only the first lines are read", "1\n2\n3\n", 2, {"1", "2"}},
      {"blanks around are dropped", " \t7 \n", 1, {"7"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(readLines(c.text, c.count), c.want);
  }
  // A line of 300 bytes is cut to 255, and the other 45 are dropped rather than returned as the
  // second line.
  EXPECT_EQ(readLines(std::string(300, 'x') + "\nnext", 2),
            (Items{std::string(255, 'x'), "next"}));
}

TEST(Items, LongItemIsCutAndTheNextOneStillFound) {
  std::string text = std::string(size_t{10} * 1024 * 1024, 'x') + "\nnext\n";
  Items items = readItems(text, 2);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0], std::string(255, 'x'));  // the item's longest
  EXPECT_EQ(items[1], "next");
}

// Text with no number at its start gives 0, and so do "inf" and "nan", so the result stays finite
// here. "0x10" stops at the x and gives 0, not 16.
TEST(Items, ValueIsTheLeadingNumber) {
  struct Case {
    const char* text;
    double want;
  } cases[] = {{"45", 45}, {"  126", 126}, {"10 minutes", 10}, {"", 0},
               {"abc", 0}, {"-3", -3},     {"2.5", 2.5},       {"+7", 7},
               {"inf", 0}, {"nan", 0},     {"0x10", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_DOUBLE_EQ(leadingNumber(c.text), c.want);
  }
}

}  // namespace
