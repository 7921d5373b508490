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
#include "screen/ansi.h"

namespace {

constexpr char kRuleGlyph = '\xC4';  // "─", box drawing light horizontal
constexpr int kRowsPerPage = 15;
constexpr size_t kMoneyWidth = 12;

constexpr std::string_view kTitleLine =
    "\x1b[1;28H\x1b[34;1mP E L K O R N     O I L";
constexpr std::string_view kLevelPrefix = "\x1b[3;29H\x1b[33;1mLEVEL ";
constexpr std::string_view kLevelSuffix = "  HIGH SCORES";
constexpr std::string_view kRowColour = "\x1b[32;1m";
constexpr std::string_view kPrompt =
    "\x1b[23;12H\x1b[33;1mSelect Level To View [\x1b[37;1m1...8\x1b[33;1m] "
    "or Press [\x1b[37;1mENTER\x1b[33;1m] to Quit:";

double wholeDollars(const ScoreRecord& entry, int level) {
  return std::floor(scoreOnLevel(entry, level));
}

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
  text += entry.playerName;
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

void showLevel(Door& door, ScoreTable& table, int level) {
  sortScoreTable(table, level);
  const int count = static_cast<int>(table.entries.size()) - 1;  // N
  // Counted by whole dollars, as the rows are, so a page break always has a
  // row to show after it.
  const int scorers = static_cast<int>(std::count_if(
      table.entries.begin(), table.entries.end(),
      [level](const ScoreRecord& e) { return wholeDollars(e, level) != 0; }));
  sendHeading(door, level);
  for (int start = 1; start <= count; start += kRowsPerPage) {
    for (int j = start; j < start + kRowsPerPage && j <= count + 1; ++j) {
      const ScoreRecord& entry = table.entries[static_cast<size_t>(j - 1)];
      if (wholeDollars(entry, level) == 0)
        break;
      writeScoreRow(door, j, entry, level);
    }
    if (start + kRowsPerPage - 1 < scorers)
      breakPage(door, level);
  }
}

}  // namespace

void sortScoreTable(ScoreTable& table, int level) {
  if (table.entries.size() < 2)
    return;
  // A stable sort of small (key, position) pairs, then one pass that moves
  // the entries into place: the same order as sorting the entries
  // themselves, without moving whole entries around while sorting.
  std::vector<std::pair<double, size_t>> order;
  order.reserve(table.entries.size() - 1);
  for (size_t i = 0; i + 1 < table.entries.size(); ++i) {
    order.emplace_back(wholeDollars(table.entries[i], level), i);
  }
  std::stable_sort(
      order.begin(), order.end(),
      [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<ScoreRecord> sorted;
  sorted.reserve(table.entries.size());
  for (const auto& [key, i] : order)
    sorted.push_back(std::move(table.entries[i]));
  sorted.push_back(
      std::move(table.entries.back()));  // the end entry stays last
  table.entries = std::move(sorted);
}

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
  ScoreTable table = loadScoreTable(door);
  for (;;) {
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
