// The text bulletins: the full tables of one level (or of a league), the
// one screen of every level, and their ANSI and plain-text forms.
#include "screen/text_bulletin.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "codecs/cp437.h"
#include "screen/ansi.h"
#include "screen/score_texts.h"
#include "screen/title_menu.h"

namespace {

constexpr size_t kTitleIndent = 27;  // the viewer's column 28
constexpr size_t kIndent = 14;       // as the rule's blanks
constexpr std::string_view kNoScores = "No scores yet.";

// The width of a league row's board, in the blanks between name and money.
constexpr size_t kBoardWidth = 14;

// The screen of every level: blocks of kBlockWidth columns, two side by
// side from columns 2 and 42, so that no line reaches column 80, where a
// terminal that wraps at once would make a line more. A block's row: the
// rank in kRankWidth, two blanks, the name, a blank and the amount.
constexpr size_t kBlockIndent = 1;
constexpr size_t kBlockWidth = 37;
constexpr size_t kBlockGap = 3;
constexpr size_t kRankWidth = 2;  // ranks 1 to 10
constexpr size_t kRowBlanks = 3;
static_assert(kRankWidth + kRowBlanks + 20 + 12 == kBlockWidth,
              "a block holds the 20-byte name and the 12-column amount");

// A run of text in one colour. Blanks may leave the colour empty: they
// show the same in any.
struct Span {
  std::string_view colour;
  std::string text;
};
using Line = std::vector<Span>;

Line oneSpan(std::string_view colour, std::string text) {
  return {{colour, std::move(text)}};
}

std::string indented(std::string_view text) {
  return std::string(kIndent, ' ') + std::string(text);
}

// The title, the league's line under it, and a blank line.
std::vector<Line> titleLines(const BulletinLeague* league) {
  std::string_view colour = kBulletinTitleColour.ansi;
  std::vector<Line> lines;
  lines.push_back(oneSpan(
      colour, std::string(kTitleIndent, ' ') + std::string(kScoresTitle)));
  if (league != nullptr) {
    lines.push_back(oneSpan(
        colour, indented(league->name + "  -  week of " + league->weekStart)));
  }
  lines.push_back({});
  return lines;
}

// A row of a league's table: the board takes the blanks before the money.
std::string withBoard(std::string body, std::string_view board) {
  body.resize(body.size() - 18);
  return body + "  " +
         fieldText(printableText(board), kBoardWidth, FieldFit::kCut) + "  ";
}

// A block's heading: the level's title between stretches of the rule.
Line blockHeading(int level) {
  std::string title = bulletinLevelTitle(level);
  std::string after(kBlockWidth - title.size() - 4, kScoresRuleGlyph);
  return {{kBulletinRuleColour.ansi, std::string(2, kScoresRuleGlyph) + " "},
          {bulletinLevelColour(level).ansi, title},
          {kBulletinRuleColour.ansi, " " + after}};
}

// A block's row, kBlockWidth columns whatever the amount: an amount wider
// than its 12 columns (a damaged score) takes them from the name.
Line blockRow(int rank, const BulletinRow& row, std::string_view colour) {
  std::string money = formatMoney(row.money);
  money.resize(std::min(money.size(), kBlockWidth - kRankWidth - kRowBlanks));
  std::string number = std::to_string(rank);
  std::string text(kRankWidth - std::min(kRankWidth, number.size()), ' ');
  text += number + "  ";
  text += fieldText(printableText(row.storedName),
                    kBlockWidth - kRankWidth - kRowBlanks - money.size(),
                    FieldFit::kCut);
  return oneSpan(colour, text + " " + money);
}

std::vector<Line> block(const BulletinLevel& level, size_t rows) {
  std::vector<Line> lines = {blockHeading(level.level)};
  std::string_view colour = bulletinLevelColour(level.level).ansi;
  for (size_t r = 0; r < std::min(rows, level.rows.size()); ++r)
    lines.push_back(blockRow(static_cast<int>(r + 1), level.rows[r], colour));
  return lines;
}

// One line of a band: the left block's line (blanks for none) and the
// right one's; nothing after the last text.
Line sideBySide(const Line* left, const Line* right) {
  Line line = {{"", std::string(kBlockIndent, ' ')}};
  if (left != nullptr) {
    line.insert(line.end(), left->begin(), left->end());
  } else {
    line.push_back({"", std::string(kBlockWidth, ' ')});
  }
  if (right != nullptr) {
    line.push_back({"", std::string(kBlockGap, ' ')});
    line.insert(line.end(), right->begin(), right->end());
  }
  return line;
}

// "No scores yet on level 3." or "... on levels 3, 5 and 8."
std::string noScoresOn(const std::vector<int>& levels) {
  std::string text = std::string(kNoScores.substr(0, kNoScores.size() - 1)) +
                     (levels.size() == 1 ? " on level " : " on levels ");
  for (size_t i = 0; i < levels.size(); ++i) {
    if (i > 0)
      text += i + 1 == levels.size() ? " and " : ", ";
    text += std::to_string(levels[i]);
  }
  return text + ".";
}

// Every level on one screen: the levels with scores in bands of two side
// by side, each band as tall as the screen lets it be, blank lines between
// the bands and before the last line when there is room for them.
std::vector<Line> screenLines(const std::vector<BulletinLevel>& levels) {
  std::vector<Line> lines = titleLines(nullptr);
  std::vector<const BulletinLevel*> scored;
  std::vector<int> unscored;
  for (const BulletinLevel& level : levels) {
    if (level.rows.empty()) {
      unscored.push_back(level.level);
    } else {
      scored.push_back(&level);
    }
  }
  if (scored.empty()) {
    lines.push_back(oneSpan(kBulletinTitleColour.ansi, indented(kNoScores)));
    return lines;
  }
  size_t footer = unscored.empty() ? 0 : 1;
  size_t bands = (scored.size() + 1) / 2;
  size_t room = kBulletinScreenLines - lines.size() - footer;
  size_t rowsEach = std::max<size_t>(room / bands, 1) - 1;  // less a heading

  std::vector<std::vector<Line>> bandLines;
  size_t used = lines.size() + footer;
  for (size_t b = 0; b < scored.size(); b += 2) {
    std::vector<Line> left = block(*scored[b], rowsEach);
    std::vector<Line> right;
    if (b + 1 < scored.size())
      right = block(*scored[b + 1], rowsEach);
    std::vector<Line>& band = bandLines.emplace_back();
    for (size_t i = 0; i < std::max(left.size(), right.size()); ++i) {
      band.push_back(sideBySide(i < left.size() ? &left[i] : nullptr,
                                i < right.size() ? &right[i] : nullptr));
    }
    used += band.size();
  }
  size_t spare = kBulletinScreenLines - std::min(used, kBulletinScreenLines);
  bool blanksBetween = spare >= bands - 1;
  if (blanksBetween)
    spare -= bands - 1;
  for (size_t b = 0; b < bandLines.size(); ++b) {
    if (b > 0 && blanksBetween)
      lines.push_back({});
    lines.insert(lines.end(), bandLines[b].begin(), bandLines[b].end());
  }
  if (footer > 0) {
    if (spare > 0)
      lines.push_back({});
    lines.push_back(
        oneSpan(kBulletinTitleColour.ansi,
                std::string(kBlockIndent, ' ') + noScoresOn(unscored)));
  }
  return lines;
}

// Appends the lines in `format`. In ANSI (and UTF-8) colour changes only
// where the colour does, *colour the one in force from the lines before;
// each starts from a reset, so what the BBS showed before carries nothing
// in.
void appendLines(BulletinFormat format, std::string_view* colour,
                 const std::vector<Line>& lines, std::string* out) {
  if (format == BulletinFormat::kAscii) {
    for (const Line& line : lines) {
      for (const Span& span : line) {
        for (char c : span.text) {
          if (c == kScoresRuleGlyph) {
            *out += '-';
          } else {
            *out += static_cast<uint8_t>(c) < 128 ? c : '?';
          }
        }
      }
      *out += "\r\n";
    }
    return;
  }
  std::string cp437;
  std::string& text = format == BulletinFormat::kUtf8 ? cp437 : *out;
  for (const Line& line : lines) {
    for (const Span& span : line) {
      if (!span.colour.empty() && span.colour != *colour) {
        text += "\x1b[0;" + std::string(span.colour) + "m";
        *colour = span.colour;
      }
      text += span.text;
    }
    text += "\r\n";
  }
  if (format == BulletinFormat::kUtf8)
    *out += cp437ToUtf8(cp437);
}

// The end of a text bulletin: the colours reset but in plain text.
void appendTextEnd(BulletinFormat format, std::string* out) {
  if (format != BulletinFormat::kAscii)
    *out += "\x1b[0m";
}

void appendLines(TableBulletin& bulletin, const std::vector<Line>& lines,
                 std::string* out) {
  appendLines(bulletin.format, &bulletin.colour, lines, out);
}

}  // namespace

const BulletinColour& bulletinLevelColour(int level) {
  if (!isLevel(level))
    return kBulletinLevelColours[0];
  return kBulletinLevelColours[static_cast<size_t>(level - 1)];
}

std::string bulletinLevelTitle(int level) {
  return "LEVEL " + std::to_string(level) + "  -  " + levelName(level);
}

std::string textScreenBulletin(const std::vector<BulletinLevel>& levels,
                               BulletinFormat format) {
  std::string text;
  std::string_view colour;
  appendLines(format, &colour, screenLines(levels), &text);
  appendTextEnd(format, &text);
  return text;
}

void beginTextTables(TableBulletin& bulletin, std::string* out) {
  std::vector<Line> lines = titleLines(bulletin.league);
  if (!bulletin.anyRows)
    lines.push_back(oneSpan(kBulletinTitleColour.ansi, indented(kNoScores)));
  appendLines(bulletin, lines, out);
}

void beginTextLevel(TableBulletin& bulletin, std::string* out) {
  if (!bulletin.anyRows)
    return;
  appendLines(bulletin,
              {oneSpan(bulletinLevelColour(bulletin.level).ansi,
                       indented(bulletinLevelTitle(bulletin.level))),
               oneSpan(kBulletinRuleColour.ansi, scoresRuleBody())},
              out);
}

void addTextRow(TableBulletin& bulletin, const BulletinRow& row,
                std::string* out) {
  std::string body =
      scoreRowBody(static_cast<int>(bulletin.rows), row.storedName);
  if (bulletin.league != nullptr)
    body = withBoard(std::move(body), row.board);
  appendLines(bulletin,
              {oneSpan(bulletinLevelColour(bulletin.level).ansi,
                       body + formatMoney(row.money))},
              out);
}

void endTextLevel(TableBulletin& bulletin, std::string* out) {
  if (!bulletin.anyRows)
    return;
  std::vector<Line> lines;
  if (bulletin.rows == 0) {
    lines.push_back(
        oneSpan(bulletinLevelColour(bulletin.level).ansi, indented(kNoScores)));
  }
  lines.push_back({});
  appendLines(bulletin, lines, out);
}

void endTextTables(TableBulletin& bulletin, std::string* out) {
  appendTextEnd(bulletin.format, out);
}
