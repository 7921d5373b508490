// The high-score viewer: the heading, the score rows 15 to a page and the
// level prompt. Rows go straight to the channels, without a key poll.
#include "scores/score_viewer.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "codecs/game_limits.h"
#include "door/key_table.h"
#include "door/terminal.h"
#include "door/watchdog.h"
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
void writeScoreRow(Door& door, size_t rank, std::string_view storedName,
                   double money) {
  std::string text =
      scoreRowText(static_cast<int>(rank), storedName) + formatMoney(money);
  if (isRemote(door)) {
    // The row's own line end, then CR LF and a second line end as sendLine
    // gives, so the caller's cursor moves to the next line; one write.
    writeSerial(door, text + "\r\r\n", true);
  }
  writeConsole(door, text, true);
}

// The names of the table's rows from `start`, a page of them at most, as
// the records hold them now: fewer when the file has lost records since it
// was ranked (the scores were reset).
Status readPageNames(RecordFile& file, RankedTable& table, size_t start,
                     const ScanWatch& watch, std::vector<std::string>* names) {
  names->clear();
  size_t end = std::min(start + kRowsPerPage, table.callers.size());
  orderTableUpTo(table, end, watch);
  const size_t count = file.recordCount();
  std::string record;
  for (size_t j = start; j < end; ++j) {
    size_t position = table.callers[j].position;
    if (position > count)
      return Status();
    Status read = file.readRecord(position, &record);
    if (!read.ok())
      return read;
    names->push_back(record.substr(kNameOffset, kNameWidth));
  }
  return Status();
}

// Reads the table of viewed.front() afresh and shows it, a page at a time.
// The first page comes from a reading that keeps its rows alone; the rows
// after it from another, made when the caller asks for them, which ranks
// every caller at 16 bytes each and reads each page's names as the page
// is shown. A file that fails shows the rows read before it.
void showLevel(Door& door, const ViewedLevels& viewed, int level) {
  std::vector<NamedScore> firstPage;
  size_t size = 0;
  ScanWatch watch = [&door] { watchLongWork(door); };
  bool read = withScoreFile(door, [&](RecordFile& file) {
    return rankFirstOfTable(file, viewed, kRowsPerPage, &firstPage, &size,
                            watch);
  });
  sendHeading(door, level);
  if (!read)
    return;
  for (size_t j = 0; j < firstPage.size(); ++j)
    writeScoreRow(door, j + 1, firstPage[j].storedName, firstPage[j].money);
  RankedTable table;
  std::vector<std::string> names;
  for (size_t start = kRowsPerPage; start < size; start += kRowsPerPage) {
    breakPage(door, level);
    read = withScoreFile(door, [&](RecordFile& file) {
      if (start == kRowsPerPage) {
        Status ranked = rankLevel(file, viewed, &table, watch);
        if (!ranked.ok())
          return ranked;
      }
      return readPageNames(file, table, start, watch, &names);
    });
    if (!read)
      break;
    size = table.callers.size();
    for (size_t j = 0; j < names.size(); ++j) {
      writeScoreRow(door, start + j + 1, names[j],
                    table.callers[start + j].money);
    }
    if (start + names.size() < std::min(start + kRowsPerPage, size))
      break;  // the records after these are gone
  }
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
    showLevel(door, isLevel(scores.levelNumber) ? viewed : ViewedLevels{},
              scores.levelNumber);
    sendDrawing(door, std::string(kScoresPromptText));
    waitForKey(door);
    const int* picked = findKey(kLevelKeys, door.term.lastKey);
    if (picked == nullptr)
      return;
    scores.levelNumber = *picked;
    clearScreen(door);
  }
}
