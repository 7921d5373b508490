// The high-score viewer: the heading, the score rows 15 to a page and the
// level prompt. Rows go straight to the channels, without a key poll.
#include "scores/score_viewer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>
#include <utility>
#include <vector>

#include "door/terminal.h"
#include "scores/score_ranking.h"
#include "screen/ansi.h"

namespace {

constexpr char kRuleGlyph = '\xC4';  // "─", box drawing light horizontal
constexpr size_t kRowsPerPage = 15;
constexpr size_t kMoneyWidth = 12;

constexpr std::string_view kTitleLine =
    "\x1b[1;28H\x1b[34;1mP E L K O R N     O I L";
constexpr std::string_view kLevelPrefix = "\x1b[3;29H\x1b[33;1mLEVEL ";
constexpr std::string_view kLevelSuffix = "  HIGH SCORES";
constexpr std::string_view kRowColour = "\x1b[32;1m";
constexpr std::string_view kPrompt =
    "\x1b[23;12H\x1b[33;1mSelect Level To View [\x1b[37;1m1...8\x1b[33;1m] "
    "or Press [\x1b[37;1mENTER\x1b[33;1m] to Quit:";

std::string ruleLine() {
  std::string rule = "\x1b[31;1m";
  rule.append(14, ' ');
  rule.append(20, kRuleGlyph);
  rule.append(10, ' ');
  rule.append(20, kRuleGlyph);
  return rule;
}

void sendHeading(Door& door, int level) {
  door.term.outText = kTitleLine;
  sendLine(door);
  door.term.outText = std::string(kLevelPrefix) + numberText(level) +
                      std::string(kLevelSuffix) + "\x1b[4;1H";
  sendLine(door);
  door.term.outText = ruleLine();
  sendLine(door);
}

// A new page: the LEVEL line and the rule, without the title.
void breakPage(Door& door, int level) {
  waitForEnter(door);
  clearScreen(door);
  door.term.outText = std::string(kLevelPrefix) + numberText(level) +
                      std::string(kLevelSuffix) + "\x1b[31;1m\x1b[4;1H\r";
  sendLine(door);
  door.term.outText = ruleLine();
  sendLine(door);
}

// One score row, rank j: bright green, rank right-aligned in 12 columns, the
// stored name at column 15, the amount at columns 53-64.
void writeScoreRow(Door& door, int rank, const ScoreRecord& entry, int level) {
  std::string number = std::to_string(rank);
  std::string& text = door.term.outText;
  text = kRowColour;
  if (number.size() < 12)
    text.append(12 - number.size(), ' ');
  text += number;
  text += "  ";
  // A name is shown as stored, but no control byte of it reaches a screen.
  text += printableText(entry.playerName);
  text.append(18, ' ');
  std::string amount = formatMoney(scoreOnLevel(entry, level));
  if (isRemote(door)) {
    // The row's own line end, then CR LF and a second line end as sendLine
    // gives, so the caller's cursor moves to the next line; one write.
    writeSerial(door, text + amount + "\r\r\n", true);
  }
  writeConsole(door, text + amount, true);
  text.clear();
}

void showLevel(Door& door, const std::vector<RankedScore>& table, int level) {
  sendHeading(door, level);
  for (size_t start = 0; start < table.size(); start += kRowsPerPage) {
    size_t end = std::min(start + kRowsPerPage, table.size());
    for (size_t j = start; j < end; ++j) {
      writeScoreRow(door, static_cast<int>(j + 1), table[j].record, level);
    }
    if (end < table.size())
      breakPage(door, level);
  }
}

// The table of viewed.front(), read afresh; empty when the file fails.
std::vector<RankedScore> rankLevel(Door& door, const ViewedLevels& viewed) {
  std::vector<RankedScore> table;
  withScoreFile(door, [&](RecordFile& file, std::string* err) {
    return rankCallers(file, viewed, kMostRankedCallers, &table, err);
  });
  return table;
}

}  // namespace

std::string formatMoney(double dollars) {
  // Scores are never negative; a damaged one must not garble the field.
  if (!std::isfinite(dollars) || dollars < 0)
    dollars = 0;
  char digits[400];
  std::snprintf(digits, sizeof digits, "%.0f", std::round(dollars));
  std::string_view plain = digits;
  std::string text = "$";
  for (size_t i = 0; i < plain.size(); ++i) {
    if (i > 0 && (plain.size() - i) % 3 == 0)
      text += ',';
    text += plain[i];
  }
  if (text.size() > kMoneyWidth)
    return "%" + text;
  return std::string(kMoneyWidth - text.size(), ' ') + text;
}

void showHighScores(Door& door) {
  // Each level is read from the file when it is shown; the levels shown
  // before it in this call order its ties, as sorting one table again and
  // again would.
  ViewedLevels viewed;
  for (;;) {
    noteLevelViewed(viewed, door.levelNumber);
    // A level outside 1-8 (no lookup ran before an early failure) shows
    // no rows.
    bool level = door.levelNumber >= 1 && door.levelNumber <= kLevelCount;
    std::vector<RankedScore> table =
        rankLevel(door, level ? viewed : ViewedLevels{});
    showLevel(door, table, door.levelNumber);
    door.term.outText = kPrompt;
    sendText(door);
    waitForKey(door);
    const std::string& key = door.term.lastKey;
    if (key.size() != 1 || key[0] < '1' || key[0] > '8')
      return;
    door.levelNumber = key[0] - '0';
    clearScreen(door);
  }
}
