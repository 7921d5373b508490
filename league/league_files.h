// The league's file work, all of it, through the Platform: the league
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
#include "platform/platform.h"

constexpr const char* kLeagueKeyPath = "LEAGUE.KEY";
constexpr const char* kLeagueLockPath = "LEAGUE.LCK";
// The most packets one sync reads; the rest wait for the next.
constexpr size_t kMostPacketsPerSync = 1000;
// Refused packets are set aside in this folder inside the inbound one.
constexpr const char* kRefusedFolder = "refused";

// Holds the lock of the league's files for one sync or one init, waiting a
// few seconds at most for another. Null + *err.
std::unique_ptr<RecordFile> lockLeague(Platform& platform, std::string* err);

// Reads and parses LEAGUE.CFG. False + *err; *missing when it is not there.
bool readLeagueFile(Platform& platform, LeagueConfig* config, bool* missing,
                    std::string* err);
// Writes the template of a new LEAGUE.CFG. False + *err.
bool writeNewLeagueFile(Platform& platform, std::string* err);

// Reads the seed in LEAGUE.KEY (64 hex digits). False + *err; *missing
// when there is none.
bool readKeySeed(Platform& platform, KeySeed* seed, bool* missing,
                 std::string* err);
// Creates LEAGUE.KEY for the seed, readable by its owner alone, never over
// anything already there. False + *err.
bool createKeyFile(Platform& platform, const KeySeed& seed, std::string* err);

// Reads LEAGUE.DAT. False + *err; *missing when there is none yet.
bool readLeagueState(Platform& platform, LeagueState* state, bool* missing,
                     std::string* err);
// Replaces LEAGUE.DAT whole, in one step. False + *err.
bool writeLeagueState(Platform& platform, const LeagueState& state,
                      std::string* err);

// This board's callers from PELKORN.DAT (canonical, at most
// kMostCallersPerBoard: those with the best single scores), read under the
// scores' shared lock. No file gives none. False + *err.
bool readOwnCallers(Platform& platform, std::vector<LeagueCaller>* callers,
                    std::string* err);

// The packet's name: "pelkorn-<the sender's addressFolder>-<sequence>.json".
std::string packetName(const Snapshot& snapshot);

// Makes <outbound>/<addressFolder of to>, the folder the mailer sends the
// board's packets from (binkd will not start while a file box it is told
// of is missing). False + *err.
bool makeOutbox(Platform& platform, const std::string& outbound,
                const FidoAddress& to, std::string* err);

// Puts the packet in the outbound folder for the board `to`
// (<outbound>/<addressFolder>, made when missing) under a hidden temporary
// name, renamed when whole; then removes this board's older packets that
// the mailer has not taken from there yet. False + *err.
bool sendPacket(Platform& platform, const std::string& outbound,
                const FidoAddress& to, const std::string& name,
                const std::string& bytes, std::string* err);

// The names of the packets waiting in the inbound folder (made when
// missing): its entries named "pelkorn-*.json*", in name order, at most
// `most`; *more counts those left. False + *err when it cannot be listed.
bool arrivedPackets(Platform& platform, const std::string& inbound, size_t most,
                    std::vector<std::string>* names, size_t* more,
                    std::string* err);

// Reads an arrived packet, up to one byte past kLongestPacket so a longer
// one shows. False + *err (a link, no regular file, unreadable).
bool readPacketFile(Platform& platform, const std::string& path,
                    std::string* bytes, std::string* err);

// Moves a refused packet into <inbound>/refused, under its own name or,
// when that is taken, with ".1", ".2", ... after it. *where is its new
// path. False + *err.
bool setPacketAside(Platform& platform, const std::string& inbound,
                    const std::string& name, std::string* where,
                    std::string* err);

// Removes a packet whose snapshot is held now. False + *err.
bool removePacket(Platform& platform, const std::string& path,
                  std::string* err);

#endif  // LEAGUE_LEAGUE_FILES_H_
