// The text bulletins' composition: the tables as lines of coloured spans in
// code page 437, sent with ANSI colour or as plain 7-bit text; and the
// colours of every bulletin, which the web bulletin gives as CSS classes.
#ifndef SCREEN_TEXT_BULLETIN_H_
#define SCREEN_TEXT_BULLETIN_H_

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "codecs/game_limits.h"
#include "screen/score_bulletin.h"

// A colour of the bulletins: its ANSI attributes, its name as a CSS class
// (after "pelkorn-") and the colour a VGA screen shows for it.
struct BulletinColour {
  std::string_view ansi;     // "34;1"
  std::string_view cssName;  // "bright-blue"
  std::string_view rgb;      // "#5555ff"
};

inline constexpr BulletinColour kBulletinTitleColour = {"34;1", "bright-blue",
                                                        "#5555ff"};
inline constexpr BulletinColour kBulletinRuleColour = {"31;1", "bright-red",
                                                       "#ff5555"};
// Each level in a colour of its own, 1 to 8.
inline constexpr std::array<BulletinColour, kLevelCount> kBulletinLevelColours =
    {{
        {"32;1", "bright-green", "#55ff55"},
        {"36;1", "bright-cyan", "#55ffff"},
        {"33;1", "bright-yellow", "#ffff55"},
        {"35;1", "bright-magenta", "#ff55ff"},
        {"37;1", "bright-white", "#ffffff"},
        {"32", "green", "#00aa00"},
        {"36", "cyan", "#00aaaa"},
        {"33", "brown", "#aa5500"},
    }};

// The colour of a level's heading and rows; level 1's for a level outside
// 1 to 8.
const BulletinColour& bulletinLevelColour(int level);

// "LEVEL 3  -  Intermediate": a level's heading in every bulletin.
std::string bulletinLevelTitle(int level);

// The most lines the bulletin of every level takes: one 80 by 24 screen
// with its last row left for the BBS's prompt.
constexpr size_t kBulletinScreenLines = 23;

// The text formats' screen of every level (several levels of this board),
// laid out as scoreBulletin says, in `format` (ansi, ascii or utf8) as
// the pieces below write it. Without the start.
std::string textScreenBulletin(const std::vector<BulletinLevel>& levels,
                               BulletinFormat format);

// The pieces of a text bulletin of full tables (a TableBulletin's), laid
// out as scoreBulletin says, a league's with each row's board. Code page
// 437 with CR LF line ends: for ansi in ANSI colour, each colour change
// starting from a reset and the end resetting it; for ascii plain 7-bit
// text (the rule's glyph as "-", other bytes above 127 as "?"); for utf8
// the ansi bytes in UTF-8. Without the start.
void beginTextTables(TableBulletin& bulletin, std::string* out);
void beginTextLevel(TableBulletin& bulletin, std::string* out);
void addTextRow(TableBulletin& bulletin, const BulletinRow& row,
                std::string* out);
void endTextLevel(TableBulletin& bulletin, std::string* out);
void endTextTables(TableBulletin& bulletin, std::string* out);

#endif  // SCREEN_TEXT_BULLETIN_H_
