// What grows with the callers: the real door with a PELKORN.DAT of 1,000,
// 10,000, 100,000 and 1,000,000 callers (the visiting caller last in the
// file), each figure beside a floor measured in the same run: the floor
// program reading the same file once, as cat does (bench/floor.c --cat),
// timed from its exec to its end. Sizes are interleaved round by round and
// the medians taken. Figures: the visit's start (exec to the title menu),
// the viewer (V to its first page, and Enter to its second, for the
// notes), --scores all, the visit's peak resident memory with the viewer's
// table of every caller, the peak resident memory of --scores 1 -o (every
// caller of a level written to a file as JSON), and the end of a visit at
// a hang-up or SIGTERM while the largest table is ranked.
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bench/bench_report.h"
#include "bench/pty_driver.h"
#include "game/random_source.h"
#include "scores/score_file.h"

namespace {

constexpr std::string_view kCallerName = "BENCH CALLER";
// A page of the viewer is complete when its Enter prompt is drawn.
constexpr std::string_view kPageEnd =
    "Press [\x1b[37;1mEnter\x1b[33;1m] To Continue\x1b[5;3H";
// The JSON bulletin's last levels close.
constexpr std::string_view kBulletinEnd = "]}]}";

struct Options {
  std::string door = PELKORN_BINARY;
  std::string floor = PELKORN_FLOOR;
  int rounds = 7;
  std::vector<size_t> sizes = {1000, 10000, 100000, 1000000};
};

// `count` records, the visiting caller's last: about two callers in three
// have a score on each level, of whole hundreds of dollars, so ties are
// many.
bool writeScoreFile(const std::string& path, size_t count) {
  RandomSource random;
  std::string chunk;
  std::ofstream out(path, std::ios::binary);
  for (size_t n = 1; n <= count; ++n) {
    std::string name =
        n == count ? std::string(kCallerName) : "CALLER " + std::to_string(n);
    std::string record = newScoreRecord(name);
    for (int level = 1; level <= kLevelCount; ++level) {
      if (nextUniform(random) < 1.0 / 3)
        continue;
      storeBestScore(&record, level, 100.0 * nextInRange(random, 1, 20000));
    }
    // Every caller's last level is 1, where the viewer opens.
    storeBestScore(&record, 1, scoreOnLevel(decodeScoreRecord(record), 1));
    chunk += record;
    if (chunk.size() >= (1 << 20)) {
      out << chunk;
      chunk.clear();
    }
  }
  out << chunk;
  return static_cast<bool>(out);
}

std::vector<std::string> doorArgs(const Options& o) {
  return {o.door, "-l", "stdio", "PELKORN.CFG"};
}

// One size's samples, seconds and megabytes.
struct Samples {
  std::vector<double> floor, start, viewer, secondPage, bulletin, rss;
  // --scores 1 -o, run once: seconds and megabytes, none when it failed.
  std::vector<double> oneLevel, oneLevelRss;
};

// The floor: exec, one reading of the file, its end.
bool floorRun(const Options& o, const std::string& folder, Samples* s) {
  Program p;
  bool ok = launch(p, {o.floor, "--cat", "PELKORN.DAT"}, folder) &&
            waitFor(p, ".", 0, 30).has_value();
  if (ok)
    s->floor.push_back(now() - p.launchedAt);
  cleanUp(p);
  return ok;
}

// A visit: exec to the title menu, V to the viewer's first page, Enter to
// its second (whose table holds every caller), then the BBS's SIGTERM; the
// visit's peak memory from its end.
bool visitRun(const Options& o, const std::string& folder, Samples* s) {
  unlink((folder + "/TODAY.DAT").c_str());  // the caller plays once a day
  Program p;
  bool ok = launch(p, doorArgs(o), folder) && waitFor(p, kMenuEnd, 0, 30);
  double started = now();
  if (ok)
    s->start.push_back(started - p.launchedAt);
  size_t from = p.out.size();
  double asked = now();
  ok = ok && send(p, "V") && waitFor(p, kPageEnd, from, 60);
  if (ok)
    s->viewer.push_back(now() - asked);
  from = p.out.size();
  asked = now();
  ok = ok && send(p, "\r") && waitFor(p, kPageEnd, from, 60);
  if (ok)
    s->secondPage.push_back(now() - asked);
  if (p.pid > 0)
    kill(p.pid, SIGTERM);
  ok = reap(p, 30) && ok;
  if (ok)
    s->rss.push_back(rssMb(p));
  cleanUp(p);
  return ok;
}

// Waits for the program's end, looking every tenth of a millisecond: the
// seconds from `from`, or -1 after `seconds`.
double endedAfter(Program& p, double from, double seconds) {
  while (now() - from < seconds) {
    if (wait4(p.pid, &p.status, WNOHANG, &p.usage) == p.pid) {
      p.reaped = true;
      return now() - from;
    }
    usleep(100);
  }
  return -1;
}

// A visit whose caller hangs up (the terminal closes) or whose BBS sends
// SIGTERM a moment after V, while the viewer ranks the callers: the time
// from then to the door's end.
double endDuringTheViewer(const Options& o, const std::string& folder,
                          bool hangUp) {
  unlink((folder + "/TODAY.DAT").c_str());
  Program p;
  double seconds = -1;
  if (launch(p, doorArgs(o), folder) && waitFor(p, kMenuEnd, 0, 30) &&
      send(p, "V")) {
    usleep(5000);
    double at = now();
    if (hangUp) {
      close(p.master);
      p.master = -1;
    } else {
      kill(p.pid, SIGTERM);
    }
    seconds = endedAfter(p, at, 10);
  }
  cleanUp(p);
  return seconds;
}

// The start-up figure: a visit whose caller is alone in the file.
bool startRun(const Options& o, const std::string& folder, Samples* s) {
  unlink((folder + "/TODAY.DAT").c_str());
  Program p;
  bool ok = launch(p, doorArgs(o), folder) && waitFor(p, kMenuEnd, 0, 30);
  if (ok)
    s->start.push_back(now() - p.launchedAt);
  if (p.pid > 0)
    kill(p.pid, SIGTERM);
  reap(p, 10);
  cleanUp(p);
  return ok;
}

// --scores all as JSON, exec to the bulletin's end on its terminal.
bool bulletinRun(const Options& o, const std::string& folder, Samples* s) {
  Program p;
  bool ok =
      launch(p, {o.door, "--scores", "all", "--format", "json"}, folder) &&
      waitFor(p, kBulletinEnd, 0, 60);
  if (ok)
    s->bulletin.push_back(now() - p.launchedAt);
  reap(p, 10);
  cleanUp(p);
  return ok;
}

// A bulletin of one level, every caller, written to a file: its time and
// peak memory.
void oneLevelBulletin(const Options& o, const std::string& folder, size_t size,
                      Samples* s) {
  Program p;
  bool ok = launch(
      p, {o.door, "--scores", "1", "--format", "json", "-o", "BULLETIN.JSON"},
      folder);
  double at = p.launchedAt;
  ok = ok && reap(p, 120) && WIFEXITED(p.status) && WEXITSTATUS(p.status) == 0;
  double seconds = now() - at;
  std::error_code ignored;
  auto bytes = std::filesystem::file_size(folder + "/BULLETIN.JSON", ignored);
  if (ok) {
    note(
        "  --scores 1 -o, %zu callers: %.1f ms (reaped within 10 ms), "
        "%.1f MB peak, %.1f MB of JSON",
        size, seconds * 1000, rssMb(p), static_cast<double>(bytes) / 1e6);
    s->oneLevel.push_back(seconds);
    s->oneLevelRss.push_back(rssMb(p));
  } else {
    note("  --scores 1 -o, %zu callers: failed", size);
  }
  cleanUp(p);
  unlink((folder + "/BULLETIN.JSON").c_str());
}

std::string sizeName(size_t size) {
  return size >= 1000000 ? std::to_string(size / 1000000) + "M"
                         : std::to_string(size / 1000) + "k";
}

Options parseOptions(int argc, char** argv) {
  Options o;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string name = argv[i];
    std::string value = argv[i + 1];
    if (name == "--binary")
      o.door = std::filesystem::absolute(value);
    if (name == "--floor")
      o.floor = std::filesystem::absolute(value);
    if (name == "--rounds")
      o.rounds = std::max(1, std::atoi(value.c_str()));
    if (name == "--sizes") {
      o.sizes.clear();
      for (size_t at = 0; at < value.size();) {
        size_t comma = value.find(',', at);
        o.sizes.push_back(std::strtoull(value.c_str() + at, nullptr, 10));
        at = comma == std::string::npos ? value.size() : comma + 1;
      }
    }
  }
  return o;
}

}  // namespace

int main(int argc, char** argv) {
  Options o = parseOptions(argc, argv);
  signal(SIGPIPE, SIG_IGN);
  double made = now();
  std::vector<std::string> folders;
  for (size_t size : o.sizes) {
    std::string folder = makeFolder();
    if (folder.empty() ||
        !writeScoreFile(folder + "/" + kScoreFilePath, size)) {
      note("cannot write a score file of %zu callers", size);
      return 2;
    }
    folders.push_back(folder);
  }
  std::string alone = makeFolder();
  writeScoreFile(alone + "/" + kScoreFilePath, 1);
  note("  score files written in %.1f s", now() - made);

  // A round that is not counted first: the binaries' pages and every
  // file's in memory, as on a board that has been running.
  std::vector<Samples> samples(o.sizes.size());
  Samples startUp;
  bool ok = true;
  for (int round = 0; round <= o.rounds; ++round) {
    std::vector<Samples> counted(o.sizes.size());
    Samples alonePart;
    Samples& startInto = round == 0 ? alonePart : startUp;
    ok = startRun(o, alone, &startInto) && ok;
    for (size_t i = 0; i < o.sizes.size(); ++i) {
      Samples& into = round == 0 ? counted[i] : samples[i];
      ok = floorRun(o, folders[i], &into) && ok;
      ok = visitRun(o, folders[i], &into) && ok;
      ok = bulletinRun(o, folders[i], &into) && ok;
    }
  }
  for (size_t i = 0; i < o.sizes.size(); ++i)
    oneLevelBulletin(o, folders[i], o.sizes[i], &samples[i]);
  // The end of a visit in the middle of the longest ranking.
  std::vector<double> hangUps, terminations;
  for (size_t i = 0; i < o.sizes.size(); ++i) {
    if (o.sizes[i] != o.sizes.back())
      continue;
    for (int round = 0; round < o.rounds; ++round) {
      hangUps.push_back(endDuringTheViewer(o, folders[i], true));
      terminations.push_back(endDuringTheViewer(o, folders[i], false));
    }
  }
  for (const std::string& folder : folders)
    removeFolder(folder);
  removeFolder(alone);
  if (!ok)
    note("  some runs failed; the figures are of those that did not");

  bool allMet = ok;
  auto figure = [&](const std::string& name, const std::string& measured,
                    const std::string& budget, bool met) {
    printFigure(name, measured, budget, met);
    allMet = allMet && met;
  };
  if (startUp.start.empty())
    return 1;
  double start = median(startUp.start);
  note("  start-up figure (the caller alone in the file): %.3f ms",
       start * 1e3);
  note("  %-12s %10s %10s %10s %10s %10s %10s %10s %10s", "callers", "floor",
       "start", "viewer", "page 2", "all", "peak MB", "1 level", "its MB");
  for (size_t i = 0; i < o.sizes.size(); ++i) {
    const Samples& s = samples[i];
    std::string size = sizeName(o.sizes[i]);
    size_t rounds = s.floor.size();
    if (rounds == 0 || s.start.size() != rounds || s.viewer.size() != rounds ||
        s.bulletin.size() != rounds || startUp.start.size() != rounds ||
        s.rss.empty()) {
      figure("scale " + size, "no measurement", "", false);
      continue;
    }
    // Each figure against the floor measured just before it in its round,
    // the median of the rounds' ratios: the machine's ups and downs fall
    // on both alike.
    std::vector<double> startRatios, viewerRatios, bulletinRatios;
    for (size_t r = 0; r < rounds; ++r) {
      startRatios.push_back(s.start[r] / (2 * s.floor[r] + startUp.start[r]));
      viewerRatios.push_back(s.viewer[r] / s.floor[r]);
      bulletinRatios.push_back(s.bulletin[r] / s.floor[r]);
    }
    double floor = median(s.floor);
    double visit = median(s.start);
    double viewer = median(s.viewer);
    double bulletin = median(s.bulletin);
    double rss = *std::max_element(s.rss.begin(), s.rss.end());
    double second = s.secondPage.empty() ? 0 : median(s.secondPage);
    bool oneLevelRan = !s.oneLevel.empty();
    double oneLevel = oneLevelRan ? s.oneLevel.front() : 0;
    double oneLevelRss = oneLevelRan ? s.oneLevelRss.front() : 0;
    note(
        "  %-12s %7.2f ms %7.2f ms %7.2f ms %7.2f ms %7.2f ms %10.1f "
        "%7.1f ms %10.1f",
        size.c_str(), floor * 1e3, visit * 1e3, viewer * 1e3, second * 1e3,
        bulletin * 1e3, rss, oneLevel * 1e3, oneLevelRss);
    figure("visit start, " + size + " callers",
           format("%.2f ms (floor %.2f ms, of budget %.2f)", visit * 1e3,
                  floor * 1e3, median(startRatios)),
           "<= 2 x fl + start", median(startRatios) <= 1);
    figure("viewer first page, " + size,
           format("%.2f ms (floor %.2f ms, x%.2f)", viewer * 1e3, floor * 1e3,
                  median(viewerRatios)),
           "<= 3 x floor", median(viewerRatios) <= 3);
    figure("--scores all, " + size,
           format("%.2f ms (floor %.2f ms, x%.2f)", bulletin * 1e3, floor * 1e3,
                  median(bulletinRatios)),
           "<= 3 x floor", median(bulletinRatios) <= 3);
    if (o.sizes[i] == 1000000) {
      figure("peak memory, 1M callers",
             format("%.1f MB (a visit to page 2)", rss), "<= 24 MB", rss <= 24);
      figure("--scores 1 -o peak, 1M",
             oneLevelRan ? format("%.1f MB (%.0f ms, every caller as JSON)",
                                  oneLevelRss, oneLevel * 1e3)
                         : "no measurement",
             "<= 24 MB", oneLevelRan && oneLevelRss <= 24);
    }
  }
  for (auto [name, ends] :
       {std::pair{"hang-up in the ranking, ", &hangUps},
        std::pair{"SIGTERM in the ranking, ", &terminations}}) {
    bool all = !ends->empty() &&
               std::none_of(ends->begin(), ends->end(),
                            [](double seconds) { return seconds < 0; });
    double longest = all ? *std::max_element(ends->begin(), ends->end()) : 0;
    figure(name + sizeName(o.sizes.back()),
           all ? format("%.1f ms to the end (median %.1f ms)", longest * 1e3,
                        median(*ends) * 1e3)
               : "no measurement",
           "<= 50 ms", all && longest <= 0.05);
  }
  note(
      "  the floor: a program reading PELKORN.DAT once as cat does, exec to "
      "its end; the visit start's budget is 2 x the floor plus the start-up "
      "figure, each figure's ratio the median of its rounds'");
  return allMet ? 0 : 1;
}
