// The score bulletin in its formats: the choice of format and start, and
// the data formats (JSON, CSV); the text and web bulletins are composed in
// screen/text_bulletin and screen/html_bulletin.
#include "screen/score_bulletin.h"

#include <array>
#include <cstdint>
#include <string>
#include <utility>

#include "codecs/cp437.h"
#include "codecs/game_limits.h"
#include "screen/ansi.h"
#include "screen/html_bulletin.h"
#include "screen/score_texts.h"
#include "screen/text_bulletin.h"
#include "screen/title_menu.h"

namespace {

// The clear of a text bulletin that starts with one: the colours reset
// first, so the cleared screen takes no ground colour the BBS left, then
// the cursor home, which a VT100 does not take from the clear itself.
constexpr std::string_view kAnsiClear = "\x1b[0m\x1b[2J\x1b[H";
constexpr std::string_view kFormFeed = "\f";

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
                     const BulletinLeague* league = nullptr) {
  std::string text = "{";
  if (league != nullptr) {
    text += "\"league\": " + jsonString(bulletinNameText(league->name)) +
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
      text += "{\"rank\": " + std::to_string(r + 1) + ", \"name\": " +
              jsonString(bulletinNameText(level.rows[r].storedName));
      if (league != nullptr)
        text +=
            ", \"board\": " + jsonString(bulletinNameText(level.rows[r].board));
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
                    const BulletinLeague* league = nullptr) {
  std::string text = league != nullptr ? "level,rank,name,board,money\r\n"
                                       : "level,rank,name,money\r\n";
  for (const BulletinLevel& level : levels) {
    for (size_t r = 0; r < level.rows.size(); ++r) {
      text += std::to_string(level.level) + "," + std::to_string(r + 1) + "," +
              csvField(bulletinNameText(level.rows[r].storedName)) + ",";
      if (league != nullptr)
        text += csvField(bulletinNameText(level.rows[r].board)) + ",";
      text += wholeDollarDigits(level.rows[r].money) + "\r\n";
    }
  }
  return text;
}

// The start the bulletin asked for, or its format's own.
std::string startText(BulletinFormat format, BulletinStart start) {
  if (start == BulletinStart::kFormatDefault) {
    start = format == BulletinFormat::kAnsi ? BulletinStart::kClear
                                            : BulletinStart::kNewline;
  }
  switch (start) {
  case BulletinStart::kClear:
    return std::string(format == BulletinFormat::kAscii ? kFormFeed
                                                        : kAnsiClear);
  case BulletinStart::kNewline:
    return "\r\n";
  default:
    return "";
  }
}

// The bulletin in `format`, with the league's heading when it is not null.
std::string bulletin(const std::vector<BulletinLevel>& levels,
                     const BulletinLeague* league, BulletinFormat format,
                     const BulletinLook& look) {
  switch (format) {
  case BulletinFormat::kAnsi:
    return startText(format, look.start) + textBulletin(levels, league, true);
  case BulletinFormat::kAscii:
    return startText(format, look.start) + textBulletin(levels, league, false);
  case BulletinFormat::kUtf8:
    return startText(format, look.start) +
           cp437ToUtf8(textBulletin(levels, league, true));
  case BulletinFormat::kJson:
    return jsonText(levels, league);
  case BulletinFormat::kCsv:
    return csvText(levels, league);
  case BulletinFormat::kHtml:
  case BulletinFormat::kHtmlFragment: {
    HtmlLeague html;
    if (league != nullptr)
      html = {bulletinNameText(league->name), league->weekStart};
    return htmlBulletin(levels, league != nullptr ? &html : nullptr,
                        format == BulletinFormat::kHtml, look);
  }
  }
  return "";
}

}  // namespace

bool bulletinFormatNamed(std::string_view name, BulletinFormat* format) {
  constexpr std::array<std::pair<std::string_view, BulletinFormat>, 7> kNames =
      {{{"ansi", BulletinFormat::kAnsi},
        {"ascii", BulletinFormat::kAscii},
        {"utf8", BulletinFormat::kUtf8},
        {"json", BulletinFormat::kJson},
        {"csv", BulletinFormat::kCsv},
        {"html", BulletinFormat::kHtml},
        {"html-fragment", BulletinFormat::kHtmlFragment}}};
  for (const auto& [known, value] : kNames) {
    if (name == known) {
      *format = value;
      return true;
    }
  }
  return false;
}

bool isTextBulletin(BulletinFormat format) {
  return format == BulletinFormat::kAnsi || format == BulletinFormat::kAscii ||
         format == BulletinFormat::kUtf8;
}

bool bulletinStartNamed(std::string_view name, BulletinStart* start) {
  constexpr std::array<std::pair<std::string_view, BulletinStart>, 3> kNames = {
      {{"clear", BulletinStart::kClear},
       {"newline", BulletinStart::kNewline},
       {"none", BulletinStart::kNothing}}};
  for (const auto& [known, value] : kNames) {
    if (name == known) {
      *start = value;
      return true;
    }
  }
  return false;
}

std::string bulletinNameText(std::string_view storedName) {
  std::string name = printableText(storedName);
  while (!name.empty() && name.back() == ' ')
    name.pop_back();
  std::string utf8;
  for (char c : name)
    appendUtf8(cp437CodePoint(static_cast<uint8_t>(c)), &utf8);
  return utf8;
}

std::string scoreBulletin(const std::vector<BulletinLevel>& levels,
                          BulletinFormat format, const BulletinLook& look) {
  return bulletin(levels, nullptr, format, look);
}

std::string leagueBulletin(std::string_view league, std::string_view weekStart,
                           const std::vector<BulletinLevel>& levels,
                           BulletinFormat format, const BulletinLook& look) {
  BulletinLeague heading{printableText(utf8ToCp437(league)), weekStart};
  return bulletin(levels, &heading, format, look);
}
