// Packets made and read: what survives the trip, and every way a packet is
// refused, each with its reason; and the state file's lines.
#include "league/league_json.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "tests/league/league_test_support.h"

namespace {

using namespace league_test;
using Json = nlohmann::json;

// Snapshots are encoded and signed with a numbered board's key, then decoded against a league
// roster; the result is either an equal snapshot or a reason text. This snapshot is the shared
// starting point: the refusal cases alter it before signing, or alter the finished bytes after.
// Its second name holds two bytes above ASCII, which makes the change of character set visible.
// The last test does the same round trip for the state file, one line at a time.
const Snapshot kSnapshot =
    snapshotOf(2, 2921, 17,
               {caller("ADA DRILLER", {28100, 0, 5}),
                caller("Bob \x8e\x94", {0, 0, 0, 0, 0, 0, 0, 99})});

// The signer is chosen apart from the snapshot's board, so a test can sign one board's scores with
// another's key. The league can be swapped in the same way.
std::string packetOf(const Snapshot& s, int signer,
                     std::string league = "Gulf") {
  return encodePacket(league, s, boardKeys(signer));
}

TEST(LeaguePacket, CarriesTheWholeSnapshot) {
  std::string bytes = packetOf(kSnapshot, 2);
  Snapshot read;
  std::string reason;
  ASSERT_TRUE(decodePacket(bytes, leagueOf(3), &read, &reason)) << reason;
  EXPECT_EQ(read, kSnapshot);
  // Names travel as UTF-8 and come back as the code page 437 bytes.
  EXPECT_NE(bytes.find("Bob \u00c4\u00f6"), std::string::npos) << bytes;
  // In UTF-8 the two letters are C3 84 and C3 B6, so a byte 8E here would mean that the name went
  // out unconverted.
  EXPECT_EQ(bytes.find('\x8e'), std::string::npos);
}

TEST(LeaguePacket, NamesFromOutsideAreMadeHarmless) {
  // A board that does not run this door's code may send anything in a
  // name: controls, overlong names, trailing blanks, glyphs code page 437
  // lacks.
  Json body = {{"league", "Gulf"},
               {"board", "1:100/2"},
               {"name", "EVIL\u001b[2J BBS"},
               {"week", 1},
               {"sequence", 1},
               {"callers",
                {{"\u001b[31mRED\u0007 ", 1, 0, 0, 0, 0, 0, 0, 0},
                 {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", 2, 0, 0, 0, 0, 0, 0, 0},
                 {"\u65e5\u672c", 3, 0, 0, 0, 0, 0, 0, 0}}}};
  // The packet is built by hand because the names must arrive as written here. The signature
  // covers the prefix and the compact dump of the body; the reader has to rebuild the same bytes,
  // so another indent or escaping would make it fail.
  std::string signedText =
      std::string(kSignedPrefix) +
      body.dump(-1, ' ', false, Json::error_handler_t::replace);
  Json packet = {{"format", kPacketFormat},
                 {"body", body},
                 {"signature", signText(signedText, boardKeys(2))}};
  Snapshot read;
  std::string reason;
  ASSERT_TRUE(decodePacket(packet.dump(), leagueOf(3), &read, &reason))
      << reason;
  EXPECT_EQ(read.boardName, "EVIL?[2J BBS");
  ASSERT_EQ(read.callers.size(), 3u);
  EXPECT_EQ(read.callers[0].name, "??");
  EXPECT_EQ(read.callers[1].name, "?[31mRED?");
  EXPECT_EQ(read.callers[2].name, "ABCDEFGHIJKLMNOPQRST");
}

TEST(LeaguePacket, RefusalsSayWhy) {
  std::string good = packetOf(kSnapshot, 2);
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string bytes = good;
    size_t at = bytes.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    // Replacing at npos would throw, so a missing text is reported above and the packet returned
    // as it was.
    return at == std::string::npos ? bytes : bytes.replace(at, from.size(), to);
  };
  // Board 9 signs with its own key below, which leaves the roster as the only ground for refusal.
  Snapshot far = kSnapshot;
  far.board = boardAddress(9);
  Snapshot tooMany = kSnapshot;
  tooMany.callers.assign(kMostCallersPerBoard + 1, caller("X", {1}));
  // The 2001 copies get the names C0 to C2000, so that the count is what is wrong and not a
  // repeated name.
  for (size_t i = 0; i < tooMany.callers.size(); ++i)
    tooMany.callers[i].name = "C" + std::to_string(i);
  struct Case {
    const char* name;
    std::string bytes;
    std::string reason;
  } cases[] = {
      {"too large", std::string(kLongestPacket + 1, ' '),
       "too large: more than 524288 bytes"},
      {"not JSON", good.substr(0, good.size() / 2), "not valid JSON"},
      {"not a packet", "{\"league\": \"Gulf\"}",
       "no league packet of this door"},
      {"another format", replaced("pelkorn-league-1", "pelkorn-league-9"),
       "no league packet of this door"},
      {"another league", packetOf(kSnapshot, 2, "Reef"), "of another league"},
      {"not on the roster", packetOf(far, 9),
       "from 1:100/9, a board not on the roster"},
      {"signed by another board", packetOf(kSnapshot, 3),
       "badly signed: not by 1:100/2's key"},
      {"money raised after signing", replaced("28100", "99100"),
       "badly signed: not by 1:100/2's key"},
      {"sender changed after signing",
       replaced("\"board\":\"1:100/2\"", "\"board\":\"1:100/3\""),
       "badly signed: not by 1:100/3's key"},
      {"too many callers", packetOf(tooMany, 2),
       "malformed: 2001 callers, more than 2000"},
      {"negative money",
       packetOf(snapshotOf(2, 1, 1, {caller("A", {-5, 1})}), 2),
       "malformed: a caller that is no [name, 8 amounts of 0 to "
       "1000000000000000 dollars]"},
  };
  // The expected reasons also fix the order of checks: the oversized text is no JSON either, yet
  // its size is named. When the sender is altered, the key tried is that of the board now claimed,
  // 1:100/3.
  for (const Case& c : cases) {
    Snapshot read;
    std::string reason;
    EXPECT_FALSE(decodePacket(c.bytes, leagueOf(3), &read, &reason)) << c.name;
    EXPECT_EQ(reason, c.reason) << c.name;
  }
}

TEST(LeagueState, LinesRoundTrip) {
  LeagueState state;
  state.league = "Gulf";
  state.sequence = 1798675200;
  state.own.week = 2921;
  state.own.lastRead = {caller("ADA", {5, 6})};
  state.own.carried = {caller("OLD", {1})};
  state.own.resetSeen = false;
  state.boards["1:100/2"] = kSnapshot;
  state.boards["1:100/1"] = snapshotOf(1, 2921, 4, {});
  std::string text = encodeLeagueState(state);
  // One head line and one line for each of the two boards, including the board without callers.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3) << text;
  LeagueState read;
  std::string err;
  ASSERT_TRUE(decodeLeagueState(text, &read, &err)) << err;
  EXPECT_EQ(read, state);

  std::string head = text.substr(0, text.find('\n') + 1);
  // In turn: an empty file, a last line cut short, a head without its fields, and a good head
  // followed by a board line that holds no snapshot.
  for (const std::string& damaged :
       {std::string(), text.substr(0, text.size() - 10), std::string("{}\n"),
        head + "{\"board\": \"x\"}\n"}) {
    EXPECT_FALSE(decodeLeagueState(damaged, &read, &err)) << damaged;
    EXPECT_NE(err.find("LEAGUE.DAT"), std::string::npos) << err;
  }
}

}  // namespace
