// The high-score bulletin: the tables of one level or of every level as a
// text for outside the door, in the format a BBS, a web page or a mail
// wants. Composed from the ranked tables; nothing is read or written here.
#ifndef SCREEN_SCORE_BULLETIN_H_
#define SCREEN_SCORE_BULLETIN_H_

#include <optional>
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
  kAnsi,          // code page 437 with ANSI colour, CR LF, for a BBS to show
  kAscii,         // plain 7-bit text, CR LF
  kUtf8,          // the ANSI bulletin with UTF-8 glyphs, for a modern terminal
  kJson,          // {"levels": [...]}, names in Unicode, for a web page
  kCsv,           // level,rank,name,money, RFC 4180, no cell a formula
  kHtml,          // a whole web page, UTF-8, colours as CSS classes
  kHtmlFragment,  // the same tables for the sysop's own page to include
};

// What a text bulletin (ansi, ascii, utf8) starts with, so that a BBS
// showing it from a menu never puts its title on the menu's prompt line.
enum class BulletinStart {
  kFormatDefault,  // kClear for ansi, kNewline for ascii and utf8
  kClear,          // ansi, utf8: colours reset, screen cleared, cursor home;
                   // ascii: a form feed, the plain-text page break
  kNewline,        // CR LF
  kNothing,
};

// What a bulletin holds beyond its tables, as the sysop chose.
struct BulletinLook {
  BulletinStart start = BulletinStart::kFormatDefault;  // text formats only
  // For html and html-fragment: the sysop's own HTML before and after the
  // tables, and the style sheet in place of the default one (nullopt for
  // the default; an empty one leaves the style out). All go in as they
  // are.
  std::string header{};
  std::string footer{};
  std::optional<std::string> styleSheet{};
};

// The format a name ("ansi", "ascii", "utf8", "json", "csv", "html",
// "html-fragment") stands for; false for any other name.
bool bulletinFormatNamed(std::string_view name, BulletinFormat* format);
// True for the formats a BBS shows as a screen: ansi, ascii and utf8.
bool isTextBulletin(BulletinFormat format);
// The start a name ("clear", "newline", "none") stands for; false for any
// other name.
bool bulletinStartNamed(std::string_view name, BulletinStart* start);

// The bulletin of `levels`, in their order.
//
// The text formats start as look.start says. Several levels (the bulletin
// of every level) fit one 80 by 24 screen, its last row left for the BBS's
// prompt: the title, then the levels that have scores two side by side,
// each under a heading in the level's own colour with its best rows (as
// many as the screen holds: 4 each when all eight have scores, up to 10
// with fewer), and one line naming the levels without scores. One level
// shows its whole table as the viewer does (rank, name, money, under the
// viewer's rule), or "No scores yet." for an empty table. When no level has
// a row at all, the title and "No scores yet.". No cursor addressing but
// the home of a clear; the ANSI and UTF-8 bulletins end with the colour
// reset.
//
// JSON lists every level given, an empty table as an empty list; CSV has a
// header and one row per caller, and a name that a spreadsheet would run as
// a formula ("=...", "+...", "-...", "@...") starts with a quote that keeps
// it text. HTML shows every level given as a table (rank, name, money) in
// the text bulletin's colours, as CSS classes that the default style sheet
// colours; the whole page wraps the sysop's header, the tables and the
// footer in a page of its own with the style sheet in its head, the
// fragment is the style sheet, the header, the tables and the footer.
//
// In every format a name's control bytes show as "?"; JSON, CSV and HTML
// leave its padding off and give its code page 437 letters as Unicode, and
// HTML escapes "<", ">", "&" and quotes.
std::string scoreBulletin(const std::vector<BulletinLevel>& levels,
                          BulletinFormat format, const BulletinLook& look = {});

// The league's heading of its bulletin.
struct BulletinLeague {
  std::string name;       // code page 437, no control byte
  std::string weekStart;  // the Sunday its week began, "yyyy-mm-dd"
};

// A bulletin of full tables made piece by piece, so that a long table can
// be written out while its rows are still being read: begin, then for each
// level its begin, its rows best first and its end, then the end, each
// appending its text to *out. The pieces together are the bulletin that
// scoreBulletin (leagueBulletin with a league) makes of the same levels,
// start and all, in any format but the text formats' screen of every
// level, which is composed whole.
struct TableBulletin {
  BulletinFormat format = BulletinFormat::kAnsi;
  const BulletinLook* look = nullptr;      // REQUIRES: not null
  const BulletinLeague* league = nullptr;  // null in this board's own

  // Kept by the pieces as they go.
  bool anyRows = false;       // whether any level given has a row
  size_t levels = 0;          // the levels begun
  int level = 0;              // the level begun last
  size_t rows = 0;            // its rows so far: the last one's rank
  std::string_view colour{};  // the ANSI colour in force
};

// `anyRows` says whether any of the levels to come has a row: the text
// and HTML formats show the tables only then, and else say there are no
// scores yet.
void beginTableBulletin(TableBulletin& bulletin, bool anyRows,
                        std::string* out);
void beginBulletinLevel(TableBulletin& bulletin, int level, std::string* out);
void addBulletinRow(TableBulletin& bulletin, const BulletinRow& row,
                    std::string* out);
void endBulletinLevel(TableBulletin& bulletin, std::string* out);
void endTableBulletin(TableBulletin& bulletin, std::string* out);

// The league's bulletin: the same tables in the same formats, with the
// league's name and the Sunday its week began ("yyyy-mm-dd") under the
// title, and each row's board: in the text formats between the name and
// the money (cut to 14 columns), in JSON as the row's "board", in CSV as
// a column "board" before the money, in HTML as a column before the money.
// JSON opens with "league" and "week". Its text formats show every level
// given in full tables, one under the other.
std::string leagueBulletin(std::string_view league, std::string_view weekStart,
                           const std::vector<BulletinLevel>& levels,
                           BulletinFormat format,
                           const BulletinLook& look = {});

// A stored name (or a board's name) as a data field: control bytes as "?",
// no trailing padding, code page 437 as UTF-8.
std::string bulletinNameText(std::string_view storedName);

#endif  // SCREEN_SCORE_BULLETIN_H_
