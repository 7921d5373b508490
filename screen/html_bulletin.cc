// The web bulletins.
#include "screen/html_bulletin.h"

#include <algorithm>

#include "screen/score_texts.h"
#include "screen/text_bulletin.h"

namespace {

// This goes into the page without htmlEscaped, so the wording must hold none of the five
// characters that function replaces.
constexpr std::string_view kNoScores = "No scores yet.";

// The class of a colour: "pelkorn-bright-green".
std::string colourClass(const BulletinColour& colour) {
  // The markup and the default style sheet both take their class names from here, so the two
  // cannot drift apart.
  return "pelkorn-" + std::string(colour.cssName);
}

// An element with its classes and its (escaped) contents.
std::string element(std::string_view tag, std::string_view classes,
                    std::string_view html) {
  // The tag, classes and contents go in as they come; a caller passes its text through htmlEscaped
  // first, exactly once.
  return "<" + std::string(tag) + " class=\"" + std::string(classes) + "\">" +
         std::string(html) + "</" + std::string(tag) + ">";
}

// The amount as formatMoney writes it, without the blanks that align it.
std::string moneyText(double money) {
  std::string text = formatMoney(money);
  // If the text is empty or all blanks, find_first_not_of gives npos, and min turns that into the
  // whole length, so the result is "". With three leading blanks, the first three characters go.
  text.erase(0, std::min(text.find_first_not_of(' '), text.size()));
  return text;
}

// Whether the bulletin is the whole page, not the fragment.
bool isPage(const TableBulletin& bulletin) {
  return bulletin.format == BulletinFormat::kHtml;
}

// Reads bulletin.level, so beginBulletinLevel must have set the level before any piece that uses
// this.
std::string levelColourClass(const TableBulletin& bulletin) {
  return colourClass(bulletinLevelColour(bulletin.level));
}

// Three cases: no style sheet in the look takes the default one, an empty one gives no style
// element at all, and any other goes in unescaped with a newline added if it lacks one.
std::string styleElement(const BulletinLook& look, bool page) {
  std::string sheet =
      look.styleSheet ? *look.styleSheet : defaultBulletinStyle(page);
  // This return must come before back(), which is undefined on an empty string.
  if (sheet.empty())
    return "";
  if (sheet.back() != '\n')
    sheet += '\n';
  return "<style>\n" + sheet + "</style>\n";
}

}  // namespace

// One pass over the source, so the "&" of a reference just added is never escaped again: "a<b&c"
// becomes "a&lt;b&amp;c". Bytes of multi-byte UTF-8 characters are all above the ASCII range,
// match no case and pass through whole.
std::string htmlEscaped(std::string_view text) {
  std::string html;
  for (char c : text) {
    switch (c) {
    case '&':
      html += "&amp;";
      break;
    case '<':
      html += "&lt;";
      break;
    case '>':
      html += "&gt;";
      break;
    case '"':
      html += "&quot;";
      break;
    case '\'':
      html += "&#39;";
      break;
    default:
      html += c;
    }
  }
  return html;
}

std::string defaultBulletinStyle(bool page) {
  std::string sheet;
  // The body rule is for a whole page only; in a fragment it would restyle the body of the page
  // that includes it.
  if (page)
    sheet += "body { background: #000000; margin: 0; }\n";
  sheet +=
      ".pelkorn-scores { background: #000000; color: #aaaaaa; "
      "font-family: \"DejaVu Sans Mono\", \"Liberation Mono\", monospace; "
      "padding: 1em 2em; }\n"
      ".pelkorn-scores h1 { font-size: 1.25em; margin: 0 0 1em; "
      "white-space: pre; }\n"
      ".pelkorn-scores p { margin: 0 0 1em; }\n"
      ".pelkorn-scores table { border-collapse: collapse; "
      "margin: 0 0 1.5em; width: 32em; }\n"
      ".pelkorn-scores caption { font-weight: bold; padding: 0 0 .25em; "
      "text-align: left; white-space: pre; }\n"
      ".pelkorn-scores th { border-bottom: 2px solid; font-weight: normal; "
      "text-align: left; }\n"
      ".pelkorn-scores th, .pelkorn-scores td { padding: .1em .75em; }\n"
      ".pelkorn-scores td { white-space: pre; }\n"
      ".pelkorn-scores .pelkorn-rank, .pelkorn-scores .pelkorn-money { "
      "text-align: right; }\n"
      ".pelkorn-scores .pelkorn-name { width: 100%; }\n";
  // Appends one class rule to the sheet. A colour that serves in two roles gets the same rule
  // twice, which changes nothing in CSS.
  auto colourRule = [&](const BulletinColour& colour) {
    sheet += "." + colourClass(colour) +
             " { color: " + std::string(colour.rgb) + "; }\n";
  };
  colourRule(kBulletinTitleColour);
  colourRule(kBulletinRuleColour);
  for (const BulletinColour& colour : kBulletinLevelColours)
    colourRule(colour);
  return sheet;
}

// Opens the "pelkorn-scores" frame that endHtmlTables closes. The look's header goes before the
// frame and its footer after it, so the sheet's ".pelkorn-scores" rules do not reach them.
void beginHtmlTables(TableBulletin& bulletin, std::string* out) {
  const BulletinLook& look = *bulletin.look;
  const BulletinLeague* league = bulletin.league;
  if (isPage(bulletin)) {
    // Kept as plain text here and escaped once, as it goes into the title element.
    std::string title = "PELKORN OIL high scores";
    if (league != nullptr)
      title += " - " + bulletinNameText(league->name);
    *out +=
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n"
        "<meta charset=\"utf-8\">\n"
        "<meta name=\"viewport\" content=\"width=device-width, "
        "initial-scale=1\">\n"
        "<title>" +
        htmlEscaped(title) + "</title>\n" + styleElement(look, true) +
        "</head>\n<body>\n";
  } else {
    *out += styleElement(look, false);
  }
  // The tables in their frame: the title, the league's line, each level's
  // table, or the one line that says no level has a score.
  std::string title = colourClass(kBulletinTitleColour);
  *out += look.header + "<div class=\"pelkorn-scores\">\n" +
          element("h1", "pelkorn-title " + title, htmlEscaped(kScoresTitle)) +
          "\n";
  if (league != nullptr) {
    *out += element("p", "pelkorn-league " + title,
                    htmlEscaped(bulletinNameText(league->name) +
                                "  -  week of " + league->weekStart)) +
            "\n";
  }
  // With no rows in the whole bulletin, beginHtmlLevel and endHtmlLevel write nothing, so this
  // paragraph stands in for all the tables.
  if (!bulletin.anyRows)
    *out += element("p", "pelkorn-none " + title, kNoScores) + "\n";
}

void beginHtmlLevel(TableBulletin& bulletin, std::string* out) {
  // anyRows speaks for the whole bulletin, not for this level: an empty level still gets its table
  // when another level has a score.
  if (!bulletin.anyRows)
    return;
  // The board column appears here, in addHtmlRow and in the colspan of endHtmlLevel; the three
  // must agree on it.
  bool league = bulletin.league != nullptr;
  *out += "<table class=\"pelkorn-level pelkorn-level-" +
          std::to_string(bulletin.level) + "\">\n" +
          element("caption", levelColourClass(bulletin),
                  htmlEscaped(bulletinLevelTitle(bulletin.level))) +
          "\n<thead><tr class=\"" + colourClass(kBulletinRuleColour) + "\">" +
          element("th", "pelkorn-rank", "Rank") +
          element("th", "pelkorn-name", "Name") +
          (league ? element("th", "pelkorn-board", "Board") : "") +
          element("th", "pelkorn-money", "Money") + "</tr></thead>\n<tbody>\n";
}

// addBulletinRow has already counted this row, so bulletin.rows is its rank, 1 for the first.
void addHtmlRow(TableBulletin& bulletin, const BulletinRow& row,
                std::string* out) {
  *out += "<tr class=\"" + levelColourClass(bulletin) + "\">" +
          element("td", "pelkorn-rank", std::to_string(bulletin.rows)) +
          element("td", "pelkorn-name",
                  htmlEscaped(bulletinNameText(row.storedName)));
  if (bulletin.league != nullptr) {
    *out += element("td", "pelkorn-board",
                    htmlEscaped(bulletinNameText(row.board)));
  }
  *out += element("td", "pelkorn-money", moneyText(row.money)) + "</tr>\n";
}

void endHtmlLevel(TableBulletin& bulletin, std::string* out) {
  if (!bulletin.anyRows)
    return;
  // A level without rows gets one cell across the full width: rank, name and money make 3 columns,
  // and a league's board makes 4.
  if (bulletin.rows == 0) {
    *out += "<tr class=\"" + levelColourClass(bulletin) +
            "\"><td class=\"pelkorn-none\" colspan=\"" +
            (bulletin.league != nullptr ? "4" : "3") + "\">" +
            std::string(kNoScores) + "</td></tr>\n";
  }
  *out += "</tbody>\n</table>\n";
}

// Closes in the reverse order of beginHtmlTables: the frame, then the look's footer, then the body
// for a whole page.
void endHtmlTables(TableBulletin& bulletin, std::string* out) {
  *out += "</div>\n" + bulletin.look->footer;
  if (isPage(bulletin))
    *out += "</body>\n</html>\n";
}
