// The web bulletins.
#include "screen/html_bulletin.h"

#include <algorithm>

#include "screen/score_texts.h"
#include "screen/text_bulletin.h"

namespace {

constexpr std::string_view kNoScores = "No scores yet.";

// The class of a colour: "pelkorn-bright-green".
std::string colourClass(const BulletinColour& colour) {
  return "pelkorn-" + std::string(colour.cssName);
}

// An element with its classes and its (escaped) contents.
std::string element(std::string_view tag, std::string_view classes,
                    std::string_view html) {
  return "<" + std::string(tag) + " class=\"" + std::string(classes) + "\">" +
         std::string(html) + "</" + std::string(tag) + ">";
}

// The amount as formatMoney writes it, without the blanks that align it.
std::string moneyText(double money) {
  std::string text = formatMoney(money);
  text.erase(0, std::min(text.find_first_not_of(' '), text.size()));
  return text;
}

std::string levelTable(const BulletinLevel& level, bool league) {
  std::string colour = colourClass(bulletinLevelColour(level.level));
  std::string number = std::to_string(level.level);
  std::string html =
      "<table class=\"pelkorn-level pelkorn-level-" + number + "\">\n" +
      element("caption", colour, htmlEscaped(bulletinLevelTitle(level.level))) +
      "\n<thead><tr class=\"" + colourClass(kBulletinRuleColour) + "\">" +
      element("th", "pelkorn-rank", "Rank") +
      element("th", "pelkorn-name", "Name") +
      (league ? element("th", "pelkorn-board", "Board") : "") +
      element("th", "pelkorn-money", "Money") + "</tr></thead>\n<tbody>\n";
  if (level.rows.empty()) {
    html += "<tr class=\"" + colour +
            "\"><td class=\"pelkorn-none\" colspan=\"" + (league ? "4" : "3") +
            "\">" + std::string(kNoScores) + "</td></tr>\n";
  }
  int rank = 0;
  for (const BulletinRow& row : level.rows) {
    html += "<tr class=\"" + colour + "\">" +
            element("td", "pelkorn-rank", std::to_string(++rank)) +
            element("td", "pelkorn-name",
                    htmlEscaped(bulletinNameText(row.storedName)));
    if (league) {
      html += element("td", "pelkorn-board",
                      htmlEscaped(bulletinNameText(row.board)));
    }
    html += element("td", "pelkorn-money", moneyText(row.money)) + "</tr>\n";
  }
  return html + "</tbody>\n</table>\n";
}

// The tables in their frame: the title, the league's line, each level's
// table, or the one line that says no level has a score.
std::string scoresDiv(const std::vector<BulletinLevel>& levels,
                      const HtmlLeague* league) {
  std::string title = colourClass(kBulletinTitleColour);
  std::string html =
      "<div class=\"pelkorn-scores\">\n" +
      element("h1", "pelkorn-title " + title, htmlEscaped(kScoresTitle)) + "\n";
  if (league != nullptr) {
    html += element("p", "pelkorn-league " + title,
                    htmlEscaped(league->name + "  -  week of " +
                                std::string(league->weekStart))) +
            "\n";
  }
  bool any =
      std::any_of(levels.begin(), levels.end(),
                  [](const BulletinLevel& l) { return !l.rows.empty(); });
  if (!any) {
    html += element("p", "pelkorn-none " + title, kNoScores) + "\n";
  } else {
    for (const BulletinLevel& level : levels)
      html += levelTable(level, league != nullptr);
  }
  return html + "</div>\n";
}

std::string styleElement(const BulletinLook& look, bool page) {
  std::string sheet =
      look.styleSheet ? *look.styleSheet : defaultBulletinStyle(page);
  if (sheet.empty())
    return "";
  if (sheet.back() != '\n')
    sheet += '\n';
  return "<style>\n" + sheet + "</style>\n";
}

}  // namespace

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

std::string htmlBulletin(const std::vector<BulletinLevel>& levels,
                         const HtmlLeague* league, bool page,
                         const BulletinLook& look) {
  std::string body = look.header + scoresDiv(levels, league) + look.footer;
  if (!page)
    return styleElement(look, false) + body;
  std::string title = "PELKORN OIL high scores";
  if (league != nullptr)
    title += " - " + league->name;
  return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n"
         "<meta charset=\"utf-8\">\n"
         "<meta name=\"viewport\" content=\"width=device-width, "
         "initial-scale=1\">\n"
         "<title>" +
         htmlEscaped(title) + "</title>\n" + styleElement(look, true) +
         "</head>\n<body>\n" + body + "</body>\n</html>\n";
}
