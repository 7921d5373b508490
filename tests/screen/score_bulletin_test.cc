// The score bulletin's bytes in each format, for a small table and for no
// scores at all; the screen of every level and how each format starts.
#include "screen/score_bulletin.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string padded(std::string name) {
  name.resize(20, ' ');
  return name;
}

// Level 1 with two callers, one of them with a comma, a quote, a control
// byte and code page 437 letters in the name; level 2 without scores.
const std::vector<BulletinLevel> kLevels = {
    {1,
     {{padded("ADA DRILLER"), 28100},
      {padded("Bob \"B\",\x1b\x8e\x94"), 1234567.4}}},
    {2, {}},
};
// Level 1 alone: the bulletin of one level, in its full table.
const std::vector<BulletinLevel> kOneLevel = {kLevels[0]};
// The text of the tables alone, without the start.
const BulletinLook kNoStart = {.start = BulletinStart::kNothing};

const std::string kTitle =
    std::string(27, ' ') + "P E L K O R N     O I L\r\n\r\n";
const std::string kIndent(14, ' ');
const std::string kRule = kIndent + std::string(20, '\xC4') +
                          std::string(10, ' ') + std::string(20, '\xC4');
// Rank right-aligned in 12, two blanks, the 20-byte name, 18 blanks, the
// amount in 12.
const std::string kRow1 = std::string(11, ' ') + "1  " + padded("ADA DRILLER") +
                          std::string(18, ' ') + "     $28,100";
const std::string kRow2Name = "Bob \"B\",?\x8e\x94";
const std::string kRow2 = std::string(11, ' ') + "2  " + padded(kRow2Name) +
                          std::string(18, ' ') + "  $1,234,567";

TEST(ScoreBulletin, AnsiIsCodePage437InColourWithCrLf) {
  EXPECT_EQ(scoreBulletin(kOneLevel, BulletinFormat::kAnsi, kNoStart),
            "\x1b[0;34;1m" + kTitle +                                    //
                "\x1b[0;32;1m" + kIndent + "LEVEL 1  -  Beginner\r\n" +  //
                "\x1b[0;31;1m" + kRule + "\r\n" +                        //
                "\x1b[0;32;1m" + kRow1 + "\r\n" + kRow2 + "\r\n\r\n" +   //
                "\x1b[0m");
}

TEST(ScoreBulletin, AsciiIsPlainSevenBitText) {
  std::string dashes = kIndent + std::string(20, '-') + std::string(10, ' ') +
                       std::string(20, '-');
  std::string row2 = kRow2;
  row2.replace(row2.find('\x8e'), 2, "??");
  EXPECT_EQ(scoreBulletin(kOneLevel, BulletinFormat::kAscii, kNoStart),
            kTitle + kIndent + "LEVEL 1  -  Beginner\r\n" + dashes + "\r\n" +
                kRow1 + "\r\n" + row2 + "\r\n\r\n");
  for (const auto& levels : {kOneLevel, kLevels}) {
    for (char c : scoreBulletin(levels, BulletinFormat::kAscii)) {
      EXPECT_LT(static_cast<unsigned char>(c), 128);
      EXPECT_NE(c, '\x1b');
    }
  }
}

TEST(ScoreBulletin, Utf8IsTheAnsiBulletinWithUnicodeGlyphs) {
  std::string text = scoreBulletin(kOneLevel, BulletinFormat::kUtf8, kNoStart);
  std::string rule;
  for (int i = 0; i < 20; ++i)
    rule += "\u2500";
  EXPECT_NE(text.find(kIndent + rule + std::string(10, ' ') + rule + "\r\n"),
            std::string::npos);
  EXPECT_NE(text.find("Bob \"B\",?\u00c4\u00f6"), std::string::npos);
  EXPECT_EQ(text.substr(0, 9), "\x1b[0;34;1m");
  EXPECT_EQ(text.substr(text.size() - 4), "\x1b[0m");
}

// Every level on one screen: the levels with scores two side by side from
// columns 2 and 42, each under its heading between stretches of the rule,
// and one line for the levels without scores.
TEST(ScoreBulletin, EveryLevelSharesOneScreen) {
  // Level 2's amount is wider than its field.
  std::vector<BulletinLevel> levels = {kLevels[0],
                                       {2, {{padded("CAT"), 1e30}}},
                                       {3, {}},
                                       {4, {{padded("DORA"), 5}}},
                                       {5, {}}};
  std::string heading1 = "-- LEVEL 1  -  Beginner " + std::string(13, '-');
  std::string heading2 = "-- LEVEL 2  -  Novice " + std::string(15, '-');
  std::string heading4 = "-- LEVEL 4  -  Advanced " + std::string(13, '-');
  // Rank in 2, two blanks, the name in 20, a blank, the amount in 12.
  std::string ada = " 1  " + padded("ADA DRILLER") + " " + "     $28,100";
  std::string bob = " 2  " + padded("Bob \"B\",???") + " " + "  $1,234,567";
  // The amount takes what it needs from the name, and no more than the
  // block has.
  std::string cat = " 1   %$1,000,000,000,000,000,019,884,";
  std::string dora = " 1  DORA                           $5";
  EXPECT_EQ(scoreBulletin(levels, BulletinFormat::kAscii, kNoStart),
            kTitle +                                          //
                " " + heading1 + "   " + heading2 + "\r\n" +  //
                " " + ada + "   " + cat + "\r\n" +            //
                " " + bob + "\r\n" +                          //
                "\r\n" +                                      //
                " " + heading4 + "\r\n" +                     //
                " " + dora + "\r\n" +                         //
                "\r\n" +                                      //
                " No scores yet on levels 3 and 5.\r\n");
  // Each heading's title in its level's colour, its rule in the rule's.
  std::string ansi = scoreBulletin(levels, BulletinFormat::kAnsi, kNoStart);
  EXPECT_NE(ansi.find(" \x1b[0;31;1m\xC4\xC4 \x1b[0;32;1mLEVEL 1  -  Beginner"
                      "\x1b[0;31;1m \xC4"),
            std::string::npos)
      << ansi;
  EXPECT_NE(ansi.find("\x1b[0;34;1m No scores yet on levels 3 and 5.\r\n"
                      "\x1b[0m"),
            std::string::npos);
}

// However many levels have scores, the bulletin of every level fits 80 by
// 24 with the last row free: each level shows as many of its best as fit.
TEST(ScoreBulletin, EveryLevelFitsEightyByTwentyFour) {
  struct Case {
    int scored;  // levels 1 to `scored` have ten callers each
    size_t rowsEach;
  } cases[] = {{1, 10}, {2, 10}, {3, 9}, {4, 9},
               {5, 5},  {6, 5},  {7, 4}, {8, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scored);
    std::vector<BulletinLevel> levels;
    for (int level = 1; level <= 8; ++level) {
      levels.push_back({level, {}});
      for (int rank = 1; level <= c.scored && rank <= 10; ++rank) {
        levels.back().rows.push_back(
            {std::string(20, static_cast<char>('@' + rank)), 999999999.0});
      }
    }
    std::string text = scoreBulletin(levels, BulletinFormat::kAscii, kNoStart);
    std::vector<std::string> lines;
    for (size_t at = 0; at < text.size();) {
      size_t end = text.find("\r\n", at);
      ASSERT_NE(end, std::string::npos);
      lines.push_back(text.substr(at, end - at));
      at = end + 2;
    }
    EXPECT_LE(lines.size(), 23u) << text;
    for (const std::string& line : lines)
      EXPECT_LE(line.size(), 79u) << line;
    // The last of the best shown, and not one more.
    std::string last(20, static_cast<char>('@' + c.rowsEach));
    std::string next(20, static_cast<char>('@' + c.rowsEach + 1));
    for (int level = 1; level <= c.scored; ++level)
      EXPECT_NE(text.find("LEVEL " + std::to_string(level)), std::string::npos);
    EXPECT_NE(text.find(last), std::string::npos);
    EXPECT_EQ(text.find(next), std::string::npos);
  }
}

// A text bulletin starts as asked; by default a clear for ansi (a BBS's
// display file) and a newline for ascii and utf8. The data formats have no
// start.
TEST(ScoreBulletin, EachFormatStartsAsAskedOrItsOwnWay) {
  const std::string clear = "\x1b[0m\x1b[2J\x1b[H";
  struct Case {
    BulletinFormat format;
    BulletinStart start;
    std::string before;
  } cases[] = {
      {BulletinFormat::kAnsi, BulletinStart::kFormatDefault, clear},
      {BulletinFormat::kUtf8, BulletinStart::kFormatDefault, "\r\n"},
      {BulletinFormat::kAscii, BulletinStart::kFormatDefault, "\r\n"},
      {BulletinFormat::kAnsi, BulletinStart::kNewline, "\r\n"},
      {BulletinFormat::kUtf8, BulletinStart::kClear, clear},
      {BulletinFormat::kAscii, BulletinStart::kClear, "\f"},
      {BulletinFormat::kAnsi, BulletinStart::kNothing, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.format) * 10 + static_cast<int>(c.start));
    EXPECT_EQ(scoreBulletin(kLevels, c.format, {.start = c.start}),
              c.before + scoreBulletin(kLevels, c.format, kNoStart));
    EXPECT_EQ(leagueBulletin("L", "2026-12-20", kLevels, c.format,
                             {.start = c.start}),
              c.before + leagueBulletin("L", "2026-12-20", kLevels, c.format,
                                        kNoStart));
  }
  EXPECT_EQ(scoreBulletin(kLevels, BulletinFormat::kJson).substr(0, 2), "{\"");
  EXPECT_EQ(scoreBulletin(kLevels, BulletinFormat::kCsv).substr(0, 6),
            "level,");
  EXPECT_EQ(scoreBulletin(kLevels, BulletinFormat::kHtml).substr(0, 15),
            "<!DOCTYPE html>");
}

TEST(ScoreBulletin, JsonListsEveryLevelWithUnicodeNames) {
  EXPECT_EQ(scoreBulletin(kLevels, BulletinFormat::kJson),
            "{\"levels\": [{\"level\": 1, \"name\": \"Beginner\", \"scores\": "
            "[{\"rank\": 1, \"name\": \"ADA DRILLER\", \"money\": 28100}, "
            "{\"rank\": 2, \"name\": \"Bob \\\"B\\\",?\u00c4\u00f6\", "
            "\"money\": 1234567}]}, {\"level\": 2, \"name\": \"Novice\", "
            "\"scores\": []}]}\n");
}

TEST(ScoreBulletin, CsvQuotesAsRfc4180Says) {
  EXPECT_EQ(scoreBulletin(kLevels, BulletinFormat::kCsv),
            "level,rank,name,money\r\n"
            "1,1,ADA DRILLER,28100\r\n"
            "1,2,\"Bob \"\"B\"\",?\u00c4\u00f6\",1234567\r\n");
}

// A name a spreadsheet would run as a formula is made text by a leading
// quote, before the quoting for commas and quotes; JSON keeps it as it is.
TEST(ScoreBulletin, CsvNamesThatLookLikeFormulasStayText) {
  struct Case {
    const char* name;
    const char* cell;
  };
  const Case cases[] = {
      {"=HYPERLINK(\"x\")", "\"'=HYPERLINK(\"\"x\"\")\""},
      {"+cmd|calc", "'+cmd|calc"},
      {"@SUM(A1)", "'@SUM(A1)"},
      {"-2+3", "'-2+3"},
      {"=1,2", "\"'=1,2\""},
      {"A=1+2", "A=1+2"},  // a formula only at the start
      {" =1", " =1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<BulletinLevel> levels = {{4, {{padded(c.name), 100}}}};
    EXPECT_EQ(
        scoreBulletin(levels, BulletinFormat::kCsv),
        "level,rank,name,money\r\n4,1," + std::string(c.cell) + ",100\r\n");
    EXPECT_NE(scoreBulletin(levels, BulletinFormat::kJson)
                  .find("\"name\": \"" + std::string(c.name).substr(0, 4)),
              std::string::npos);
  }
}

TEST(ScoreBulletin, NoScoresAtAllSaySo) {
  const std::vector<BulletinLevel> empty = {{1, {}}, {2, {}}};
  for (const auto& levels : {empty, std::vector<BulletinLevel>{{3, {}}}}) {
    EXPECT_EQ(scoreBulletin(levels, BulletinFormat::kAnsi, kNoStart),
              "\x1b[0;34;1m" + kTitle + kIndent + "No scores yet.\r\n\x1b[0m");
    EXPECT_EQ(scoreBulletin(levels, BulletinFormat::kAscii, kNoStart),
              kTitle + kIndent + "No scores yet.\r\n");
  }
  EXPECT_EQ(scoreBulletin(empty, BulletinFormat::kJson),
            "{\"levels\": [{\"level\": 1, \"name\": \"Beginner\", \"scores\": "
            "[]}, {\"level\": 2, \"name\": \"Novice\", \"scores\": []}]}\n");
  EXPECT_EQ(scoreBulletin(empty, BulletinFormat::kCsv),
            "level,rank,name,money\r\n");
}

TEST(ScoreBulletin, FormatNames) {
  BulletinFormat format = BulletinFormat::kAnsi;
  for (auto [name, want] :
       {std::pair{"ansi", BulletinFormat::kAnsi},
        std::pair{"ascii", BulletinFormat::kAscii},
        std::pair{"utf8", BulletinFormat::kUtf8},
        std::pair{"json", BulletinFormat::kJson},
        std::pair{"csv", BulletinFormat::kCsv},
        std::pair{"html", BulletinFormat::kHtml},
        std::pair{"html-fragment", BulletinFormat::kHtmlFragment}}) {
    ASSERT_TRUE(bulletinFormatNamed(name, &format)) << name;
    EXPECT_EQ(format, want);
  }
  EXPECT_FALSE(bulletinFormatNamed("ANSI", &format));
  EXPECT_FALSE(bulletinFormatNamed("", &format));
}

TEST(ScoreBulletin, TheLeaguesRowsNameTheirBoards) {
  const std::vector<BulletinLevel> levels = {
      {1,
       {{padded("ADA DRILLER"), 28100, "THE OIL WELL"},
        {padded("BO"), 5, "A BOARD WITH A LONG NAME"}}}};
  std::string rule = kIndent + std::string(20, '-') + std::string(10, ' ') +
                     std::string(20, '-');
  // The board takes the blanks between the name and the money, cut to 14.
  std::string row1 = std::string(11, ' ') + "1  " + padded("ADA DRILLER") +
                     "  THE OIL WELL    " + "     $28,100";
  std::string row2 = std::string(11, ' ') + "2  " + padded("BO") +
                     "  A BOARD WITH A  " + "          $5";
  EXPECT_EQ(leagueBulletin("Gulf \x1b League", "2026-12-20", levels,
                           BulletinFormat::kAscii, kNoStart),
            std::string(27, ' ') + "P E L K O R N     O I L\r\n" + kIndent +
                "Gulf ? League  -  week of 2026-12-20\r\n\r\n" + kIndent +
                "LEVEL 1  -  Beginner\r\n" + rule + "\r\n" + row1 + "\r\n" +
                row2 + "\r\n\r\n");
  EXPECT_EQ(leagueBulletin("Gulf", "2026-12-20", levels, BulletinFormat::kJson),
            "{\"league\": \"Gulf\", \"week\": \"2026-12-20\", \"levels\": "
            "[{\"level\": 1, \"name\": \"Beginner\", \"scores\": "
            "[{\"rank\": 1, \"name\": \"ADA DRILLER\", \"board\": \"THE OIL "
            "WELL\", \"money\": 28100}, {\"rank\": 2, \"name\": \"BO\", "
            "\"board\": \"A BOARD WITH A LONG NAME\", \"money\": 5}]}]}\n");
  EXPECT_EQ(leagueBulletin("Gulf", "2026-12-20", levels, BulletinFormat::kCsv),
            "level,rank,name,board,money\r\n"
            "1,1,ADA DRILLER,THE OIL WELL,28100\r\n"
            "1,2,BO,A BOARD WITH A LONG NAME,5\r\n");
  std::string ansi =
      leagueBulletin("Gulf", "2026-12-20", levels, BulletinFormat::kAnsi);
  EXPECT_NE(ansi.find(row1 + "\r\n"), std::string::npos) << ansi;
}

}  // namespace
