// The high-score viewer: the heading, the score rows 15 to a page and the
// level prompt. Rows go straight to the channels, without a key poll.
#include "scores/score_viewer.h"

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

#include "codecs/game_limits.h"
#include "door/key_table.h"
#include "door/terminal.h"
#include "platform/files.h"
#include "scores/score_ranking.h"
#include "screen/score_texts.h"

namespace {

constexpr size_t kRowsPerPage = 15;

void sendHeading(Door& door, int level) {
  door.term.outText = kScoresTitleText;
  sendLine(door);
  door.term.outText = scoresLevelText(level);
  sendLine(door);
  door.term.outText = scoresRuleText();
  sendLine(door);
}

// A new page: the LEVEL line and the rule, without the title.
void breakPage(Door& door, int level) {
  waitForEnter(door);
  clearScreen(door);
  door.term.outText = scoresNextPageLevelText(level);
  sendLine(door);
  door.term.outText = scoresRuleText();
  sendLine(door);
}

// One score row, rank j, written straight to the channels without a key
// poll.
void writeScoreRow(Door& door, int rank, const ScoreRecord& entry, int level) {
  std::string text = scoreRowText(rank, entry.playerName) +
                     formatMoney(scoreOnLevel(entry, level));
  if (isRemote(door)) {
    // The row's own line end, then CR LF and a second line end as sendLine
    // gives, so the caller's cursor moves to the next line; one write.
    writeSerial(door, text + "\r\r\n", true);
  }
  writeConsole(door, text, true);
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
  withScoreFile(door, [&](RecordFile& file) {
    return rankCallers(file, viewed, kMostRankedCallers, &table);
  });
  return table;
}

}  // namespace

void showHighScores(Door& door, ScoreState& scores) {
  // Each level is read from the file when it is shown; the levels shown
  // before it in this call order its ties, as sorting one table again and
  // again would.
  ViewedLevels viewed;
  for (;;) {
    noteLevelViewed(viewed, scores.levelNumber);
    // A level outside 1-8 (no lookup ran before an early failure) shows
    // no rows.
    std::vector<RankedScore> table =
        rankLevel(door, isLevel(scores.levelNumber) ? viewed : ViewedLevels{});
    showLevel(door, table, scores.levelNumber);
    sendDrawing(door, std::string(kScoresPromptText));
    waitForKey(door);
    const int* picked = findKey(kLevelKeys, door.term.lastKey);
    if (picked == nullptr)
      return;
    scores.levelNumber = *picked;
    clearScreen(door);
  }
}
