// The league's files through the Platform's operations.
#include "league/league_files.h"

#include <algorithm>

#include "scores/score_file.h"

namespace {

constexpr std::string_view kPacketPrefix = "pelkorn-";
constexpr std::string_view kPacketSuffix = ".json";
// No more attempts at a free name in the refused folder than this.
constexpr int kMostAsideNames = 1000;

bool isPacketName(const std::string& name) {
  return name.starts_with(kPacketPrefix) &&
         name.find(kPacketSuffix) != std::string::npos;
}

std::string joined(const std::string& folder, const std::string& name) {
  return folder.ends_with('/') ? folder + name : folder + "/" + name;
}

}  // namespace

std::unique_ptr<RecordFile> lockLeague(Platform& platform, std::string* err) {
  return platform.openRecordFile(kLeagueLockPath, 1, err);
}

bool readLeagueFile(Platform& platform, LeagueConfig* config, bool* missing,
                    std::string* err) {
  std::string text;
  if (!platform.readDataFile(kLeagueFilePath, kLongestLeagueFile + 1, &text,
                             missing, err)) {
    if (*missing) {
      *err = std::string("no league file ") + kLeagueFilePath +
             " (pelkorn --league init makes one)";
    }
    return false;
  }
  if (text.size() > kLongestLeagueFile) {
    *err = std::string(kLeagueFilePath) + " is longer than " +
           std::to_string(kLongestLeagueFile) + " bytes";
    return false;
  }
  return parseLeagueFile(text, config, err);
}

bool writeNewLeagueFile(Platform& platform, std::string* err) {
  return platform.writeWholeFile(kLeagueFilePath, leagueFileTemplate(), err);
}

bool readKeySeed(Platform& platform, KeySeed* seed, bool* missing,
                 std::string* err) {
  std::string text;
  if (!platform.readDataFile(kLeagueKeyPath, 256, &text, missing, err))
    return false;
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
    text.pop_back();
  if (!parseHex(text, seed->data(), seed->size())) {
    *err = std::string(kLeagueKeyPath) + " holds no key of 64 hex digits";
    return false;
  }
  return true;
}

bool createKeyFile(Platform& platform, const KeySeed& seed, std::string* err) {
  return platform.createPrivateFile(
      kLeagueKeyPath, hexText(seed.data(), seed.size()) + "\n", err);
}

bool readLeagueState(Platform& platform, LeagueState* state, bool* missing,
                     std::string* err) {
  std::string text;
  if (!platform.readDataFile(kLeagueStatePath, kLongestLeagueState + 1, &text,
                             missing, err)) {
    return false;
  }
  if (text.size() > kLongestLeagueState) {
    *err = std::string(kLeagueStatePath) + " is too large";
    return false;
  }
  return decodeLeagueState(text, state, err);
}

bool writeLeagueState(Platform& platform, const LeagueState& state,
                      std::string* err) {
  return platform.writeWholeFile(kLeagueStatePath, encodeLeagueState(state),
                                 err);
}

bool readOwnCallers(Platform& platform, std::vector<LeagueCaller>* callers,
                    std::string* err) {
  callers->clear();
  bool missing = false;
  std::unique_ptr<RecordFile> file = platform.openRecordFileToRead(
      kScoreFilePath, kScoreRecordSize, &missing, err);
  if (file == nullptr && missing) {
    err->clear();
    return true;
  }
  if (file == nullptr)
    return false;
  bool read = scanScoreRecords(
      *file,
      [&](size_t, std::string_view bytes) {
        ScoreRecord record = decodeScoreRecord(bytes);
        LeagueCaller caller;
        caller.name = leagueCallerName(record.playerName);
        for (int level = 1; level <= kLevelCount; ++level) {
          caller.best[static_cast<size_t>(level - 1)] =
              leagueMoney(scoreOnLevel(record, level));
        }
        callers->push_back(std::move(caller));
        return true;
      },
      err);
  if (!read)
    return false;
  canonicalCallers(callers);
  if (callers->size() > kMostCallersPerBoard) {
    auto best = [](const LeagueCaller& c) {
      return *std::max_element(c.best.begin(), c.best.end());
    };
    std::nth_element(
        callers->begin(), callers->begin() + (kMostCallersPerBoard - 1),
        callers->end(), [&](const LeagueCaller& a, const LeagueCaller& b) {
          return best(a) > best(b);
        });
    callers->resize(kMostCallersPerBoard);
    canonicalCallers(callers);
  }
  return true;
}

std::string packetName(const Snapshot& snapshot) {
  return std::string(kPacketPrefix) + addressFolder(snapshot.board) + "-" +
         std::to_string(snapshot.sequence) + std::string(kPacketSuffix);
}

bool makeOutbox(Platform& platform, const std::string& outbound,
                const FidoAddress& to, std::string* err) {
  return platform.makeFolder(joined(outbound, addressFolder(to)), err);
}

bool sendPacket(Platform& platform, const std::string& outbound,
                const FidoAddress& to, const std::string& name,
                const std::string& bytes, std::string* err) {
  std::string box = joined(outbound, addressFolder(to));
  if (!makeOutbox(platform, outbound, to, err))
    return false;
  // writeWholeFile's temporary name begins with a dot, which mailers do
  // not send (binkd sends no ".*" from a file box).
  if (!platform.writeWholeFile(joined(box, name), bytes, err))
    return false;
  // Each packet holds the whole snapshot, so an older one still waiting
  // for the mailer is of no more use.
  std::vector<std::string> names;
  if (platform.listFolder(box, &names)) {
    for (const std::string& other : names) {
      std::string ignored;
      if (other != name && isPacketName(other))
        platform.removeFile(joined(box, other), &ignored);
    }
  }
  return true;
}

bool arrivedPackets(Platform& platform, const std::string& inbound, size_t most,
                    std::vector<std::string>* names, size_t* more,
                    std::string* err) {
  names->clear();
  *more = 0;
  std::vector<std::string> all;
  if (!platform.makeFolder(inbound, err))
    return false;
  if (!platform.listFolder(inbound, &all)) {
    *err = "cannot list the inbound folder " + inbound;
    return false;
  }
  std::erase_if(all, [](const std::string& n) { return !isPacketName(n); });
  std::sort(all.begin(), all.end());
  if (all.size() > most) {
    *more = all.size() - most;
    all.resize(most);
  }
  *names = std::move(all);
  return true;
}

bool readPacketFile(Platform& platform, const std::string& path,
                    std::string* bytes, std::string* err) {
  bool missing = false;
  return platform.readDataFile(path, kLongestPacket + 1, bytes, &missing, err);
}

bool setPacketAside(Platform& platform, const std::string& inbound,
                    const std::string& name, std::string* where,
                    std::string* err) {
  std::string aside = joined(inbound, kRefusedFolder);
  if (!platform.makeFolder(aside, err))
    return false;
  std::string from = joined(inbound, name);
  for (int n = 0; n < kMostAsideNames; ++n) {
    std::string to =
        joined(aside, n == 0 ? name : name + "." + std::to_string(n));
    if (platform.moveFile(from, to, err)) {
      *where = to;
      return true;
    }
  }
  return false;
}

bool removePacket(Platform& platform, const std::string& path,
                  std::string* err) {
  return platform.removeFile(path, err);
}
