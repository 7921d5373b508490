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

// The league's line under a text bulletin's title.
struct BulletinLeague {
  std::string name;            // code page 437, no control byte
  std::string_view weekStart;  // "yyyy-mm-dd"
};

// The text of `levels` in code page 437 with CR LF line ends, laid out as
// scoreBulletin says (a league's in full tables, each row with its board):
// with ANSI colour when `ansi`, each colour change starting from a reset
// and the end resetting it, else plain 7-bit text (the rule's glyph as "-",
// other bytes above 127 as "?"). Without the start.
std::string textBulletin(const std::vector<BulletinLevel>& levels,
                         const BulletinLeague* league, bool ansi);

#endif  // SCREEN_TEXT_BULLETIN_H_
