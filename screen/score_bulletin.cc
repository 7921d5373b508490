// The score bulletin in its formats: the choice of format and start, and
// the data formats (JSON, CSV); the text and web bulletins are composed in
// screen/text_bulletin and screen/html_bulletin.
#include "screen/score_bulletin.h"

#include <algorithm>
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

// Escapes only the quote and the backslash. JSON allows no raw control byte in a string, so
// callers must pass text without any.
std::string jsonString(std::string_view utf8) {
  std::string text = "\"";
  for (char c : utf8) {
    if (c == '"' || c == '\\')
      text += '\\';
    text += c;
  }
  return text + "\"";
}

// The JSON bulletin's pieces.
void beginJson(const TableBulletin& bulletin, std::string* out) {
  *out += "{";
  // Each of these fields ends in a comma because "levels" always follows.
  if (bulletin.league != nullptr) {
    *out +=
        "\"league\": " + jsonString(bulletinNameText(bulletin.league->name)) +
        ", \"week\": " + jsonString(bulletin.league->weekStart) + ", ";
  }
  *out += "\"levels\": [";
}

void beginJsonLevel(const TableBulletin& bulletin, std::string* out) {
  // beginBulletinLevel raises the count after this call, so it is 0 for the first level, which
  // takes no comma.
  if (bulletin.levels > 0)
    *out += ", ";
  *out += "{\"level\": " + std::to_string(bulletin.level) +
          ", \"name\": " + jsonString(levelName(bulletin.level)) +
          ", \"scores\": [";
}

void addJsonRow(const TableBulletin& bulletin, const BulletinRow& row,
                std::string* out) {
  // Unlike the levels, rows are counted before this call: the first row sees 1 and takes no comma,
  // the second sees 2.
  if (bulletin.rows > 1)
    *out += ", ";
  *out += "{\"rank\": " + std::to_string(bulletin.rows) +
          ", \"name\": " + jsonString(bulletinNameText(row.storedName));
  if (bulletin.league != nullptr)
    *out += ", \"board\": " + jsonString(bulletinNameText(row.board));
  *out += ", \"money\": " + wholeDollarDigits(row.money) + "}";
}

// A cell that a spreadsheet would run as a formula (it starts with "=",
// "+", "-" or "@", or a tab or CR) gets a leading quote, which makes it
// plain text there.
std::string notAFormula(const std::string& text) {
  if (text.empty() ||
      std::string_view("=+-@\t\r").find(text[0]) == std::string_view::npos) {
    return text;
  }
  // For example "=1+1" becomes "'=1+1", while "Al=1" is left as it is, since only the first
  // character counts.
  return "'" + text;
}

// The formula guard comes first so that its quote ends up inside the quoted field: =a,b becomes
// "'=a,b". A double quote within a field is doubled, as CSV asks, and a field without commas,
// quotes or line breaks stays bare.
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

// The CSV bulletin's pieces: its header and a line a row.
void beginCsv(const TableBulletin& bulletin, std::string* out) {
  *out += bulletin.league != nullptr ? "level,rank,name,board,money\r\n"
                                     : "level,rank,name,money\r\n";
}

// Every line carries its level's number, as CSV has no piece that opens or closes a level. The
// fields must keep the order of the header in beginCsv.
void addCsvRow(const TableBulletin& bulletin, const BulletinRow& row,
               std::string* out) {
  *out += std::to_string(bulletin.level) + "," + std::to_string(bulletin.rows) +
          "," + csvField(bulletinNameText(row.storedName)) + ",";
  if (bulletin.league != nullptr)
    *out += csvField(bulletinNameText(row.board)) + ",";
  *out += wholeDollarDigits(row.money) + "\r\n";
}

// The start the bulletin asked for, or its format's own.
std::string startText(BulletinFormat format, BulletinStart start) {
  // The default is settled first, so the switch below has only the real starts to deal with;
  // kNothing falls to its last case.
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

bool isWeb(BulletinFormat format) {
  return format == BulletinFormat::kHtml ||
         format == BulletinFormat::kHtmlFragment;
}

// The bulletin in `format`, with the league's heading when it is not null.
std::string bulletin(const std::vector<BulletinLevel>& levels,
                     const BulletinLeague* league, BulletinFormat format,
                     const BulletinLook& look) {
  // The screen of every level is composed whole and bypasses beginTableBulletin, so its start text
  // has to be added here. A single level, or any league's bulletin, goes through the pieces below.
  if (isTextBulletin(format) && levels.size() > 1 && league == nullptr)
    return startText(format, look.start) + textScreenBulletin(levels, format);
  // The counters and flags not named here take their defaults, so each bulletin starts from zero.
  // The table only points at the look and the league, which must outlive it.
  TableBulletin table{format, &look, league};
  std::string text;
  // Needed before the first piece, because the opening text already differs when there are no
  // scores at all.
  bool anyRows =
      std::any_of(levels.begin(), levels.end(),
                  [](const BulletinLevel& l) { return !l.rows.empty(); });
  beginTableBulletin(table, anyRows, &text);
  for (const BulletinLevel& level : levels) {
    beginBulletinLevel(table, level.level, &text);
    for (const BulletinRow& row : level.rows)
      addBulletinRow(table, row, &text);
    endBulletinLevel(table, &text);
  }
  endTableBulletin(table, &text);
  return text;
}

}  // namespace

bool bulletinFormatNamed(std::string_view name, BulletinFormat* format) {
  // The size must match the list: a larger one would add entries with an empty name, and an empty
  // string would then count as a known format.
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
  // *format is left untouched for an unknown name, so a caller's earlier value stands. The
  // comparison is exact, upper and lower case included.
  return false;
}

bool isTextBulletin(BulletinFormat format) {
  return format == BulletinFormat::kAnsi || format == BulletinFormat::kAscii ||
         format == BulletinFormat::kUtf8;
}

// Works as bulletinFormatNamed does, *start included. kFormatDefault has no name here and comes
// only from leaving the start unset.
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

// Trimming and the control byte replacement work on the stored bytes, before one byte can become
// several in UTF-8. Only trailing blanks go; a name of nothing but blanks gives "".
std::string bulletinNameText(std::string_view storedName) {
  std::string name = printableText(storedName);
  while (!name.empty() && name.back() == ' ')
    name.pop_back();
  std::string utf8;
  // The cast keeps bytes from 0x80 up positive where char is signed: 0x81 must be looked up as
  // 129, not as -127.
  for (char c : name)
    appendUtf8(cp437CodePoint(static_cast<uint8_t>(c)), &utf8);
  return utf8;
}

void beginTableBulletin(TableBulletin& bulletin, bool anyRows,
                        std::string* out) {
  // Set before the branches, since the pieces for the text and web formats go by it.
  bulletin.anyRows = anyRows;
  if (isTextBulletin(bulletin.format)) {
    *out += startText(bulletin.format, bulletin.look->start);
    beginTextTables(bulletin, out);
  } else if (isWeb(bulletin.format)) {
    beginHtmlTables(bulletin, out);
  } else if (bulletin.format == BulletinFormat::kJson) {
    beginJson(bulletin, out);
  } else {
    // The last branch takes every remaining format, here and in addBulletinRow, so a new format
    // without a branch of its own would come out as CSV.
    beginCsv(bulletin, out);
  }
}

// Must precede the level's rows: it sets the level they are shown under and starts their ranks
// over. CSV has no branch because its lines name the level themselves.
void beginBulletinLevel(TableBulletin& bulletin, int level, std::string* out) {
  bulletin.level = level;
  bulletin.rows = 0;
  if (isTextBulletin(bulletin.format)) {
    beginTextLevel(bulletin, out);
  } else if (isWeb(bulletin.format)) {
    beginHtmlLevel(bulletin, out);
  } else if (bulletin.format == BulletinFormat::kJson) {
    beginJsonLevel(bulletin, out);
  }
  // Raised only after the level's opening is written, so that beginJsonLevel sees how many came
  // before.
  ++bulletin.levels;
}

void addBulletinRow(TableBulletin& bulletin, const BulletinRow& row,
                    std::string* out) {
  // Raised before the row is written, as the row pieces use the count as the rank.
  ++bulletin.rows;
  if (isTextBulletin(bulletin.format)) {
    addTextRow(bulletin, row, out);
  } else if (isWeb(bulletin.format)) {
    addHtmlRow(bulletin, row, out);
  } else if (bulletin.format == BulletinFormat::kJson) {
    addJsonRow(bulletin, row, out);
  } else {
    addCsvRow(bulletin, row, out);
  }
}

// For JSON this closes the "scores" list and the level's object, both opened by beginJsonLevel;
// CSV needs nothing.
void endBulletinLevel(TableBulletin& bulletin, std::string* out) {
  if (isTextBulletin(bulletin.format)) {
    endTextLevel(bulletin, out);
  } else if (isWeb(bulletin.format)) {
    endHtmlLevel(bulletin, out);
  } else if (bulletin.format == BulletinFormat::kJson) {
    *out += "]}";
  }
}

// For JSON this closes the "levels" list and the outer object that beginJson opened, so leaving it
// out would give an unfinished document.
void endTableBulletin(TableBulletin& bulletin, std::string* out) {
  if (isTextBulletin(bulletin.format)) {
    endTextTables(bulletin, out);
  } else if (isWeb(bulletin.format)) {
    endHtmlTables(bulletin, out);
  } else if (bulletin.format == BulletinFormat::kJson) {
    *out += "]}\n";
  }
}

std::string scoreBulletin(const std::vector<BulletinLevel>& levels,
                          BulletinFormat format, const BulletinLook& look) {
  return bulletin(levels, nullptr, format, look);
}

std::string leagueBulletin(std::string_view league, std::string_view weekStart,
                           const std::vector<BulletinLevel>& levels,
                           BulletinFormat format, const BulletinLook& look) {
  // The name comes in as UTF-8 and is held in code page 437, like the stored names, so
  // bulletinNameText can treat both alike. The heading lives through the call below, which returns
  // a string and keeps no pointer to it.
  BulletinLeague heading{printableText(utf8ToCp437(league)),
                         std::string(weekStart)};
  return bulletin(levels, &heading, format, look);
}
