// Merging: the newest snapshot of each board, whatever order the packets
// come in, however often, with some lost; nothing a forged, tampered,
// replayed or foreign packet can change; this board's own week; the
// tables.
#include "league/league_merge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "league/league_json.h"
#include "tests/league/league_test_support.h"

namespace {

using namespace league_test;

constexpr int kBoards = 50;
constexpr long long kWeek = 2921;

// Board b's history: a snapshot of last week, then three of this week,
// each raising its callers' money; the last is the one that counts.
std::vector<Snapshot> historyOf(int b) {
  std::vector<Snapshot> history;
  long long sequence = 1000LL * b;
  history.push_back(snapshotOf(b, kWeek - 1, ++sequence,
                               {caller("LAST WEEK", {900000 + b})}));
  for (int step = 1; step <= 3; ++step) {
    std::vector<LeagueCaller> callers;
    for (int c = 0; c < 4 + b % 3; ++c) {
      std::vector<long long> best(kLevelCount, 0);
      best[static_cast<size_t>((b + c) % kLevelCount)] =
          1000LL * step + 37LL * b + c;
      best[static_cast<size_t>(c % kLevelCount)] += 500LL * step;
      // The same caller name on many boards, and ties between boards.
      callers.push_back(caller("CALLER " + std::to_string(c), best));
    }
    history.push_back(snapshotOf(b, kWeek, ++sequence, callers));
  }
  return history;
}

struct Delivery {
  std::string bytes;
  bool counts = false;  // the newest of its board
};

// Every board on the roster, as the merge sees them.
std::vector<FidoAddress> roster() {
  std::vector<FidoAddress> boards;
  for (int b = 1; b <= kBoards; ++b)
    boards.push_back(boardAddress(b));
  return boards;
}

// Reads each packet once as a sync does (read and check; a refused one is
// never offered): the same bytes always read the same.
struct Reader {
  const LeagueConfig& config;
  std::map<std::string, std::optional<Snapshot>> read;

  const std::optional<Snapshot>& operator()(const std::string& bytes) {
    auto found = read.find(bytes);
    if (found == read.end()) {
      Snapshot snapshot;
      std::string reason;
      std::optional<Snapshot> result;
      if (decodePacket(bytes, config, &snapshot, &reason))
        result = snapshot;
      found = read.emplace(bytes, result).first;
    }
    return found->second;
  }
};

HeldSnapshots delivered(const std::vector<std::string>& packets,
                        Reader& reader) {
  HeldSnapshots held;
  for (const std::string& bytes : packets) {
    std::string reason;
    if (const std::optional<Snapshot>& snapshot = reader(bytes))
      takeSnapshot(held, *snapshot, &reason);
  }
  return held;
}

std::vector<BulletinLevel> tablesOf(const HeldSnapshots& held) {
  return leagueTables(held, roster(), kWeek, 0, 10000);
}

bool sameTables(const std::vector<BulletinLevel>& a,
                const std::vector<BulletinLevel>& b) {
  if (a.size() != b.size())
    return false;
  for (size_t l = 0; l < a.size(); ++l) {
    if (a[l].level != b[l].level || a[l].rows.size() != b[l].rows.size())
      return false;
    for (size_t r = 0; r < a[l].rows.size(); ++r) {
      const BulletinRow& x = a[l].rows[r];
      const BulletinRow& y = b[l].rows[r];
      if (x.storedName != y.storedName || x.money != y.money ||
          x.board != y.board) {
        return false;
      }
    }
  }
  return true;
}

TEST(LeagueMerge, AnyOrderRepeatsAndLossesGiveOneTable) {
  LeagueConfig config = leagueOf(kBoards + 1);  // board 51 sends no packet
  std::vector<Delivery> all;
  HeldSnapshots newest;
  for (int b = 1; b <= kBoards; ++b) {
    std::vector<Snapshot> history = historyOf(b);
    for (size_t i = 0; i < history.size(); ++i) {
      all.push_back({encodePacket("Gulf", history[i], boardKeys(b)),
                     i + 1 == history.size()});
    }
    newest[addressText(history.back().board)] = history.back();
  }
  std::vector<BulletinLevel> expected = tablesOf(newest);
  ASSERT_EQ(expected.size(), 8u);
  ASSERT_FALSE(expected[0].rows.empty());

  // Packets that must change nothing, sent among the rest: a forgery (a
  // board's scores signed by another), one tampered with after signing, one
  // of another league, one from a board off the roster, and old ones
  // (replays) of every board, which the newest makes stale.
  Snapshot boasting = historyOf(7).back();
  boasting.sequence += 100;
  boasting.callers[0].best[0] = 99999999;
  std::string tampered =
      encodePacket("Gulf", historyOf(8).back(), boardKeys(8));
  tampered.replace(tampered.find("\"sequence\":") + 11, 1, "9");
  Snapshot stranger = historyOf(9).back();
  stranger.board = boardAddress(99);
  std::vector<std::string> hostile = {
      encodePacket("Gulf", boasting, boardKeys(6)), tampered,
      encodePacket("Reef", boasting, boardKeys(7)),
      encodePacket("Gulf", stranger, boardKeys(99))};

  Reader reader{config, {}};
  for (const std::string& bytes : hostile)
    ASSERT_FALSE(reader(bytes).has_value());
  std::mt19937 random(25);
  for (const char* order :
       {"as sent", "reversed", "newest first", "shuffled"}) {
    for (int round = 0; round < 25; ++round) {
      // 1,000 deliveries: every newest packet once to three times, each
      // older one lost or repeated, hostile ones making up the rest.
      std::vector<std::string> packets, newestFirst;
      for (const Delivery& d : all) {
        int copies = d.counts ? 1 + static_cast<int>(random() % 3)
                              : static_cast<int>(random() % 3);
        for (int c = 0; c < copies; ++c)
          (d.counts ? newestFirst : packets).push_back(d.bytes);
      }
      packets.insert(
          packets.begin() + static_cast<long>(random() % packets.size()),
          newestFirst.begin(), newestFirst.end());
      while (packets.size() < 1000)
        packets.push_back(hostile[random() % hostile.size()]);
      std::string o = order;
      if (o == "reversed") {
        std::reverse(packets.begin(), packets.end());
      } else if (o == "newest first") {
        std::vector<std::string> rest = packets;
        packets = newestFirst;
        packets.insert(packets.end(), rest.begin(), rest.end());
        packets.resize(1000);
      } else if (o == "shuffled") {
        std::shuffle(packets.begin(), packets.end(), random);
      }
      HeldSnapshots held = delivered(packets, reader);
      ASSERT_EQ(held, newest) << order << " round " << round;
      ASSERT_TRUE(sameTables(tablesOf(held), expected))
          << order << " round " << round;
    }
  }
}

TEST(LeagueMerge, TakingSaysWhatCameOfASnapshot) {
  HeldSnapshots held;
  std::string reason;
  Snapshot first = snapshotOf(2, kWeek, 5, {caller("A", {10})});
  EXPECT_EQ(takeSnapshot(held, first, &reason), Taking::kTaken);
  EXPECT_EQ(takeSnapshot(held, first, &reason), Taking::kDuplicate);

  Snapshot rewritten = first;
  rewritten.callers[0].best[0] = 11;
  EXPECT_EQ(takeSnapshot(held, rewritten, &reason), Taking::kRefused);
  EXPECT_EQ(reason,
            "the same week 2921 sequence 5 as the packet held, with other "
            "contents");

  Snapshot older = snapshotOf(2, kWeek, 4, {caller("A", {50})});
  EXPECT_EQ(takeSnapshot(held, older, &reason), Taking::kRefused);
  EXPECT_EQ(reason,
            "week 2921 sequence 4 is older than the week 2921 "
            "sequence 5 held");
  // A later week wins even with a lower sequence; the earlier week then is
  // the older one.
  Snapshot nextWeek = snapshotOf(2, kWeek + 1, 1, {});
  EXPECT_EQ(takeSnapshot(held, nextWeek, &reason), Taking::kTaken);
  EXPECT_EQ(takeSnapshot(held, first, &reason), Taking::kRefused);
  EXPECT_EQ(held.at("1:100/2"), nextWeek);
}

TEST(LeagueMerge, TablesCountThisWeekAndTheRosterOnly) {
  HeldSnapshots held;
  std::string reason;
  for (const Snapshot& s :
       {snapshotOf(1, kWeek, 1,
                   {caller("ANN", {300, 20}), caller("BO", {300})}),
        snapshotOf(2, kWeek, 1, {caller("ANN", {300}), caller("CY", {0, 40})}),
        snapshotOf(3, kWeek - 1, 1, {caller("OLD", {99999})}),
        snapshotOf(4, kWeek, 1, {caller("GONE", {99999})})}) {
    takeSnapshot(held, s, &reason);
  }
  std::vector<FidoAddress> boards = {boardAddress(1), boardAddress(2),
                                     boardAddress(3)};
  std::vector<BulletinLevel> one = leagueTables(held, boards, kWeek, 1, 10);
  ASSERT_EQ(one.size(), 1u);
  ASSERT_EQ(one[0].rows.size(), 3u);
  // Ties go by board address, then by name.
  EXPECT_EQ(one[0].rows[0].storedName, "ANN                 ");
  EXPECT_EQ(one[0].rows[0].board, "BOARD 1");
  EXPECT_EQ(one[0].rows[1].storedName, "BO                  ");
  EXPECT_EQ(one[0].rows[1].board, "BOARD 1");
  EXPECT_EQ(one[0].rows[2].board, "BOARD 2");
  EXPECT_EQ(one[0].rows[2].money, 300);

  std::vector<BulletinLevel> all = leagueTables(held, boards, kWeek, 0, 1);
  ASSERT_EQ(all.size(), 8u);
  ASSERT_EQ(all[1].rows.size(), 1u);
  EXPECT_EQ(all[1].rows[0].storedName.substr(0, 2), "CY");
  EXPECT_TRUE(all[2].rows.empty());
  // A new week starts from the empty table.
  for (const BulletinLevel& table :
       leagueTables(held, boards, kWeek + 1, 0, 10)) {
    EXPECT_TRUE(table.rows.empty());
  }
}

TEST(OwnWeek, ScoresCarriedFromTheWeekBeforeAreNoPartOfTheNew) {
  OwnWeek own;
  // The first sync ever: all the file holds counts.
  std::vector<LeagueCaller> file = {caller("ANN", {100, 200}),
                                    caller("BO", {50})};
  EXPECT_EQ(ownWeekCallers(own, file, kWeek), file);
  // A new week, before the door's Sunday reset: last week's bests stay in
  // the file; only what is raised or new since counts.
  std::vector<LeagueCaller> monday = {caller("ANN", {100, 250}),
                                      caller("BO", {50}), caller("CY", {7})};
  EXPECT_EQ(
      ownWeekCallers(own, monday, kWeek + 1),
      (std::vector<LeagueCaller>{caller("ANN", {0, 250}), caller("CY", {7})}));
  EXPECT_FALSE(own.resetSeen);
  // Once the door has emptied the file, all of it is this week's, also a
  // score equal to an old one.
  std::vector<LeagueCaller> afterReset = {caller("ANN", {100})};
  EXPECT_EQ(ownWeekCallers(own, afterReset, kWeek + 1), afterReset);
  EXPECT_TRUE(own.resetSeen);
  std::vector<LeagueCaller> later = {caller("ANN", {100}), caller("BO", {50})};
  EXPECT_EQ(ownWeekCallers(own, later, kWeek + 1), later);
}

}  // namespace
