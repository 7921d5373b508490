// A board's standing in one league week: its callers' best money on each
// level, as one packet carries it and the merged tables hold it. Names in
// one canonical form, so that the same snapshot compares equal on every
// board; and the league week, counted as the door's weekly reset counts.
#ifndef LEAGUE_SNAPSHOT_H_
#define LEAGUE_SNAPSHOT_H_

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "league/league_file.h"
#include "scores/score_file.h"

// The most callers a snapshot holds, and the most money a level may show.
constexpr size_t kMostCallersPerBoard = 2000;
constexpr long long kMostMoney = 1'000'000'000'000'000;  // dollars

// One caller's best this week.
struct LeagueCaller {
  // Code page 437, no control byte, no trailing blank, at most 20 bytes
  // (leagueCallerName).
  std::string name;
  // Whole dollars on levels 1 to 8 (index 0 is level 1), 0 to kMostMoney.
  std::array<long long, kLevelCount> best{};
  bool operator==(const LeagueCaller&) const = default;
};

struct Snapshot {
  FidoAddress board;
  std::string boardName;   // code page 437, as leagueBoardName gives it
  long long week = 0;      // leagueWeek
  long long sequence = 0;  // the board's own count, from 1, never going back
  // In canonicalCallers' order and form.
  std::vector<LeagueCaller> callers;
  bool operator==(const Snapshot&) const = default;
};

// A caller's name as the league holds it: control bytes as "?", cut to
// 20 bytes, without the blanks at its end. `name` is code page 437.
std::string leagueCallerName(std::string_view name);
// A board's name the same way, cut to kLongestBoardName bytes.
std::string leagueBoardName(std::string_view name);

// Puts the callers in the one order (by name, byte by byte), a name met
// twice once with the better money on each level, and leaves out those
// without a dollar anywhere.
void canonicalCallers(std::vector<LeagueCaller>* callers);

// The whole dollars a stored score shows (rounded, as the viewer shows
// them), bounded to kMostMoney; 0 when it ranks on no table (below one
// whole dollar).
long long leagueMoney(double dollars);

// The league week of a date "mm-dd-yyyy": weeks counted from Sunday to
// Saturday, as the door starts its scores afresh on Sundays. False for a
// date it cannot read.
bool leagueWeekOf(std::string_view date, long long* week);
// The Sunday that starts a league week, as "yyyy-mm-dd".
std::string leagueWeekStart(long long week);
// Seconds from 1970-01-01 00:00 of the same clock to the time of day
// (seconds since the date's midnight): the start of a board's sequence
// numbers, so a board that lost its state still counts on from there.
// False for a date it cannot read.
bool leagueSeconds(std::string_view date, double timeOfDay, long long* seconds);

#endif  // LEAGUE_SNAPSHOT_H_
