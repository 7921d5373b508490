// The league's sync at scale: a board of a league of 100, each board's
// snapshot 1,000 callers. The real door's `--league sync` imports the 99
// packets that arrived, merges them with its own 1,000 callers and keeps
// the tables; then a sync with nothing new; then `--scores league all`.
// Each is timed from fork to exit, with its peak resident memory
// (wait4's ru_maxrss). The floor beside them: reading the same packets
// and checking them (JSON parsed, signatures verified) in this process,
// the work no sync can leave out.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_report.h"
#include "bench/pty_driver.h"
#include "codecs/mbf.h"
#include "league/league_file.h"
#include "league/league_json.h"
#include "league/signing.h"
#include "league/snapshot.h"

namespace {

namespace fs = std::filesystem;

constexpr int kBoards = 100;
constexpr int kCallers = 1000;
constexpr int kRuns = 5;
constexpr long long kWeekSunday = 0;  // replaced by this week's number

using WallClock = std::chrono::steady_clock;  // for the floor, in-process

KeyPair keysOf(int board) {
  KeySeed seed{};
  for (size_t i = 0; i < seed.size(); ++i)
    seed[i] = static_cast<uint8_t>(board * 7 + static_cast<int>(i) * 13);
  return keyPairOf(seed);
}

FidoAddress addressOf(int board) {
  return {1, 100 + board / 100, board % 100 + 1, 0};
}

// The callers of a board: names of 8 to 20 letters, a score on two or
// three levels each.
std::vector<LeagueCaller> callersOf(int board) {
  std::vector<LeagueCaller> callers;
  unsigned state = static_cast<unsigned>(board) * 2654435761u + 1;
  auto next = [&state] {
    state = state * 1103515245u + 12345u;
    return state >> 8;
  };
  for (int c = 0; c < kCallers; ++c) {
    LeagueCaller caller;
    caller.name = "B" + std::to_string(board) + " CALLER " + std::to_string(c);
    for (int k = 0; k < 3; ++k)
      caller.best[next() % kLevelCount] =
          100 * static_cast<long long>(next() % 50000);
    callers.push_back(caller);
  }
  canonicalCallers(&callers);
  return callers;
}

// A PELKORN.DAT record for a caller (the layout of score_file.h).
std::string scoreRecord(const LeagueCaller& caller) {
  std::string record(kScoreRecordSize, ' ');
  record.replace(0, caller.name.size(), caller.name);
  record[kLastLevelOffset] = 1;
  record[kLastLevelOffset + 1] = 0;
  for (int level = 1; level <= kLevelCount; ++level) {
    MbfBytes bytes = mbfFromDouble(
        static_cast<double>(caller.best[static_cast<size_t>(level - 1)]));
    std::copy(bytes.begin(), bytes.end(),
              record.begin() + static_cast<long>(kLevelBestOffset[level]));
  }
  return record;
}

bool writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  return static_cast<bool>(out);
}

struct Run {
  bool ok = false;
  double seconds = 0;
  double peakMb = 0;
};

// The door run once in `folder` (through the bench's pty driver, as the
// other figures start it), timed from fork to its end.
Run runDoor(const std::string& binary, const std::string& folder,
            const std::vector<std::string>& args) {
  Run run;
  Program p;
  std::vector<std::string> argv = {binary};
  argv.insert(argv.end(), args.begin(), args.end());
  if (launch(p, argv, folder) && reap(p, 120)) {
    run.seconds = now() - p.launchedAt;
    run.peakMb = rssMb(p);
    run.ok = WIFEXITED(p.status) && WEXITSTATUS(p.status) == 0;
  }
  if (!run.ok)
    note("  pelkorn %s failed: %s", args.back().c_str(), p.out.c_str());
  cleanUp(p);
  return run;
}

}  // namespace

int main(int argc, char** argv) {
  std::string binary = PELKORN_BINARY;
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::string(argv[i]) == "--binary")
      binary = fs::absolute(argv[i + 1]).string();
  }
  char pattern[] = "/tmp/pelkorn-league-bench-XXXXXX";
  if (mkdtemp(pattern) == nullptr)
    return 1;
  std::string folder = pattern;
  note("  a league of %d boards, %d callers each, in %s", kBoards, kCallers,
       folder.c_str());

  // This week, as the door will count it.
  time_t now = time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  char date[16];
  std::strftime(date, sizeof date, "%m-%d-%Y", &local);
  long long week = kWeekSunday;
  leagueWeekOf(date, &week);

  std::string config = "league = Bench League\nboard = BOARD 0\naddress = " +
                       addressText(addressOf(0)) + "\n";
  for (int b = 0; b < kBoards; ++b) {
    PublicKey key = keysOf(b).publicKey;
    config += "member = " + addressText(addressOf(b)) + " " +
              hexText(key.data(), key.size()) + "\n";
  }
  KeySeed seed{};
  for (size_t i = 0; i < seed.size(); ++i)
    seed[i] = static_cast<uint8_t>(static_cast<int>(i) * 13);
  std::string scores;
  for (const LeagueCaller& caller : callersOf(0))
    scores += scoreRecord(caller);
  std::vector<std::pair<std::string, std::string>> packets;
  size_t packetBytes = 0;
  for (int b = 1; b < kBoards; ++b) {
    Snapshot snapshot;
    snapshot.board = addressOf(b);
    snapshot.boardName = "BOARD " + std::to_string(b);
    snapshot.week = week;
    snapshot.sequence = 1;
    snapshot.callers = callersOf(b);
    std::string bytes = encodePacket("Bench League", snapshot, keysOf(b));
    packetBytes += bytes.size();
    packets.emplace_back("pelkorn-" + addressFolder(snapshot.board) + "-1.json",
                         bytes);
  }
  note("  %zu packets of %.0f KB on average", packets.size(),
       static_cast<double>(packetBytes) / static_cast<double>(packets.size()) /
           1024);

  // The floor: the packets read and checked in this process.
  LeagueConfig league;
  std::string err;
  parseLeagueFile(config, &league, &err);
  std::vector<double> floors;
  for (int r = 0; r < kRuns; ++r) {
    auto start = WallClock::now();
    for (const auto& [name, bytes] : packets) {
      Snapshot snapshot;
      std::string reason;
      if (!decodePacket(bytes, league, &snapshot, &reason))
        note("  floor: %s", reason.c_str());
    }
    floors.push_back(
        std::chrono::duration<double>(WallClock::now() - start).count());
  }

  std::vector<double> imports, idles, tables, importMb, idleMb, tableMb;
  bool ok = true;
  for (int r = 0; r < kRuns && ok; ++r) {
    std::error_code ignored;
    fs::remove_all(folder + "/board", ignored);
    std::string board = folder + "/board";
    fs::create_directories(board + "/league/in");
    ok = writeFile(board + "/LEAGUE.CFG", config) &&
         writeFile(board + "/LEAGUE.KEY",
                   hexText(seed.data(), seed.size()) + "\n") &&
         writeFile(board + "/PELKORN.DAT", scores);
    for (const auto& [name, bytes] : packets)
      ok = ok && writeFile(board + "/league/in/" + name, bytes);
    Run import = runDoor(binary, board, {"--league", "sync"});
    Run idle = runDoor(binary, board, {"--league", "sync"});
    Run table = runDoor(binary, board,
                        {"--scores", "league", "all", "--format", "json"});
    ok = ok && import.ok && idle.ok && table.ok &&
         fs::is_empty(board + "/league/in");
    imports.push_back(import.seconds);
    idles.push_back(idle.seconds);
    tables.push_back(table.seconds);
    importMb.push_back(import.peakMb);
    idleMb.push_back(idle.peakMb);
    tableMb.push_back(table.peakMb);
  }
  std::error_code ignored;
  fs::remove_all(folder, ignored);
  if (!ok) {
    printFigure("league-sync", "the syncs failed", "-", false);
    return 1;
  }

  double floor = median(floors);
  double import = median(imports);
  double idle = median(idles);
  double table = median(tables);
  double peak = *std::max_element(importMb.begin(), importMb.end());
  double idlePeak = *std::max_element(idleMb.begin(), idleMb.end());
  double tablePeak = *std::max_element(tableMb.begin(), tableMb.end());
  note("  floor (read and check the packets in-process): %.0f ms",
       floor * 1000);
  bool met = true;
  auto figure = [&met](const std::string& name, const std::string& measured,
                       const std::string& budget, bool within) {
    printFigure(name, measured, budget, within);
    met = met && within;
  };
  figure("league-import-100x1000",
         format("%.0f ms, %.2f x floor", import * 1000, import / floor),
         "<= 1500 ms, 3 x", import <= 1.5 && import <= 3 * floor);
  figure("league-import-peak-memory", format("%.1f MB", peak), "<= 64 MB",
         peak <= 64);
  figure("league-sync-nothing-new",
         format("%.0f ms, %.1f MB", idle * 1000, idlePeak), "<= 500 ms, 48 MB",
         idle <= 0.5 && idlePeak <= 48);
  figure("league-table-all-levels",
         format("%.0f ms, %.1f MB", table * 1000, tablePeak),
         "<= 500 ms, 48 MB", table <= 0.5 && tablePeak <= 48);
  return met ? 0 : 1;
}
