// The league's files through the Files seam.
#include "league/league_files.h"

#include <algorithm>

#include "platform/files.h"
#include "scores/score_file.h"

namespace {

// Carries out the league's file operations by calling Files and passing what was read to the
// parsers as plain text, so a file fault and a parse fault both come back as a Status. The league
// file, the state and packets are read with a limit one byte past the longest allowed, which tells
// an overlong file from one that just fits. Packets leave through sendPacket into one folder per
// board; arriving ones are listed by arrivedPackets, read by readPacketFile and then removed or
// set aside. Nothing is remembered between calls, so the caller keeps the lock from lockLeague for
// as long as its work must stay undisturbed.
constexpr std::string_view kPacketPrefix = "pelkorn-";
constexpr std::string_view kPacketSuffix = ".json";
// No more attempts at a free name in the refused folder than this.
constexpr int kMostAsideNames = 1000;

bool isPacketName(const std::string& name) {
  return name.starts_with(kPacketPrefix) &&
         name.find(kPacketSuffix) != std::string::npos;
}

// A folder set with or without its final slash gives the same path: "league/out" and "league/out/"
// both lead to "league/out/NAME".
std::string joined(const std::string& folder, const std::string& name) {
  return folder.ends_with('/') ? folder + name : folder + "/" + name;
}

// A parser's verdict as a file operation's: `parsed`, or why not.
Status parsedOr(bool parsed, const std::string& why) {
  // `why` is a reference read only here, after both arguments are evaluated, so a caller may let
  // the parser fill it within the same call. Passed by value, it could be copied while still
  // empty.
  return parsed ? Status() : Status::error(why);
}

}  // namespace

Status lockLeague(Files& files, std::unique_ptr<RecordFile>* lock) {
  // The lock belongs to *lock, so the caller must keep that pointer until its work on the league's
  // files is done.
  return files.openRecordFile(kLeagueLockPath, 1, lock);
}

Status readLeagueFile(Files& files, LeagueConfig* config) {
  std::string text;
  Status read =
      files.readDataFile(kLeagueFilePath, kLongestLeagueFile + 1, &text);
  // A missing file stays a notFound status, with a hint added, so callers can tell it from a file
  // that is there but unreadable.
  if (read.isNotFound()) {
    return Status::notFound(std::string("no league file ") + kLeagueFilePath +
                            " (pelkorn --league init makes one)");
  }
  if (!read.ok())
    return read;
  // A text of 262144 bytes passes and one of 262145 is refused. Without the extra byte in the read
  // limit the two could not be told apart.
  if (text.size() > kLongestLeagueFile) {
    return Status::error(std::string(kLeagueFilePath) + " is longer than " +
                         std::to_string(kLongestLeagueFile) + " bytes");
  }
  std::string why;
  return parsedOr(parseLeagueFile(text, config, &why), why);
}

Status writeNewLeagueFile(Files& files) {
  return files.writeWholeFile(kLeagueFilePath, leagueFileTemplate());
}

Status readKeySeed(Files& files, KeySeed* seed) {
  std::string text;
  Status read = files.readDataFile(kLeagueKeyPath, 256, &text);
  if (!read.ok())
    return read;
  // parseHex wants exactly the digits, while createKeyFile ends the file with a line end. Line
  // ends of either kind are dropped, so 64 digits and "\r\n" pass; a trailing blank still makes
  // the key unreadable.
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
    text.pop_back();
  return parsedOr(
      parseHex(text, seed->data(), seed->size()),
      std::string(kLeagueKeyPath) + " holds no key of 64 hex digits");
}

Status createKeyFile(Files& files, const KeySeed& seed) {
  return files.createPrivateFile(kLeagueKeyPath,
                                 hexText(seed.data(), seed.size()) + "\n");
}

Status readLeagueState(Files& files, LeagueState* state) {
  std::string text;
  Status read =
      files.readDataFile(kLeagueStatePath, kLongestLeagueState + 1, &text);
  // A missing state comes back as notFound and *state is left as it was; starting from an empty
  // state is the caller's decision.
  if (!read.ok())
    return read;
  if (text.size() > kLongestLeagueState)
    return Status::error(std::string(kLeagueStatePath) + " is too large");
  std::string why;
  return parsedOr(decodeLeagueState(text, state, &why), why);
}

Status writeLeagueState(Files& files, const LeagueState& state) {
  return files.writeWholeFile(kLeagueStatePath, encodeLeagueState(state));
}

Status readOwnCallers(Files& files, std::vector<LeagueCaller>* callers) {
  callers->clear();
  std::unique_ptr<RecordFile> file;
  Status opened =
      files.openRecordFileToRead(kScoreFilePath, kScoreRecordSize, &file);
  // No score file means no callers yet, which is success with the list cleared above.
  if (opened.isNotFound())
    return Status();
  if (!opened.ok())
    return opened;
  Status read = scanScoreRecords(*file, [&](size_t, std::string_view bytes) {
    ScoreRecord record = decodeScoreRecord(bytes);
    LeagueCaller caller;
    caller.name = leagueCallerName(record.playerName);
    for (int level = 1; level <= kLevelCount; ++level) {
      // Levels count from 1 and the array from 0, so level 1 goes to best[0].
      caller.best[static_cast<size_t>(level - 1)] =
          leagueMoney(scoreOnLevel(record, level));
    }
    callers->push_back(std::move(caller));
    return true;
  });
  if (!read.ok())
    return read;
  canonicalCallers(callers);
  // A caller ranks by the highest of the level amounts, not by their sum: one with 500 on a single
  // level goes before one with 400 on each. Equal callers at the cut may fall on either side.
  if (callers->size() > kMostCallersPerBoard) {
    auto best = [](const LeagueCaller& c) {
      return *std::max_element(c.best.begin(), c.best.end());
    };
    // Moves the kMostCallersPerBoard best to the front without sorting them, which is enough for
    // the resize. It leaves them in no set order, so the list has to be made canonical again
    // afterwards.
    std::nth_element(
        callers->begin(), callers->begin() + (kMostCallersPerBoard - 1),
        callers->end(), [&](const LeagueCaller& a, const LeagueCaller& b) {
          return best(a) > best(b);
        });
    callers->resize(kMostCallersPerBoard);
    canonicalCallers(callers);
  }
  return Status();
}

std::string packetName(const Snapshot& snapshot) {
  return std::string(kPacketPrefix) + addressFolder(snapshot.board) + "-" +
         std::to_string(snapshot.sequence) + std::string(kPacketSuffix);
}

Status makeOutbox(Files& files, const std::string& outbound,
                  const FidoAddress& to) {
  return files.makeFolder(joined(outbound, addressFolder(to)));
}

Status sendPacket(Files& files, const std::string& outbound,
                  const FidoAddress& to, const std::string& name,
                  const std::string& bytes) {
  std::string box = joined(outbound, addressFolder(to));
  // The new packet is written before the old ones are removed, so a failure here or in the write
  // leaves an earlier packet waiting for the mailer.
  Status made = makeOutbox(files, outbound, to);
  if (!made.ok())
    return made;
  // writeWholeFile's temporary name begins with a dot, which mailers do
  // not send (binkd sends no ".*" from a file box).
  Status written = files.writeWholeFile(joined(box, name), bytes);
  if (!written.ok())
    return written;
  // Each packet holds the whole snapshot, so an older one still waiting
  // for the mailer is of no more use; one that cannot be removed is sent
  // over by the next.
  std::vector<std::string> names;
  // The new packet is in place by now, so a folder that cannot be listed, or a file that cannot be
  // removed, does not turn the sending into a failure.
  if (files.listFolder(box, &names).ok()) {
    for (const std::string& other : names) {
      if (other != name && isPacketName(other))
        (void)files.removeFile(joined(box, other));
    }
  }
  return Status();
}

Status arrivedPackets(Files& files, const std::string& inbound, size_t most,
                      std::vector<std::string>* names, size_t* more) {
  names->clear();
  *more = 0;
  std::vector<std::string> all;
  Status made = files.makeFolder(inbound);
  if (!made.ok())
    return made;
  if (!files.listFolder(inbound, &all).ok())
    return Status::error("cannot list the inbound folder " + inbound);
  std::erase_if(all, [](const std::string& n) { return !isPacketName(n); });
  // Sorting comes before the cut, so which packets wait is settled by name and not by the order of
  // the listing. The order is that of text: "-10.json" comes before "-9.json".
  std::sort(all.begin(), all.end());
  // With 1003 packets and `most` at 1000, the first 1000 names are returned and *more is 3.
  if (all.size() > most) {
    *more = all.size() - most;
    all.resize(most);
  }
  *names = std::move(all);
  return Status();
}

Status readPacketFile(Files& files, const std::string& path,
                      std::string* bytes) {
  return files.readDataFile(path, kLongestPacket + 1, bytes);
}

Status setPacketAside(Files& files, const std::string& inbound,
                      const std::string& name, std::string* where) {
  std::string aside = joined(inbound, kRefusedFolder);
  Status moved = files.makeFolder(aside);
  if (!moved.ok())
    return moved;
  std::string from = joined(inbound, name);
  // The names tried are NAME, NAME.1 and so on to NAME.999. A failed move of whatever cause leads
  // to the next name, and the status of the last try is returned when none succeeds; *where is set
  // only on success.
  for (int n = 0; n < kMostAsideNames; ++n) {
    std::string to =
        joined(aside, n == 0 ? name : name + "." + std::to_string(n));
    moved = files.moveFile(from, to);
    if (moved.ok()) {
      *where = to;
      return moved;
    }
  }
  return moved;
}

Status removePacket(Files& files, const std::string& path) {
  return files.removeFile(path);
}
