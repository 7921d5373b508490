// Taking snapshots, this board's week, and the merged tables.
#include "league/league_merge.h"

#include <algorithm>
#include <tuple>
#include <unordered_map>

namespace {

// Decides which snapshot is held for each board, works out which of this board's scores belong to
// the current week, and ranks the callers of the chosen boards by level. takeSnapshot fills the
// held snapshots that leagueTables later reads, both keyed by the text of the board's address.
// ownWeekCallers changes the OwnWeek it is given, so that value must be kept from one sync to the
// next for the following call to tell old scores from new.
std::string positionText(const Snapshot& s) {
  return "week " + std::to_string(s.week) + " sequence " +
         std::to_string(s.sequence);
}

// True when `now` shows the file was started afresh since `carried`: the
// door only ever raises a best or adds a caller, except when it empties
// the file.
bool fileStartedAfresh(const std::vector<LeagueCaller>& carried,
                       const std::vector<LeagueCaller>& now) {
  // With ADA at 28100 on a level in `carried`, 28100 or 30000 now means the same file, while a
  // lower amount or no ADA at all means a fresh one. An empty `carried` gives false.
  std::unordered_map<std::string, const LeagueCaller*> byName;
  for (const LeagueCaller& caller : now)
    byName[caller.name] = &caller;
  for (const LeagueCaller& old : carried) {
    auto found = byName.find(old.name);
    if (found == byName.end())
      return true;
    for (size_t l = 0; l < old.best.size(); ++l) {
      if (found->second->best[l] < old.best[l])
        return true;
    }
  }
  return false;
}

// Points into the held snapshots, so rows are usable only while those stay unchanged.
struct TableRow {
  long long money = 0;
  const Snapshot* board = nullptr;
  const LeagueCaller* caller = nullptr;
};

// Most money first, then the lower address by number, so 1:100/2 precedes 1:100/10, then the name.
// Ties are settled by content alone, so the order in which packets arrived does not show in the
// tables.
bool rowBefore(const TableRow& a, const TableRow& b) {
  if (a.money != b.money)
    return a.money > b.money;
  const FidoAddress& x = a.board->board;
  const FidoAddress& y = b.board->board;
  auto key = [](const FidoAddress& f) {
    return std::tie(f.zone, f.net, f.node, f.point);
  };
  if (key(x) != key(y))
    return key(x) < key(y);
  return a.caller->name < b.caller->name;
}

std::string paddedName(const std::string& name) {
  std::string field = name;
  // Fills a short name with blanks and cuts a longer one to the field's width.
  field.resize(kNameFieldWidth, ' ');
  return field;
}

}  // namespace

Taking takeSnapshot(HeldSnapshots& held, const Snapshot& offered,
                    std::string* reason) {
  std::string key = addressText(offered.board);
  auto found = held.find(key);
  if (found == held.end()) {
    held.emplace(key, offered);
    return Taking::kTaken;
  }
  const Snapshot& have = found->second;
  auto position = [](const Snapshot& s) {
    // The week counts before the sequence: week 2921 sequence 5 is newer than week 2920 sequence
    // 900.
    return std::pair(s.week, s.sequence);
  };
  if (position(offered) > position(have)) {
    found->second = offered;
    return Taking::kTaken;
  }
  if (position(offered) == position(have)) {
    // Equal positions need equal contents as well. An identical packet is harmless to receive
    // again, but a different one would leave no way to tell which is newer, so the held one stays.
    if (offered == have)
      return Taking::kDuplicate;
    *reason = "the same " + positionText(offered) +
              " as the packet held, with other contents";
    return Taking::kRefused;
  }
  *reason = positionText(offered) + " is older than the " + positionText(have) +
            " held";
  return Taking::kRefused;
}

std::vector<LeagueCaller> ownWeekCallers(OwnWeek& own,
                                         const std::vector<LeagueCaller>& file,
                                         long long week) {
  // Runs once per change of week and must come before lastRead is overwritten, as it needs the
  // previous sync's reading. On the first sync, with own.week negative, nothing is carried and the
  // whole file counts.
  if (own.week != week) {
    // A new week: what the file held at the last sync of the old one is
    // the old week's, until the door empties the file.
    own.carried = own.week < 0 ? std::vector<LeagueCaller>{} : own.lastRead;
    own.resetSeen = own.carried.empty();
    own.week = week;
  }
  own.lastRead = file;
  // Once a fresh file is seen, nothing is carried for the rest of the week, and later syncs return
  // the file as it is.
  if (!own.resetSeen && fileStartedAfresh(own.carried, file)) {
    own.resetSeen = true;
    own.carried.clear();
  }
  if (own.resetSeen)
    return file;
  std::unordered_map<std::string, const LeagueCaller*> carried;
  for (const LeagueCaller& caller : own.carried)
    carried[caller.name] = &caller;
  std::vector<LeagueCaller> callers;
  for (const LeagueCaller& caller : file) {
    LeagueCaller thisWeek = caller;
    auto found = carried.find(caller.name);
    if (found != carried.end()) {
      // A best the old week left is no score of this week; one raised
      // since is.
      for (size_t l = 0; l < thisWeek.best.size(); ++l) {
        // Carried at 28100 and still 28100 becomes 0; raised to 30000, it stays 30000 in full, not
        // just the 1900 gained.
        if (thisWeek.best[l] == found->second->best[l])
          thisWeek.best[l] = 0;
      }
    }
    callers.push_back(std::move(thisWeek));
  }
  canonicalCallers(&callers);
  return callers;
}

std::vector<BulletinLevel> leagueTables(const HeldSnapshots& held,
                                        const std::vector<FidoAddress>& boards,
                                        long long week, int level,
                                        size_t limit) {
  std::vector<const Snapshot*> counted;
  for (const FidoAddress& board : boards) {
    // A board without a snapshot, or with one of another week, is left out. The search by pointer
    // keeps a board that is listed twice from having its callers counted twice.
    auto found = held.find(addressText(board));
    if (found != held.end() && found->second.week == week &&
        std::find(counted.begin(), counted.end(), &found->second) ==
            counted.end()) {
      counted.push_back(&found->second);
    }
  }
  // Level 0 asks for all levels; any other value must be 1 to kLevelCount, since it is used as an
  // index into `best`.
  int first = level == 0 ? 1 : level;
  int last = level == 0 ? kLevelCount : level;
  std::vector<BulletinLevel> tables;
  for (int n = first; n <= last; ++n) {
    std::vector<TableRow> rows;
    for (const Snapshot* snapshot : counted) {
      for (const LeagueCaller& caller : snapshot->callers) {
        long long money = caller.best[static_cast<size_t>(n - 1)];
        // An amount of 0 means no score on this level and makes no row.
        if (money > 0)
          rows.push_back({money, snapshot, &caller});
      }
    }
    size_t shown = std::min(limit, rows.size());
    // Only the rows to be shown are put in order. `shown` is capped at the number of rows, so the
    // middle iterator never passes the end.
    std::partial_sort(rows.begin(), rows.begin() + static_cast<long>(shown),
                      rows.end(), rowBefore);
    BulletinLevel table{n, {}};
    for (size_t r = 0; r < shown; ++r) {
      table.rows.push_back({paddedName(rows[r].caller->name),
                            static_cast<double>(rows[r].money),
                            rows[r].board->boardName});
    }
    // A level without scores still gives a table, with no rows, so the result has one entry for
    // each level asked for.
    tables.push_back(std::move(table));
  }
  return tables;
}
