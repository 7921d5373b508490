// The high-score bulletin: the tables of one level or of every level as a
// text for outside the door, in the format a BBS, a web page or a mail
// wants. Composed from the ranked tables; nothing is read or written here.
#ifndef SCREEN_SCORE_BULLETIN_H_
#define SCREEN_SCORE_BULLETIN_H_

#include <string>
#include <string_view>
#include <vector>

// One caller's line of a level's table, in the table's order.
struct BulletinRow {
  std::string storedName;  // the name field as stored, padding and all
  double money = 0;        // dollars
  // In a league's table, the caller's board (its name, code page 437);
  // "" in this board's own.
  std::string board{};
};

// A level and its table, best first.
struct BulletinLevel {
  int level = 1;
  std::vector<BulletinRow> rows;
};

enum class BulletinFormat {
  kAnsi,   // code page 437 with ANSI colour, CR LF, for a BBS to show
  kAscii,  // plain 7-bit text, CR LF
  kUtf8,   // the ANSI bulletin with UTF-8 glyphs, for a modern terminal
  kJson,   // {"levels": [...]}, names in Unicode, for a web page
  kCsv,    // level,rank,name,money, RFC 4180, no cell a formula
};

// The format a name ("ansi", "ascii", "utf8", "json", "csv") stands for;
// false for any other name.
bool bulletinFormatNamed(std::string_view name, BulletinFormat* format);

// The bulletin of `levels`, in their order. The text formats show a title,
// then per level a heading in the level's own colour, the viewer's rule
// and its rows (rank, name, money as the viewer shows them), or "No scores
// yet." for an empty table; when no level has a row at all, the title and
// that one line. No cursor addressing; the ANSI and UTF-8 bulletins end
// with the colour reset. JSON lists every level given, an empty table as
// an empty list; CSV has a header and one row per caller, and a name that
// a spreadsheet would run as a formula ("=...", "+...", "-...", "@...")
// starts with a quote that keeps it text. In every format a name's control
// bytes show as "?", and JSON and CSV leave its padding off.
std::string scoreBulletin(const std::vector<BulletinLevel>& levels,
                          BulletinFormat format);

// The league's bulletin: the same tables in the same formats, with the
// league's name and the Sunday its week began ("yyyy-mm-dd") under the
// title, and each row's board: in the text formats between the name and
// the money (cut to 14 columns), in JSON as the row's "board", in CSV as
// a column "board" before the money. JSON opens with "league" and "week".
std::string leagueBulletin(std::string_view league, std::string_view weekStart,
                           const std::vector<BulletinLevel>& levels,
                           BulletinFormat format);

#endif  // SCREEN_SCORE_BULLETIN_H_
