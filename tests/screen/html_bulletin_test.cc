// The web bulletins' HTML: the tables and their classes, names as text,
// the whole page and the fragment with the sysop's header, footer and
// style sheet.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen/score_bulletin.h"

namespace {

// Brings a name to exactly 20 characters, as the scores hold it: a shorter one is filled with
// spaces and a longer one would be cut. The name is taken by value, so the caller's string stays
// as it was.
std::string padded(std::string name) {
  name.resize(20, ' ');
  return name;
}

// Level 1 has two scores and level 2 has none, so one bulletin shows both a filled table and an
// empty one. The bytes 0x82 and 0xA4 are code page 437 for é and ñ.
const std::vector<BulletinLevel> kLevels = {
    {1, {{padded("ADA DRILLER"), 28100}, {padded("Jos\x82  Pe\xa4"), 90}}},
    {2, {}},
};

// The fragment with no style: the tables alone, as the sysop's page
// includes them.
const BulletinLook kNoStyle = {.styleSheet = ""};

// The rank is the score's place in the list, counted from 1. Each level has its own colour for the
// caption and rows, while the heading row is red in both. A level with no scores keeps its table,
// with one cell spanning the three columns. The two spaces inside the second name are kept; only
// the padding at its end goes.
TEST(HtmlBulletin, TheTablesInTheirOrderAndColours) {
  EXPECT_EQ(
      scoreBulletin(kLevels, BulletinFormat::kHtmlFragment, kNoStyle),
      "<div class=\"pelkorn-scores\">\n"
      "<h1 class=\"pelkorn-title pelkorn-bright-blue\">P E L K O R N     O "
      "I L</h1>\n"
      "<table class=\"pelkorn-level pelkorn-level-1\">\n"
      "<caption class=\"pelkorn-bright-green\">LEVEL 1  -  Beginner</caption>\n"
      "<thead><tr class=\"pelkorn-bright-red\"><th class=\"pelkorn-rank\">Rank"
      "</th><th class=\"pelkorn-name\">Name</th><th class=\"pelkorn-money\">"
      "Money</th></tr></thead>\n"
      "<tbody>\n"
      "<tr class=\"pelkorn-bright-green\"><td class=\"pelkorn-rank\">1</td>"
      "<td class=\"pelkorn-name\">ADA DRILLER</td><td class=\"pelkorn-money\">"
      "$28,100</td></tr>\n"
      "<tr class=\"pelkorn-bright-green\"><td class=\"pelkorn-rank\">2</td>"
      "<td class=\"pelkorn-name\">Jos\u00e9  Pe\u00f1</td>"
      "<td class=\"pelkorn-money\">$90</td></tr>\n"
      "</tbody>\n</table>\n"
      "<table class=\"pelkorn-level pelkorn-level-2\">\n"
      "<caption class=\"pelkorn-bright-cyan\">LEVEL 2  -  Novice</caption>\n"
      "<thead><tr class=\"pelkorn-bright-red\"><th class=\"pelkorn-rank\">Rank"
      "</th><th class=\"pelkorn-name\">Name</th><th class=\"pelkorn-money\">"
      "Money</th></tr></thead>\n"
      "<tbody>\n"
      "<tr class=\"pelkorn-bright-cyan\"><td class=\"pelkorn-none\" "
      "colspan=\"3\">No scores yet.</td></tr>\n"
      "</tbody>\n</table>\n"
      "</div>\n");
  // When no level has a score, a single paragraph replaces all the tables. Compare level 2 above,
  // which keeps its empty table because level 1 has scores.
  EXPECT_EQ(scoreBulletin({{1, {}}, {2, {}}}, BulletinFormat::kHtmlFragment,
                          kNoStyle),
            "<div class=\"pelkorn-scores\">\n"
            "<h1 class=\"pelkorn-title pelkorn-bright-blue\">P E L K O R N"
            "     O I L</h1>\n"
            "<p class=\"pelkorn-none pelkorn-bright-blue\">No scores yet.</p>\n"
            "</div>\n");
}

// A name reaches the page as text: its markup escaped, its control bytes
// as "?", its code page 437 letters as Unicode, its padding left off.
TEST(HtmlBulletin, NamesAreText) {
  // The stored name is given as raw bytes, before padding, beside the text expected in its table
  // cell. An "&amp;" already in a name becomes "&amp;amp;", since a stored name is plain text and
  // its ampersand must show as typed. The escape, bell and delete bytes each turn into one "?",
  // while the printable "[2J" after the escape stays.
  struct Case {
    std::string stored;
    const char* cell;
  } cases[] = {
      {"<b>\"&amp;'</b>", "&lt;b&gt;&quot;&amp;amp;&#39;&lt;/b&gt;"},
      {"<script>\x1b[2J\x07\x7f", "&lt;script&gt;?[2J??"},
      {"\x01\x02\x1f", "???"},
      {"A\xe1\x9b\xae  B", "A\u00df\u00a2\u00ab  B"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cell);
    std::string html =
        scoreBulletin({{3, {{padded(c.stored), 1}}}}, BulletinFormat::kHtml);
    // The search includes both cell tags, so padding left at the end of the name would make it
    // fail.
    EXPECT_NE(html.find("<td class=\"pelkorn-name\">" + std::string(c.cell) +
                        "</td>"),
              std::string::npos)
        << html;
  }
}

// The page puts the style sheet in its head, the header right after the body tag, and the footer
// after the tables.
TEST(HtmlBulletin, ThePageAndTheFragmentWithTheSysopsParts) {
  BulletinLook look = {.header = "<nav>BBS</nav>\n",
                       .footer = "<p>bye</p>\n",
                       .styleSheet = "td { color: red; }"};
  // The plain fragment serves as the expected middle part of both results below, so they check
  // only what is put around the tables.
  std::string tables =
      scoreBulletin(kLevels, BulletinFormat::kHtmlFragment, kNoStyle);
  EXPECT_EQ(scoreBulletin(kLevels, BulletinFormat::kHtml, look),
            "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n"
            "<meta charset=\"utf-8\">\n"
            "<meta name=\"viewport\" content=\"width=device-width, "
            "initial-scale=1\">\n"
            "<title>PELKORN OIL high scores</title>\n"
            "<style>\ntd { color: red; }\n</style>\n"
            "</head>\n<body>\n<nav>BBS</nav>\n" +
                tables + "<p>bye</p>\n</body>\n</html>\n");
  // A fragment has no doctype, head or body of its own, because it is placed inside another page.
  // Its style sheet comes first, then the header, the tables and the footer.
  EXPECT_EQ(scoreBulletin(kLevels, BulletinFormat::kHtmlFragment, look),
            "<style>\ntd { color: red; }\n</style>\n<nav>BBS</nav>\n" + tables +
                "<p>bye</p>\n");

  // The default style sheet colours every class the tables use; a page's
  // sets the body's ground too, a fragment's keeps to its own elements.
  std::string page = scoreBulletin(kLevels, BulletinFormat::kHtml);
  std::string fragment = scoreBulletin(kLevels, BulletinFormat::kHtmlFragment);
  for (const char* rule : {".pelkorn-bright-blue { color: #5555ff; }",
                           ".pelkorn-bright-red { color: #ff5555; }",
                           ".pelkorn-bright-green { color: #55ff55; }",
                           ".pelkorn-bright-cyan { color: #55ffff; }",
                           ".pelkorn-brown { color: #aa5500; }"}) {
    EXPECT_NE(page.find(rule), std::string::npos) << rule;
    EXPECT_NE(fragment.find(rule), std::string::npos) << rule;
  }
  EXPECT_NE(page.find("body {"), std::string::npos);
  // A body rule in a fragment would restyle the whole page that includes it.
  EXPECT_EQ(fragment.find("body {"), std::string::npos);
  EXPECT_EQ(fragment.find("<style>\n"), 0u);
  // With the default look, the tables follow the style sheet directly, with no header between
  // them.
  EXPECT_NE(fragment.find("</style>\n" + tables), std::string::npos);
}

// The league's name is given in UTF-8, unlike the players' names: the bytes C3 A9 come out as the
// same é, and only the ampersand is escaped. It appears in the title and again in a line with the
// week's date.
TEST(HtmlBulletin, TheLeaguesTablesNameTheBoards) {
  // The third value of a score is the board's name, which is escaped like a player's.
  const std::vector<BulletinLevel> levels = {
      {1, {{padded("ADA"), 28100, "THE <OIL> WELL"}}}, {2, {}}};
  std::string html = leagueBulletin("Gulf & \xc3\xa9", "2026-12-20", levels,
                                    BulletinFormat::kHtml);
  EXPECT_NE(html.find("<title>PELKORN OIL high scores - Gulf &amp; "
                      "\u00e9</title>"),
            std::string::npos);
  EXPECT_NE(html.find("<p class=\"pelkorn-league pelkorn-bright-blue\">Gulf "
                      "&amp; \u00e9  -  week of 2026-12-20</p>\n"),
            std::string::npos);
  EXPECT_NE(html.find("<th class=\"pelkorn-name\">Name</th><th "
                      "class=\"pelkorn-board\">Board</th><th "
                      "class=\"pelkorn-money\">Money</th>"),
            std::string::npos);
  EXPECT_NE(html.find("<td class=\"pelkorn-name\">ADA</td><td "
                      "class=\"pelkorn-board\">THE &lt;OIL&gt; WELL</td><td "
                      "class=\"pelkorn-money\">$28,100</td>"),
            std::string::npos);
  // The Board column makes the table four wide, so the empty level's cell spans four columns
  // instead of three.
  EXPECT_NE(html.find("colspan=\"4\">No scores yet."), std::string::npos);
}

}  // namespace
