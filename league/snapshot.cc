// The canonical form of snapshots, and the calendar of league weeks.
#include "league/snapshot.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "screen/ansi.h"

namespace {

// Cuts before trimming, because the cut itself can leave a blank at the end: "JOHN SMITH" cut to 5
// bytes is "JOHN ", then "JOHN".
std::string canonicalName(std::string_view name, size_t longest) {
  std::string text = printableText(name.substr(0, longest));
  while (!text.empty() && text.back() == ' ')
    text.pop_back();
  return text;
}

// Days from 1970-01-01 to the date of the civil (proleptic Gregorian)
// calendar; after H. Hinnant's days_from_civil.
long long daysFromCivil(long long year, int month, int day) {
  // Years are counted from March, which puts a leap day at the very end. January and February
  // therefore belong to the year before.
  year -= month <= 2 ? 1 : 0;
  // Division in C++ rounds toward zero; taking off 399 first makes negative years round down, so
  // year -1 falls in era -1.
  long long era = (year >= 0 ? year : year - 399) / 400;
  long long yearOfEra = year - era * 400;
  int shifted = month > 2 ? month - 3 : month + 9;
  long long dayOfYear = (153 * shifted + 2) / 5 + day - 1;
  long long dayOfEra =
      yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  // For March 1, 1970 the era is 4 and dayOfEra 135139: 584388 + 135139 - 719468 = 59, the 31 days
  // of January and 28 of February.
  return era * 146097 + dayOfEra - 719468;
}

bool numberOf(std::string_view text, int* value) {
  const char* end = text.data() + text.size();
  auto [stop, fault] = std::from_chars(text.data(), end, *value);
  // Requiring `stop` at the end refuses text with anything after the number, such as "1x", which
  // from_chars alone would accept as 1.
  return !text.empty() && fault == std::errc() && stop == end;
}

// "mm-dd-yyyy" as days from 1970-01-01.
bool daysOf(std::string_view date, long long* days) {
  int month = 0, day = 0, year = 0;
  if (date.size() != 10 || date[2] != '-' || date[5] != '-' ||
      !numberOf(date.substr(0, 2), &month) ||
      !numberOf(date.substr(3, 2), &day) ||
      !numberOf(date.substr(6, 4), &year) || month < 1 || month > 12 ||
      day < 1 || day > 31) {
    return false;
  }
  *days = daysFromCivil(year, month, day);
  return true;
}

// 1970-01-01 was a Thursday: four days after the Sunday that began its
// week.
constexpr long long kDaysAfterSunday = 4;

}  // namespace

std::string leagueCallerName(std::string_view name) {
  return canonicalName(name, kNameFieldWidth);
}

std::string leagueBoardName(std::string_view name) {
  return canonicalName(name, kLongestBoardName);
}

void canonicalCallers(std::vector<LeagueCaller>* callers) {
  // Sorting brings equal names together, so the loop below need only compare with the last merged
  // caller.
  std::stable_sort(callers->begin(), callers->end(),
                   [](const LeagueCaller& a, const LeagueCaller& b) {
                     return a.name < b.name;
                   });
  std::vector<LeagueCaller> merged;
  for (LeagueCaller& caller : *callers) {
    if (!merged.empty() && merged.back().name == caller.name) {
      // Levels are merged one by one: bests of 500 and 0 with 300 and 200 give 500 and 200.
      for (size_t l = 0; l < caller.best.size(); ++l)
        merged.back().best[l] = std::max(merged.back().best[l], caller.best[l]);
    } else {
      merged.push_back(std::move(caller));
    }
  }
  std::erase_if(merged, [](const LeagueCaller& caller) {
    return std::all_of(caller.best.begin(), caller.best.end(),
                       [](long long money) { return money <= 0; });
  });
  *callers = std::move(merged);
}

long long leagueMoney(double dollars) {
  // The test is on the floor, not the rounded value: 0.7 gives 0 although it would round to 1,
  // while 1.5 gives 2. NaN and infinities give 0 as well.
  if (!std::isfinite(dollars) || std::floor(dollars) < 1)
    return 0;
  // Comes before rounding, since llround has no defined result for a value too large for a long
  // long.
  if (dollars >= static_cast<double>(kMostMoney))
    return kMostMoney;
  return std::llround(dollars);
}

bool leagueWeekOf(std::string_view date, long long* week) {
  long long days = 0;
  if (!daysOf(date, &days))
    return false;
  // Thursday 1970-01-01 is day 0 and gives 4, week 0; Sunday 1970-01-04 is day 3 and gives 7, week
  // 1. Earlier dates round down, so -1 falls in week -1.
  long long sinceSunday = days + kDaysAfterSunday;
  *week = sinceSunday >= 0 ? sinceSunday / 7 : (sinceSunday - 6) / 7;
  return true;
}

// Undoes leagueWeekOf: week 1 gives day 7 - 4 = 3, which is "1970-01-04".
std::string leagueWeekStart(long long week) {
  // civil_from_days, the way back.
  long long days = week * 7 - kDaysAfterSunday + 719468;
  long long era = (days >= 0 ? days : days - 146096) / 146097;
  long long dayOfEra = days - era * 146097;
  long long yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  long long dayOfYear =
      dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  long long shifted = (5 * dayOfYear + 2) / 153;
  long long day = dayOfYear - (153 * shifted + 2) / 5 + 1;
  // Turns the count from March back into calendar months: 0 is March, 9 December, 10 January. The
  // last two months then need the year raised by one.
  long long month = shifted < 10 ? shifted + 3 : shifted - 9;
  long long year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
  char text[96];  // room for any three long longs
  std::snprintf(text, sizeof text, "%04lld-%02lld-%02lld", year, month, day);
  return text;
}

bool leagueSeconds(std::string_view date, double timeOfDay,
                   long long* seconds) {
  long long days = 0;
  // Negative or non-finite times are refused before the cast, which drops any fraction of a
  // second.
  if (!daysOf(date, &days) || !std::isfinite(timeOfDay) || timeOfDay < 0)
    return false;
  *seconds = days * 86400 + static_cast<long long>(timeOfDay);
  return true;
}
