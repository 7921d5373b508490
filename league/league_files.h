// The league's file work, all of it, through the Files seam: the league
// file, the key, the state, this board's scores, the lock of a sync, and
// the packets in the mailer's folders. Everything else of the league is
// values in, values out.
#ifndef LEAGUE_LEAGUE_FILES_H_
#define LEAGUE_LEAGUE_FILES_H_

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "league/league_file.h"
#include "league/league_json.h"
#include "league/signing.h"
#include "league/snapshot.h"
#include "platform/status.h"

class Files;
class RecordFile;

constexpr const char* kLeagueKeyPath = "LEAGUE.KEY";
constexpr const char* kLeagueLockPath = "LEAGUE.LCK";
// The most packets one sync reads; the rest wait for the next.
constexpr size_t kMostPacketsPerSync = 1000;
// Refused packets are set aside in this folder inside the inbound one.
constexpr const char* kRefusedFolder = "refused";

// Holds the lock of the league's files for one sync or one init, in *lock,
// waiting a few seconds at most for another.
Status lockLeague(Files& files, std::unique_ptr<RecordFile>* lock);

// Reads and parses LEAGUE.CFG; isNotFound() when it is not there.
Status readLeagueFile(Files& files, LeagueConfig* config);
// Writes the template of a new LEAGUE.CFG.
Status writeNewLeagueFile(Files& files);

// Reads the seed in LEAGUE.KEY (64 hex digits); isNotFound() when there is
// none.
Status readKeySeed(Files& files, KeySeed* seed);
// Creates LEAGUE.KEY for the seed, readable by its owner alone, never over
// anything already there.
Status createKeyFile(Files& files, const KeySeed& seed);

// Reads LEAGUE.DAT; isNotFound() when there is none yet.
Status readLeagueState(Files& files, LeagueState* state);
// Replaces LEAGUE.DAT whole, in one step.
Status writeLeagueState(Files& files, const LeagueState& state);

// This board's callers from PELKORN.DAT (canonical, at most
// kMostCallersPerBoard: those with the best single scores), read under the
// scores' shared lock. No file gives none.
Status readOwnCallers(Files& files, std::vector<LeagueCaller>* callers);

// The packet's name: "pelkorn-<the sender's addressFolder>-<sequence>.json".
std::string packetName(const Snapshot& snapshot);

// Makes <outbound>/<addressFolder of to>, the folder the mailer sends the
// board's packets from (binkd will not start while a file box it is told
// of is missing).
Status makeOutbox(Files& files, const std::string& outbound,
                  const FidoAddress& to);

// Puts the packet in the outbound folder for the board `to`
// (<outbound>/<addressFolder>, made when missing) under a hidden temporary
// name, renamed when whole; then removes this board's older packets that
// the mailer has not taken from there yet.
Status sendPacket(Files& files, const std::string& outbound,
                  const FidoAddress& to, const std::string& name,
                  const std::string& bytes);

// The names of the packets waiting in the inbound folder (made when
// missing): its entries named "pelkorn-*.json*", in name order, at most
// `most`; *more counts those left. An error when it cannot be listed.
Status arrivedPackets(Files& files, const std::string& inbound, size_t most,
                      std::vector<std::string>* names, size_t* more);

// Reads an arrived packet, up to one byte past kLongestPacket so a longer
// one shows. An error for a link, no regular file, or one unreadable.
Status readPacketFile(Files& files, const std::string& path,
                      std::string* bytes);

// Moves a refused packet into <inbound>/refused, under its own name or,
// when that is taken, with ".1", ".2", ... after it. *where is its new
// path.
Status setPacketAside(Files& files, const std::string& inbound,
                      const std::string& name, std::string* where);

// Removes a packet whose snapshot is held now.
Status removePacket(Files& files, const std::string& path);

#endif  // LEAGUE_LEAGUE_FILES_H_
