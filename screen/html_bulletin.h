// The web bulletins: the tables as HTML, a whole page or a fragment for the
// sysop's own page, coloured through CSS classes.
#ifndef SCREEN_HTML_BULLETIN_H_
#define SCREEN_HTML_BULLETIN_H_

#include <string>
#include <string_view>
#include <vector>

#include "screen/score_bulletin.h"

// The league's line under a web bulletin's title.
struct HtmlLeague {
  std::string name;            // UTF-8
  std::string_view weekStart;  // "yyyy-mm-dd"
};

// The HTML of `levels` as scoreBulletin says, with `league`'s line and each
// row's board when it is not null: the whole page when `page`, else the
// fragment. Every text of the door's is escaped; look's header, footer and
// style sheet go in as they are.
std::string htmlBulletin(const std::vector<BulletinLevel>& levels,
                         const HtmlLeague* league, bool page,
                         const BulletinLook& look);

// The default style sheet: the tables' layout on a black ground and a
// class for each colour ("pelkorn-bright-green"), every rule but the
// colours' within ".pelkorn-scores"; for a whole page (`page`) the body's
// ground as well.
std::string defaultBulletinStyle(bool page);

// The text with "&", "<", ">", '"' and "'" as HTML's references.
std::string htmlEscaped(std::string_view text);

#endif  // SCREEN_HTML_BULLETIN_H_
