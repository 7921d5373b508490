// Init, sync and the tables: the steps in order, the file work in
// league_files and every decision in the pure parts.
#include "league/league_sync.h"

#include <algorithm>
#include <limits>
#include <memory>

#include "codecs/cp437.h"
#include "league/league_file.h"
#include "league/league_files.h"
#include "league/league_json.h"
#include "league/league_merge.h"
#include "league/signing.h"
#include "league/snapshot.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/system_log.h"
#include "scores/score_bulletin.h"

namespace {

// The boards whose snapshots count: the roster's, and this board's own.
std::vector<FidoAddress> countedBoards(const LeagueConfig& config) {
  std::vector<FidoAddress> boards;
  for (const LeagueMember& member : config.members)
    boards.push_back(member.address);
  // An own address missing from the roster is added here, so a board not yet listed still sees its
  // own scores. When the roster has it, adding it again would list the board twice.
  if (config.addressGiven && memberKey(config, config.address) == nullptr)
    boards.push_back(config.address);
  return boards;
}

// On failure `week` is not to be used: callers stop at the error, which quotes the date as the
// clock gave it.
Status todayWeek(Clock& clock, long long* week) {
  if (!leagueWeekOf(clock.todayDate(), week))
    return Status::error("cannot read today's date " + clock.todayDate());
  return Status();
}

// One sync over a state in memory. run() reads the league file, key and state into the members
// below; exportOwn and importArrived then change state_, and run() writes it near the end. Faults
// in reading these end the sync through fail(); those of a single member or packet go through
// problem(), and the rest goes on.
class Sync {
 public:
  Sync(Files& files, Clock& clock, SystemLog& log, SyncOutcome& outcome)
      : files_(files), clock_(clock), log_(log), out_(outcome) {}

  bool run();

 private:
  // Each line noted here also makes run() return false, since its result is whether out_.problems
  // is empty.
  void problem(const std::string& line) {
    log_.report("league: " + line);
    out_.problems.push_back(line);
  }
  bool fail(const std::string& line) {
    problem(line);
    return false;
  }
  bool fail(const Status& status) { return fail(status.message()); }
  void exportOwn(const std::vector<LeagueCaller>& file, long long week,
                 long long now);
  void importArrived();

  Files& files_;
  Clock& clock_;
  SystemLog& log_;
  SyncOutcome& out_;
  LeagueConfig config_;
  KeyPair keys_;
  LeagueState state_;
  std::vector<std::string> taken_;  // paths of packets to remove once kept
};

bool Sync::run() {
  // Held until run() returns, so the reading, changing and writing of the state all happen under
  // one lock.
  std::unique_ptr<RecordFile> lock;
  if (Status locked = lockLeague(files_, &lock); !locked.ok())
    return fail(locked);
  if (Status read = readLeagueFile(files_, &config_); !read.ok())
    return fail(read);
  if (std::string gaps = leagueFileGaps(config_); !gaps.empty())
    return fail(gaps);
  KeySeed seed{};
  if (Status read = readKeySeed(files_, &seed); !read.ok()) {
    return fail(read.isNotFound() ? std::string("no key ") + kLeagueKeyPath +
                                        " (pelkorn --league init makes one)"
                                  : read.message());
  }
  if (!signingReady())
    return fail("libsodium cannot start");
  keys_ = keyPairOf(seed);
  // A null key means the roster does not list this board, and the sync goes on. Only a listed key
  // that differs stops it, because packets signed with keys_ would not match the key the roster
  // gives for this board.
  const PublicKey* listed = memberKey(config_, config_.address);
  if (listed != nullptr && *listed != keys_.publicKey) {
    return fail("the roster's key of " + addressText(config_.address) +
                " (this board) is not the key in " + kLeagueKeyPath);
  }
  // A missing state file is a normal first sync and leaves noState set, which forces a write
  // below. Any other read fault ends here, before the file could be overwritten with an empty
  // state.
  Status stateRead = readLeagueState(files_, &state_);
  bool noState = stateRead.isNotFound();
  if (!stateRead.ok() && !noState)
    return fail(stateRead);
  // Kept from before the league check, so that a change of league alone already counts as a
  // difference and gets written.
  const LeagueState before = state_;
  if (state_.league != config_.league) {
    // Another league (or the first sync): nothing held counts any more.
    long long sequence = state_.sequence;
    // Clears the boards and the own week together, but the sequence is carried across so this
    // board's numbers never go back.
    state_ = LeagueState{};
    state_.league = config_.league;
    state_.sequence = sequence;
  }
  long long week = 0, now = 0;
  if (Status dated = todayWeek(clock_, &week); !dated.ok())
    return fail(dated);
  if (!leagueSeconds(clock_.todayDate(), clock_.timeOfDay(), &now))
    return fail("cannot read the time");
  std::vector<LeagueCaller> file;
  if (Status read = readOwnCallers(files_, &file); !read.ok())
    return fail(read);

  // Every member's file box, also when nothing goes out now: the mailer
  // needs them to start.
  for (const LeagueMember& member : config_.members) {
    if (member.address == config_.address)
      continue;
    if (Status made = makeOutbox(files_, config_.outbound, member.address);
        !made.ok()) {
      problem(made.message());
    }
  }
  // Both calls change state_ only in memory. They come before the roster filter and the write, so
  // what they add passes through both.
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
  if (noState || !(state_ == before)) {
    if (Status written = writeLeagueState(files_, state_); !written.ok())
      return fail(written);
  }
  // Packets go only after the state holding their snapshots is written. If the write fails, run()
  // has already returned and they stay in the inbound folder for another sync to take.
  for (const std::string& path : taken_) {
    if (Status removed = removePacket(files_, path); !removed.ok()) {
      problem(removed.message() +
              " (its snapshot is held; it will count as a duplicate)");
    }
  }
  return out_.problems.empty();
}

void Sync::exportOwn(const std::vector<LeagueCaller>& file, long long week,
                     long long now) {
  Snapshot mine;
  mine.board = config_.address;
  mine.boardName = leagueBoardName(utf8ToCp437(config_.boardName));
  mine.week = week;
  // This updates state_.own even when the function returns early below, so run() may write the
  // state although nothing was sent.
  mine.callers = ownWeekCallers(state_.own, file, week);
  std::string key = addressText(config_.address);
  auto held = state_.boards.find(key);
  // The sequence is left out of the comparison, as it would differ each time. A new week, a
  // changed board name or changed callers each cause a new packet.
  if (held != state_.boards.end() && held->second.week == mine.week &&
      held->second.boardName == mine.boardName &&
      held->second.callers == mine.callers) {
    return;  // sent already
  }
  // Counted on from the clock as well, so a board that lost LEAGUE.DAT
  // still sends newer packets than its old ones.
  mine.sequence = std::max(state_.sequence + 1, now);
  // Stored before sending, so a packet that reached only some boards still uses up its number and
  // no later contents go out under it.
  state_.sequence = mine.sequence;
  std::string packet = encodePacket(config_.league, mine, keys_);
  std::string name = packetName(mine);
  // Stays true when the roster has no other member: the snapshot is then held and counted as
  // exported with boardsSentTo at 0.
  bool sentToAll = true;
  for (const LeagueMember& member : config_.members) {
    if (member.address == config_.address)
      continue;
    Status sent =
        sendPacket(files_, config_.outbound, member.address, name, packet);
    if (sent.ok()) {
      ++out_.boardsSentTo;
    } else {
      problem("cannot send to " + addressText(member.address) + ": " +
              sent.message());
      sentToAll = false;
    }
  }
  // A board that missed it gets the next sync's, with a newer sequence.
  if (sentToAll) {
    // Holding the snapshot is what marks it as sent for the comparison above. After a failed send
    // the older one stays held, so the same callers still differ from it and go out again to all
    // members.
    state_.boards[key] = mine;
    out_.exported = true;
    out_.sequence = mine.sequence;
  }
}

void Sync::importArrived() {
  std::vector<std::string> names;
  size_t more = 0;
  Status listed = arrivedPackets(files_, config_.inbound, kMostPacketsPerSync,
                                 &names, &more);
  if (!listed.ok()) {
    problem(listed.message());
    return;
  }
  for (const std::string& name : names) {
    std::string path = config_.inbound + "/" + name;
    std::string bytes, why;
    Snapshot snapshot;
    Status read = readPacketFile(files_, path, &bytes);
    // A packet that cannot be read skips decoding and keeps the read fault as its reason.
    // Otherwise `why` comes from decodePacket, the own-address check or takeSnapshot, whichever
    // refuses.
    if (!read.ok())
      why = read.message();
    if (read.ok() && decodePacket(bytes, config_, &snapshot, &why)) {
      // This board's standing comes from its score file through exportOwn, so a packet bearing its
      // address never replaces it.
      if (snapshot.board == config_.address) {
        why = "this board's own packet";
      } else {
        Taking taking = takeSnapshot(state_.boards, snapshot, &why);
        if (taking != Taking::kRefused) {
          ++(taking == Taking::kTaken ? out_.taken : out_.duplicates);
          // Duplicates are listed for removal too, as their snapshot is held already. The
          // `continue` keeps both kinds away from the refusal below.
          taken_.push_back(path);
          continue;
        }
      }
    }
    // Reached by every packet that was not taken or a duplicate, whichever step turned it down.
    ++out_.refused;
    std::string where;
    Status aside = setPacketAside(files_, config_.inbound, name, &where);
    if (aside.ok()) {
      problem("packet " + name + " refused: " + why + "; set aside as " +
              where);
    } else {
      problem("packet " + name + " refused: " + why +
              "; it cannot be set aside: " + aside.message());
    }
  }
  // Waiting packets are reported as a problem, so a sync that left some behind returns false even
  // if all it handled went well.
  if (more > 0) {
    problem(std::to_string(more) + " packets more than " +
            std::to_string(kMostPacketsPerSync) +
            " wait in the inbound folder for the next sync");
  }
}

}  // namespace

// Makes only what is missing. A key or league file that exists but cannot be read returns its
// error, so it is never replaced by a new one.
Status initLeague(Files& files, InitOutcome* outcome) {
  std::unique_ptr<RecordFile> lock;
  if (Status locked = lockLeague(files, &lock); !locked.ok())
    return locked;
  if (!signingReady())
    return Status::error("libsodium cannot start");
  KeySeed seed{};
  if (Status read = readKeySeed(files, &seed); !read.ok()) {
    if (!read.isNotFound())
      return read;
    if (!newKeySeed(&seed))
      return Status::error("no randomness for a new key");
    if (Status made = createKeyFile(files, seed); !made.ok())
      return made;
    // Each flag is set as soon as its file exists, so the outcome is right even when a later step
    // fails.
    outcome->keyMade = true;
  }
  LeagueConfig config;
  if (Status read = readLeagueFile(files, &config); !read.ok()) {
    if (!read.isNotFound())
      return read;
    if (Status written = writeNewLeagueFile(files); !written.ok())
      return written;
    outcome->fileMade = true;
    // The new file is not read back; the folders and member line below come from the built-in
    // defaults.
    config = LeagueConfig{};
  }
  // The mailer is set up to send from and receive into these: they are
  // there before it first runs.
  for (const std::string& folder : {config.outbound, config.inbound}) {
    if (Status made = files.makeFolder(folder); !made.ok())
      return made;
  }
  outcome->memberLine = memberLine(config, keyPairOf(seed).publicKey);
  return Status();
}

bool syncLeague(Files& files, Clock& clock, SystemLog& log,
                SyncOutcome* outcome) {
  // The sync adds to the counts and problems already in `outcome`, and old problems would make the
  // result false, so each call needs a fresh one.
  Sync sync(files, clock, log, *outcome);
  return sync.run();
}

// Changes no file and takes no lock. The three results are set only after the reads have
// succeeded, so an error leaves them untouched.
Status readLeagueTables(Files& files, Clock& clock, int level,
                        std::string* league, std::string* weekStart,
                        std::vector<BulletinLevel>* levels) {
  LeagueConfig config;
  long long week = 0;
  if (Status read = readLeagueFile(files, &config); !read.ok())
    return read;
  if (Status dated = todayWeek(clock, &week); !dated.ok())
    return dated;
  // Stays empty when there is no state file. Boards held for another league are dropped from this
  // copy only; the file keeps them until a sync.
  LeagueState state;
  if (Status read = readLeagueState(files, &state);
      !read.ok() && !read.isNotFound()) {
    return read;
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
  return Status();
}
