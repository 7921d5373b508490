// Init, sync and the tables: the steps in order, the file work in
// league_files and every decision in the pure parts.
#include "league/league_sync.h"

#include <algorithm>
#include <limits>
#include <memory>

#include "league/league_file.h"
#include "league/league_files.h"
#include "league/league_json.h"
#include "league/league_merge.h"
#include "league/signing.h"
#include "league/snapshot.h"
#include "platform/cp437.h"
#include "scores/score_bulletin.h"

namespace {

// The boards whose snapshots count: the roster's, and this board's own.
std::vector<FidoAddress> countedBoards(const LeagueConfig& config) {
  std::vector<FidoAddress> boards;
  for (const LeagueMember& member : config.members)
    boards.push_back(member.address);
  if (config.addressGiven && memberKey(config, config.address) == nullptr)
    boards.push_back(config.address);
  return boards;
}

bool todayWeek(Platform& platform, long long* week, std::string* err) {
  if (!leagueWeekOf(platform.todayDate(), week)) {
    *err = "cannot read today's date " + platform.todayDate();
    return false;
  }
  return true;
}

class Sync {
 public:
  Sync(Platform& platform, SyncOutcome& outcome)
      : platform_(platform), out_(outcome) {}

  bool run();

 private:
  void problem(const std::string& line) {
    platform_.logProblem("league: " + line);
    out_.problems.push_back(line);
  }
  bool fail(const std::string& line) {
    problem(line);
    return false;
  }
  void exportOwn(const std::vector<LeagueCaller>& file, long long week,
                 long long now);
  void importArrived();

  Platform& platform_;
  SyncOutcome& out_;
  LeagueConfig config_;
  KeyPair keys_;
  LeagueState state_;
  std::vector<std::string> taken_;  // paths of packets to remove once kept
};

bool Sync::run() {
  std::string err;
  bool missing = false;
  std::unique_ptr<RecordFile> lock = lockLeague(platform_, &err);
  if (lock == nullptr)
    return fail(err);
  if (!readLeagueFile(platform_, &config_, &missing, &err))
    return fail(err);
  if (std::string gaps = leagueFileGaps(config_); !gaps.empty())
    return fail(gaps);
  KeySeed seed{};
  if (!readKeySeed(platform_, &seed, &missing, &err)) {
    return fail(missing ? std::string("no key ") + kLeagueKeyPath +
                              " (pelkorn --league init makes one)"
                        : err);
  }
  if (!signingReady())
    return fail("libsodium cannot start");
  keys_ = keyPairOf(seed);
  const PublicKey* listed = memberKey(config_, config_.address);
  if (listed != nullptr && *listed != keys_.publicKey) {
    return fail("the roster's key of " + addressText(config_.address) +
                " (this board) is not the key in " + kLeagueKeyPath);
  }
  bool noState = false;
  if (!readLeagueState(platform_, &state_, &noState, &err) && !noState)
    return fail(err);
  const LeagueState before = state_;
  if (state_.league != config_.league) {
    // Another league (or the first sync): nothing held counts any more.
    long long sequence = state_.sequence;
    state_ = LeagueState{};
    state_.league = config_.league;
    state_.sequence = sequence;
  }
  long long week = 0, now = 0;
  if (!todayWeek(platform_, &week, &err) ||
      !leagueSeconds(platform_.todayDate(), platform_.timeOfDay(), &now)) {
    return fail(err.empty() ? "cannot read the time" : err);
  }
  std::vector<LeagueCaller> file;
  if (!readOwnCallers(platform_, &file, &err))
    return fail(err);

  // Every member's file box, also when nothing goes out now: the mailer
  // needs them to start.
  for (const LeagueMember& member : config_.members) {
    if (member.address != config_.address &&
        !makeOutbox(platform_, config_.outbound, member.address, &err)) {
      problem(err);
    }
  }
  exportOwn(file, week, now);
  importArrived();

  // A board taken off the roster no longer counts.
  std::vector<FidoAddress> boards = countedBoards(config_);
  std::erase_if(state_.boards, [&](const auto& entry) {
    return std::none_of(boards.begin(), boards.end(),
                        [&](const FidoAddress& board) {
                          return entry.first == addressText(board);
                        });
  });
  // A sync that changed nothing leaves the file as it is.
  if ((noState || !(state_ == before)) &&
      !writeLeagueState(platform_, state_, &err)) {
    return fail(err);
  }
  for (const std::string& path : taken_) {
    if (!removePacket(platform_, path, &err))
      problem(err + " (its snapshot is held; it will count as a duplicate)");
  }
  return out_.problems.empty();
}

void Sync::exportOwn(const std::vector<LeagueCaller>& file, long long week,
                     long long now) {
  Snapshot mine;
  mine.board = config_.address;
  mine.boardName = leagueBoardName(utf8ToCp437(config_.boardName));
  mine.week = week;
  mine.callers = ownWeekCallers(state_.own, file, week);
  std::string key = addressText(config_.address);
  auto held = state_.boards.find(key);
  if (held != state_.boards.end() && held->second.week == mine.week &&
      held->second.boardName == mine.boardName &&
      held->second.callers == mine.callers) {
    return;  // sent already
  }
  // Counted on from the clock as well, so a board that lost LEAGUE.DAT
  // still sends newer packets than its old ones.
  mine.sequence = std::max(state_.sequence + 1, now);
  state_.sequence = mine.sequence;
  std::string packet = encodePacket(config_.league, mine, keys_);
  std::string name = packetName(mine);
  bool sentToAll = true;
  for (const LeagueMember& member : config_.members) {
    if (member.address == config_.address)
      continue;
    std::string err;
    if (sendPacket(platform_, config_.outbound, member.address, name, packet,
                   &err)) {
      ++out_.boardsSentTo;
    } else {
      problem("cannot send to " + addressText(member.address) + ": " + err);
      sentToAll = false;
    }
  }
  // A board that missed it gets the next sync's, with a newer sequence.
  if (sentToAll) {
    state_.boards[key] = mine;
    out_.exported = true;
    out_.sequence = mine.sequence;
  }
}

void Sync::importArrived() {
  std::vector<std::string> names;
  size_t more = 0;
  std::string err;
  if (!arrivedPackets(platform_, config_.inbound, kMostPacketsPerSync, &names,
                      &more, &err)) {
    problem(err);
    return;
  }
  for (const std::string& name : names) {
    std::string path = config_.inbound + "/" + name;
    std::string bytes, why;
    Snapshot snapshot;
    if (readPacketFile(platform_, path, &bytes, &why) &&
        decodePacket(bytes, config_, &snapshot, &why)) {
      if (snapshot.board == config_.address) {
        why = "this board's own packet";
      } else {
        Taking taking = takeSnapshot(state_.boards, snapshot, &why);
        if (taking != Taking::kRefused) {
          ++(taking == Taking::kTaken ? out_.taken : out_.duplicates);
          taken_.push_back(path);
          continue;
        }
      }
    }
    ++out_.refused;
    std::string where;
    if (setPacketAside(platform_, config_.inbound, name, &where, &err)) {
      problem("packet " + name + " refused: " + why + "; set aside as " +
              where);
    } else {
      problem("packet " + name + " refused: " + why +
              "; it cannot be set aside: " + err);
    }
  }
  if (more > 0) {
    problem(std::to_string(more) + " packets more than " +
            std::to_string(kMostPacketsPerSync) +
            " wait in the inbound folder for the next sync");
  }
}

}  // namespace

bool initLeague(Platform& platform, InitOutcome* outcome, std::string* err) {
  std::unique_ptr<RecordFile> lock = lockLeague(platform, err);
  if (lock == nullptr)
    return false;
  if (!signingReady()) {
    *err = "libsodium cannot start";
    return false;
  }
  KeySeed seed{};
  bool missing = false;
  if (!readKeySeed(platform, &seed, &missing, err)) {
    if (!missing)
      return false;
    if (!newKeySeed(&seed)) {
      *err = "no randomness for a new key";
      return false;
    }
    if (!createKeyFile(platform, seed, err))
      return false;
    outcome->keyMade = true;
  }
  LeagueConfig config;
  if (!readLeagueFile(platform, &config, &missing, err)) {
    if (!missing)
      return false;
    if (!writeNewLeagueFile(platform, err))
      return false;
    outcome->fileMade = true;
    config = LeagueConfig{};
  }
  // The mailer is set up to send from and receive into these: they are
  // there before it first runs.
  if (!platform.makeFolder(config.outbound, err) ||
      !platform.makeFolder(config.inbound, err)) {
    return false;
  }
  outcome->memberLine = memberLine(config, keyPairOf(seed).publicKey);
  return true;
}

bool syncLeague(Platform& platform, SyncOutcome* outcome) {
  Sync sync(platform, *outcome);
  return sync.run();
}

bool readLeagueTables(Platform& platform, int level, std::string* league,
                      std::string* weekStart,
                      std::vector<BulletinLevel>* levels, std::string* err) {
  LeagueConfig config;
  bool missing = false;
  long long week = 0;
  if (!readLeagueFile(platform, &config, &missing, err) ||
      !todayWeek(platform, &week, err)) {
    return false;
  }
  LeagueState state;
  if (!readLeagueState(platform, &state, &missing, err)) {
    if (!missing)
      return false;
    err->clear();
  }
  if (state.league != config.league)
    state.boards.clear();
  *league = config.league;
  *weekStart = leagueWeekStart(week);
  // A level's table lists every caller of the boards' snapshots.
  size_t limit =
      level == 0 ? kBulletinRowsPerLevel : std::numeric_limits<size_t>::max();
  *levels =
      leagueTables(state.boards, countedBoards(config), week, level, limit);
  return true;
}
