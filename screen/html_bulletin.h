// The web bulletins: the tables as HTML, a whole page or a fragment for the
// sysop's own page, coloured through CSS classes.
#ifndef SCREEN_HTML_BULLETIN_H_
#define SCREEN_HTML_BULLETIN_H_

#include <string>
#include <string_view>

#include "screen/score_bulletin.h"

// The pieces of a web bulletin (a TableBulletin's), as scoreBulletin says,
// with the league's line and each row's board in a league's: the whole
// page for html, the fragment for html-fragment. Every text of the door's
// is escaped; the look's header, footer and style sheet go in as they
// are.
void beginHtmlTables(TableBulletin& bulletin, std::string* out);
void beginHtmlLevel(TableBulletin& bulletin, std::string* out);
void addHtmlRow(TableBulletin& bulletin, const BulletinRow& row,
                std::string* out);
void endHtmlLevel(TableBulletin& bulletin, std::string* out);
void endHtmlTables(TableBulletin& bulletin, std::string* out);

// The default style sheet: the tables' layout on a black ground and a
// class for each colour ("pelkorn-bright-green"), every rule but the
// colours' within ".pelkorn-scores"; for a whole page (`page`) the body's
// ground as well.
std::string defaultBulletinStyle(bool page);

// The text with "&", "<", ">", '"' and "'" as HTML's references.
std::string htmlEscaped(std::string_view text);

#endif  // SCREEN_HTML_BULLETIN_H_
