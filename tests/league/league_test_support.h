// Boards for the league's tests: addresses 1:100/N, each with a key pair
// made from a seed of its own, a roster of them, and snapshots to send.
#ifndef TESTS_LEAGUE_LEAGUE_TEST_SUPPORT_H_
#define TESTS_LEAGUE_LEAGUE_TEST_SUPPORT_H_

#include <string>
#include <vector>

#include "league/league_file.h"
#include "league/signing.h"
#include "league/snapshot.h"

namespace league_test {

inline FidoAddress boardAddress(int n) {
  return {1, 100, n, 0};
}

// The same key pair for the same n, every run.
inline KeyPair boardKeys(int n) {
  KeySeed seed{};
  for (size_t i = 0; i < seed.size(); ++i)
    seed[i] = static_cast<uint8_t>(n * 31 + static_cast<int>(i));
  return keyPairOf(seed);
}

// The league "Gulf" seen from board `self`, with boards 1 to `boards` on
// its roster.
inline LeagueConfig leagueOf(int boards, int self = 1) {
  LeagueConfig config;
  config.league = "Gulf";
  config.boardName = "BOARD " + std::to_string(self);
  config.address = boardAddress(self);
  config.addressGiven = true;
  for (int n = 1; n <= boards; ++n)
    config.members.push_back({boardAddress(n), boardKeys(n).publicKey});
  return config;
}

inline LeagueCaller caller(std::string name, std::vector<long long> best) {
  LeagueCaller c;
  c.name = std::move(name);
  for (size_t l = 0; l < best.size() && l < c.best.size(); ++l)
    c.best[l] = best[l];
  return c;
}

inline Snapshot snapshotOf(int board, long long week, long long sequence,
                           std::vector<LeagueCaller> callers) {
  Snapshot s;
  s.board = boardAddress(board);
  s.boardName = "BOARD " + std::to_string(board);
  s.week = week;
  s.sequence = sequence;
  s.callers = std::move(callers);
  canonicalCallers(&s.callers);
  return s;
}

}  // namespace league_test

#endif  // TESTS_LEAGUE_LEAGUE_TEST_SUPPORT_H_
