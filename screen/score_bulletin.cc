// The score bulletin in its five formats.
#include "screen/score_bulletin.h"

#include <array>
#include <cstdint>
#include <string>
#include <utility>

#include "codecs/game_limits.h"
#include "platform/cp437.h"
#include "screen/ansi.h"
#include "screen/score_texts.h"
#include "screen/title_menu.h"

namespace {

constexpr size_t kTitleIndent = 27;  // the viewer's column 28
constexpr size_t kIndent = 14;       // as the rule's blanks
constexpr std::string_view kNoScores = "No scores yet.";

constexpr std::string_view kTitleColour = "34;1";
constexpr std::string_view kRuleColour = "31;1";
// Each level in a colour of its own, 1 to 8.
constexpr std::array<std::string_view, kLevelCount> kLevelColours = {
    "32;1", "36;1", "33;1", "35;1", "37;1", "32", "36", "33"};

// A league bulletin's heading: the league's name (code page 437, no
// control byte) and the Sunday its week began.
struct LeagueHeading {
  std::string name;
  std::string_view weekStart;
};

// The width of a league row's board, in the blanks between name and money.
constexpr size_t kBoardWidth = 14;

// One line of a text bulletin: its colour and its code page 437 text.
struct Line {
  std::string_view colour;
  std::string text;
};

std::string_view levelColour(int level) {
  if (!isLevel(level))
    return kLevelColours[0];
  return kLevelColours[static_cast<size_t>(level - 1)];
}

std::string indented(std::string_view text) {
  return std::string(kIndent, ' ') + std::string(text);
}

// A row of a league's table: the board takes the blanks before the money.
std::string withBoard(std::string body, std::string_view board) {
  body.resize(body.size() - 18);
  return body + "  " +
         fieldText(printableText(board), kBoardWidth, FieldFit::kCut) + "  ";
}

std::vector<Line> bulletinLines(const std::vector<BulletinLevel>& levels,
                                const LeagueHeading* league = nullptr) {
  std::vector<Line> lines;
  lines.push_back({kTitleColour,
                   std::string(kTitleIndent, ' ') + std::string(kScoresTitle)});
  if (league != nullptr) {
    lines.push_back({kTitleColour, indented(league->name + "  -  week of " +
                                            std::string(league->weekStart))});
  }
  lines.push_back({kTitleColour, ""});
  bool any = false;
  for (const BulletinLevel& level : levels)
    any = any || !level.rows.empty();
  if (!any) {
    lines.push_back({kTitleColour, indented(kNoScores)});
    return lines;
  }
  std::string rule = scoresRuleBody();
  for (const BulletinLevel& level : levels) {
    std::string_view colour = levelColour(level.level);
    lines.push_back({colour, indented("LEVEL " + std::to_string(level.level) +
                                      "  -  " + levelName(level.level))});
    lines.push_back({kRuleColour, rule});
    if (level.rows.empty())
      lines.push_back({colour, indented(kNoScores)});
    int rank = 0;
    for (const BulletinRow& row : level.rows) {
      std::string body = scoreRowBody(++rank, row.storedName);
      if (league != nullptr)
        body = withBoard(std::move(body), row.board);
      lines.push_back({colour, body + formatMoney(row.money)});
    }
    lines.push_back({colour, ""});
  }
  return lines;
}

// Colour changes only where the colour does; each starts from a reset, so
// what the BBS showed before carries nothing in.
std::string ansiText(const std::vector<Line>& lines) {
  std::string text;
  std::string_view colour;
  for (const Line& line : lines) {
    if (line.colour != colour) {
      text += "\x1b[0;" + std::string(line.colour) + "m";
      colour = line.colour;
    }
    text += line.text + "\r\n";
  }
  return text + "\x1b[0m";
}

std::string asciiText(const std::vector<Line>& lines) {
  std::string text;
  for (const Line& line : lines) {
    for (char c : line.text) {
      if (c == kScoresRuleGlyph) {
        text += '-';
      } else {
        text += static_cast<uint8_t>(c) < 128 ? c : '?';
      }
    }
    text += "\r\n";
  }
  return text;
}

// A stored name as a data field: no control byte, no padding, in UTF-8.
std::string nameField(std::string_view storedName) {
  std::string name = printableText(storedName);
  while (!name.empty() && name.back() == ' ')
    name.pop_back();
  std::string utf8;
  for (char c : name)
    appendUtf8(cp437CodePoint(static_cast<uint8_t>(c)), &utf8);
  return utf8;
}

std::string jsonString(std::string_view utf8) {
  std::string text = "\"";
  for (char c : utf8) {
    if (c == '"' || c == '\\')
      text += '\\';
    text += c;
  }
  return text + "\"";
}

std::string jsonText(const std::vector<BulletinLevel>& levels,
                     const LeagueHeading* league = nullptr) {
  std::string text = "{";
  if (league != nullptr) {
    text += "\"league\": " + jsonString(nameField(league->name)) +
            ", \"week\": " + jsonString(league->weekStart) + ", ";
  }
  text += "\"levels\": [";
  for (size_t l = 0; l < levels.size(); ++l) {
    const BulletinLevel& level = levels[l];
    if (l > 0)
      text += ", ";
    text += "{\"level\": " + std::to_string(level.level) +
            ", \"name\": " + jsonString(levelName(level.level)) +
            ", \"scores\": [";
    for (size_t r = 0; r < level.rows.size(); ++r) {
      if (r > 0)
        text += ", ";
      text += "{\"rank\": " + std::to_string(r + 1) +
              ", \"name\": " + jsonString(nameField(level.rows[r].storedName));
      if (league != nullptr)
        text += ", \"board\": " + jsonString(nameField(level.rows[r].board));
      text += ", \"money\": " + wholeDollarDigits(level.rows[r].money) + "}";
    }
    text += "]}";
  }
  return text + "]}\n";
}

// A cell that a spreadsheet would run as a formula (it starts with "=",
// "+", "-" or "@", or a tab or CR) gets a leading quote, which makes it
// plain text there.
std::string notAFormula(const std::string& text) {
  if (text.empty() ||
      std::string_view("=+-@\t\r").find(text[0]) == std::string_view::npos) {
    return text;
  }
  return "'" + text;
}

std::string csvField(const std::string& cell) {
  std::string text = notAFormula(cell);
  if (text.find_first_of(",\"\r\n") == std::string::npos)
    return text;
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"')
      quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

std::string csvText(const std::vector<BulletinLevel>& levels,
                    const LeagueHeading* league = nullptr) {
  std::string text = league != nullptr ? "level,rank,name,board,money\r\n"
                                       : "level,rank,name,money\r\n";
  for (const BulletinLevel& level : levels) {
    for (size_t r = 0; r < level.rows.size(); ++r) {
      text += std::to_string(level.level) + "," + std::to_string(r + 1) + "," +
              csvField(nameField(level.rows[r].storedName)) + ",";
      if (league != nullptr)
        text += csvField(nameField(level.rows[r].board)) + ",";
      text += wholeDollarDigits(level.rows[r].money) + "\r\n";
    }
  }
  return text;
}

}  // namespace

bool bulletinFormatNamed(std::string_view name, BulletinFormat* format) {
  constexpr std::array<std::pair<std::string_view, BulletinFormat>, 5> kNames =
      {{{"ansi", BulletinFormat::kAnsi},
        {"ascii", BulletinFormat::kAscii},
        {"utf8", BulletinFormat::kUtf8},
        {"json", BulletinFormat::kJson},
        {"csv", BulletinFormat::kCsv}}};
  for (const auto& [known, value] : kNames) {
    if (name == known) {
      *format = value;
      return true;
    }
  }
  return false;
}

std::string scoreBulletin(const std::vector<BulletinLevel>& levels,
                          BulletinFormat format) {
  switch (format) {
  case BulletinFormat::kAnsi:
    return ansiText(bulletinLines(levels));
  case BulletinFormat::kAscii:
    return asciiText(bulletinLines(levels));
  case BulletinFormat::kUtf8:
    return cp437ToUtf8(ansiText(bulletinLines(levels)));
  case BulletinFormat::kJson:
    return jsonText(levels);
  case BulletinFormat::kCsv:
    return csvText(levels);
  }
  return "";
}

std::string leagueBulletin(std::string_view league, std::string_view weekStart,
                           const std::vector<BulletinLevel>& levels,
                           BulletinFormat format) {
  LeagueHeading heading{printableText(utf8ToCp437(league)), weekStart};
  switch (format) {
  case BulletinFormat::kAnsi:
    return ansiText(bulletinLines(levels, &heading));
  case BulletinFormat::kAscii:
    return asciiText(bulletinLines(levels, &heading));
  case BulletinFormat::kUtf8:
    return cp437ToUtf8(ansiText(bulletinLines(levels, &heading)));
  case BulletinFormat::kJson:
    return jsonText(levels, &heading);
  case BulletinFormat::kCsv:
    return csvText(levels, &heading);
  }
  return "";
}
