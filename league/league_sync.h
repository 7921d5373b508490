// The league's sysop operations on a door folder: making this board's key
// and league file, one sync (export this board's snapshot when it has
// changed, import what the mailer brought, keep the merged tables), and
// reading the tables for a bulletin.
#ifndef LEAGUE_LEAGUE_SYNC_H_
#define LEAGUE_LEAGUE_SYNC_H_

#include <cstddef>
#include <string>
#include <vector>

#include "platform/status.h"
#include "screen/score_bulletin.h"

class Clock;
class Files;
class SystemLog;

struct InitOutcome {
  bool keyMade = false;    // LEAGUE.KEY is new; false: the one there is kept
  bool fileMade = false;   // LEAGUE.CFG is new; false: the one there is kept
  std::string memberLine;  // "member = ADDRESS KEY", for the coordinator
};

// Makes LEAGUE.KEY (a new key pair's seed, readable by its owner alone)
// unless there is one, and LEAGUE.CFG (leagueFileTemplate) unless there is
// one, makes the outbound and inbound folders it names, and gives the
// roster's line of this board.
Status initLeague(Files& files, InitOutcome* outcome);

struct SyncOutcome {
  bool exported = false;   // a new snapshot went out
  long long sequence = 0;  // with this sequence
  size_t boardsSentTo = 0;
  size_t taken = 0;       // packets whose snapshot is held now
  size_t duplicates = 0;  // packets of the snapshot held already
  size_t refused = 0;     // packets set aside
  // Every fault, one line each, as it went to the system log.
  std::vector<std::string> problems;
};

// One sync, under the league's lock: reads LEAGUE.CFG, LEAGUE.KEY,
// LEAGUE.DAT and PELKORN.DAT; sends this board's snapshot of the week to
// every other member when it differs from the one sent last; takes every
// packet in the inbound folder (at most kMostPacketsPerSync), removing
// those it took and setting aside, with the reason in the log, those it
// refuses; keeps the result in LEAGUE.DAT. Every problem also goes to the
// system log. True when nothing failed and nothing was refused.
bool syncLeague(Files& files, Clock& clock, SystemLog& log,
                SyncOutcome* outcome);

// The league's tables of this week for a bulletin, as the board's own
// bulletin has them (`level` 1-8 every caller, 0 every level's best 10), with
// the league's name and the Sunday the week began. No LEAGUE.DAT yet gives
// empty tables. An error when LEAGUE.CFG or LEAGUE.DAT cannot be read.
Status readLeagueTables(Files& files, Clock& clock, int level,
                        std::string* league, std::string* weekStart,
                        std::vector<BulletinLevel>* levels);

#endif  // LEAGUE_LEAGUE_SYNC_H_
