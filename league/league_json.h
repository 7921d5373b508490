// The league's two JSON texts, made and read with nlohmann::json: the
// signed packet a board sends (its whole snapshot of the week) and the
// state file LEAGUE.DAT a board keeps. Values in, values out.
//
// A packet is one object:
//   {"format": "pelkorn-league-1",
//    "body": {"league": "...", "board": "1:100/2", "name": "...",
//             "week": 2921, "sequence": 1798675200,
//             "callers": [["ADA DRILLER", 28100, 0, 0, 0, 0, 0, 0, 0], ...]},
//    "signature": "<128 hex digits>"}
// The signature is Ed25519 over kSignedPrefix followed by the body as
// nlohmann::json::dump() writes it (keys in order, no blanks), so the
// reader checks what it parsed, not the bytes as they came. Names are
// UTF-8; money is whole dollars, level 1 first.
#ifndef LEAGUE_LEAGUE_JSON_H_
#define LEAGUE_LEAGUE_JSON_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "league/league_file.h"
#include "league/league_merge.h"
#include "league/signing.h"
#include "league/snapshot.h"

// A packet longer than this is refused unread.
constexpr size_t kLongestPacket = 512 * 1024;  // bytes
constexpr std::string_view kPacketFormat = "pelkorn-league-1";
constexpr std::string_view kSignedPrefix = "pelkorn league packet 1\n";

// The packet of `snapshot` for `league`, signed with `keys`.
std::string encodePacket(std::string_view league, const Snapshot& snapshot,
                         const KeyPair& keys);

// Reads a packet for the league of `config`: true with *snapshot
// (canonical) when it is whole and valid. False with *reason, one line for
// the log, when it is too large, no valid JSON, no packet of this door, of
// another league, from a board not on the roster, badly signed, or holds a
// value out of bounds (a name, a level's money, more than
// kMostCallersPerBoard callers).
bool decodePacket(std::string_view bytes, const LeagueConfig& config,
                  Snapshot* snapshot, std::string* reason);

constexpr const char* kLeagueStatePath = "LEAGUE.DAT";
// The state file holds at most the snapshots of a full roster and this
// board's own weeks.
constexpr size_t kLongestLeagueState = (kMostMembers + 4) * kLongestPacket;

// What a board keeps from one sync to the next.
struct LeagueState {
  std::string league;      // the league the snapshots are of
  long long sequence = 0;  // this board's last packet's sequence
  OwnWeek own;
  HeldSnapshots boards;  // this board's own among them
  bool operator==(const LeagueState&) const = default;
};

// LEAGUE.DAT's text: JSON lines, the first {"format":
// "pelkorn-league-state-1", "league", "sequence", "own"}, then one line
// per snapshot held, each the body of a packet without its league. One
// line is read at a time, so the memory a reading takes stays near the
// size of the text.
std::string encodeLeagueState(const LeagueState& state);
// False + *err when the text is no state this door wrote (or is damaged).
bool decodeLeagueState(std::string_view text, LeagueState* state,
                       std::string* err);

#endif  // LEAGUE_LEAGUE_JSON_H_
