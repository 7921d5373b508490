// Merging the league: for each board only its newest valid snapshot counts
// (by league week, then by sequence), so the same packets taken in any
// order, repeated or with some lost, leave the same tables; this board's
// own snapshot of the week; and the tables of the current week. Values in,
// values out.
#ifndef LEAGUE_LEAGUE_MERGE_H_
#define LEAGUE_LEAGUE_MERGE_H_

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "league/league_file.h"
#include "league/snapshot.h"
#include "screen/score_bulletin.h"

// The snapshots held, one per board, by the board's addressText.
using HeldSnapshots = std::map<std::string, Snapshot>;

// What came of a snapshot offered to the held ones.
enum class Taking {
  kTaken,      // newer than the one held for its board, or the first
  kDuplicate,  // the very snapshot held already: nothing changes
  kRefused,    // older than the one held, or the same week and sequence
               // with other contents: nothing changes, *reason says why
};
Taking takeSnapshot(HeldSnapshots& held, const Snapshot& offered,
                    std::string* reason);

// What this board remembers of its own score file from week to week. The
// door empties PELKORN.DAT on the first visit of a Sunday only: until that
// visit the file still holds the week before's scores, which are no part
// of the new week.
struct OwnWeek {
  long long week = -1;  // the league week of the last sync; -1 before one
  // The callers as the last sync read them from the score file.
  std::vector<LeagueCaller> lastRead;
  // The scores the file held when the week began, and whether the door's
  // reset has been seen since (a score lower than one of them, or a
  // caller of them gone): from then on the whole file is this week's.
  std::vector<LeagueCaller> carried;
  bool resetSeen = false;
  bool operator==(const OwnWeek&) const = default;
};

// This board's callers for `week` from what its score file holds now
// (canonical callers): the file less the scores carried over from an
// earlier week, until the door has started afresh. Updates `own`.
std::vector<LeagueCaller> ownWeekCallers(OwnWeek& own,
                                         const std::vector<LeagueCaller>& file,
                                         long long week);

// The tables of `week` for a bulletin: of `level` (1-8) with at most
// `limit` rows, or for level 0 every level with at most `limit` rows each.
// Only snapshots of that week from the boards listed count. Rows best
// first by money, then by board address, then by name; each row's board
// is its board's name.
std::vector<BulletinLevel> leagueTables(const HeldSnapshots& held,
                                        const std::vector<FidoAddress>& boards,
                                        long long week, int level,
                                        size_t limit);

#endif  // LEAGUE_LEAGUE_MERGE_H_
