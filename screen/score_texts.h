// The texts of the high-score tables: the viewer's heading, rule, rows and
// prompt, and the dollar amounts under "$$#########,".
#ifndef SCREEN_SCORE_TEXTS_H_
#define SCREEN_SCORE_TEXTS_H_

#include <string>
#include <string_view>

// The tables' title, and the viewer's text of it: in bright blue on row 1
// from column 28.
constexpr std::string_view kScoresTitle = "P E L K O R N     O I L";
constexpr std::string_view kScoresTitleText =
    "\x1b[1;28H\x1b[34;1mP E L K O R N     O I L";
static_assert(kScoresTitleText.ends_with(kScoresTitle));
// "LEVEL", the level's number text and "HIGH SCORES" in bright yellow on
// row 3, then the move to row 4, column 1; a page after the first sets the
// rule's red first and ends with a carriage return.
std::string scoresLevelText(int level);
std::string scoresNextPageLevelText(int level);
// The bright red rule: 14 blanks, 20 "─", 10 blanks, 20 "─".
std::string scoresRuleText();
// The rule without its colour, and its glyph.
std::string scoresRuleBody();
constexpr char kScoresRuleGlyph = '\xC4';  // "─", box drawing light horizontal
// The prompt on row 23 after a level's rows.
constexpr std::string_view kScoresPromptText =
    "\x1b[23;12H\x1b[33;1mSelect Level To View [\x1b[37;1m1...8\x1b[33;1m] "
    "or Press [\x1b[37;1mENTER\x1b[33;1m] to Quit:";

// A score row up to its amount, bright green: the rank right-aligned in 12
// columns, two blanks, the 20-byte stored name with its control bytes
// shown as "?", and 18 blanks; the amount (formatMoney) follows at column
// 53. A row has no cursor address.
std::string scoreRowText(int rank, std::string_view storedName);
// The same row without its colour.
std::string scoreRowBody(int rank, std::string_view storedName);

// A number of dollars, rounded to whole, under "$$#########,": 12
// characters, right aligned, "$" before the first digit, commas between
// groups of three; "%" and the full text when it needs more than 12. A
// negative or non-finite amount shows as $0.
std::string formatMoney(double dollars);
// The digits of that amount alone, rounded to whole dollars: "28100".
std::string wholeDollarDigits(double dollars);

#endif  // SCREEN_SCORE_TEXTS_H_
