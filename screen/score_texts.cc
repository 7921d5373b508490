// The high-score texts.
#include "screen/score_texts.h"

#include <cmath>
#include <cstdio>

#include "screen/ansi.h"

namespace {

// Builds the score table's texts as byte strings and holds no state between calls. The coloured
// rule and row are a colour sequence before the matching body text, so a caller with colours of
// its own takes the body alone. A row stops before its amount, and the caller appends
// formatMoney's text.
constexpr size_t kMoneyWidth = 12;
constexpr size_t kRankWidth = 12;

constexpr std::string_view kLevelPrefix = "\x1b[3;29H\x1b[33;1mLEVEL ";
constexpr std::string_view kLevelSuffix = "  HIGH SCORES";

}  // namespace

std::string scoresLevelText(int level) {
  return std::string(kLevelPrefix) + numberText(level) +
         std::string(kLevelSuffix) + "\x1b[4;1H";
}

std::string scoresNextPageLevelText(int level) {
  return std::string(kLevelPrefix) + numberText(level) +
         std::string(kLevelSuffix) + "\x1b[31;1m\x1b[4;1H\r";
}

std::string scoresRuleText() {
  return "\x1b[31;1m" + scoresRuleBody();
}

std::string scoresRuleBody() {
  std::string rule(14, ' ');
  rule.append(20, kScoresRuleGlyph);
  rule.append(10, ' ');
  rule.append(20, kScoresRuleGlyph);
  return rule;
}

std::string scoreRowText(int rank, std::string_view storedName) {
  return "\x1b[32;1m" + scoreRowBody(rank, storedName);
}

std::string scoreRowBody(int rank, std::string_view storedName) {
  std::string number = std::to_string(rank);
  std::string text;
  if (number.size() < kRankWidth)
    text.append(kRankWidth - number.size(), ' ');
  text += number;
  text += "  ";
  // A name is shown as stored, but no control byte of it reaches a screen.
  text += printableText(storedName);
  // withBoard in the text bulletin cuts these 18 blanks off again, so both counts must change
  // together.
  text.append(18, ' ');
  return text;
}

std::string wholeDollarDigits(double dollars) {
  // Scores are never negative; a damaged one must not garble the field.
  if (!std::isfinite(dollars) || dollars < 0)
    dollars = 0;
  // Even the largest finite double prints only 309 digits.
  char digits[400];
  // Rounding first takes halves upwards, 2.5 to 3, where "%.0f" alone would give 2.
  std::snprintf(digits, sizeof digits, "%.0f", std::round(dollars));
  return digits;
}

std::string formatMoney(double dollars) {
  std::string plain = wholeDollarDigits(dollars);
  std::string text = "$";
  for (size_t i = 0; i < plain.size(); ++i) {
    // 28100 has three digits left at i = 2, so it becomes $28,100.
    if (i > 0 && (plain.size() - i) % 3 == 0)
      text += ',';
    text += plain[i];
  }
  if (text.size() > kMoneyWidth)
    return "%" + text;
  return std::string(kMoneyWidth - text.size(), ' ') + text;
}
