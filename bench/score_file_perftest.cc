// The high-score file at scale: a PELKORN.DAT of 10,000 callers in a
// temporary folder, read and written through the POSIX file layer. Google
// Benchmark times one lookup, one save, and the viewer's load and sort of
// one level; the medians of several repetitions are held against budgets.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <string>

#include "bench/bench_report.h"
#include "door/door.h"
#include "game/random_source.h"
#include "platform/clock.h"
#include "platform/posix_platform.h"
#include "scores/score_file.h"
#include "scores/score_ranking.h"
#include "scores/score_viewer.h"

namespace {

constexpr int kCallers = 10000;
constexpr int kRepetitions = 9;
constexpr int kLevel = 3;

std::string callerName(int n) {
  return "CALLER " + std::to_string(100000 + n).substr(1);
}

// kCallers records in file order; about two callers in three have a score
// on each level, of whole hundreds of dollars.
bool writeScoreFile(const std::string& path) {
  RandomSource random;
  std::ofstream out(path, std::ios::binary);
  for (int n = 1; n <= kCallers; ++n) {
    std::string record = newScoreRecord(callerName(n));
    for (int level = 1; level <= kLevelCount; ++level) {
      if (nextUniform(random) < 1.0 / 3)
        continue;
      storeBestScore(&record, level, 100.0 * nextInRange(random, 1, 20000));
    }
    out << record;
  }
  return static_cast<bool>(out);
}

// Collects the medians while the console report goes to standard error.
class MedianReporter : public benchmark::ConsoleReporter {
 public:
  MedianReporter() : ConsoleReporter(OO_Tabular) {}  // no colours in logs
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
        medians[run.run_name.function_name] = run.GetAdjustedRealTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> medians;  // microseconds
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);

  char pattern[] = "/tmp/pelkorn-bench-XXXXXX";
  if (mkdtemp(pattern) == nullptr || chdir(pattern) != 0) {
    note("cannot make a folder for the score file");
    return 2;
  }
  std::string folder = pattern;
  if (!writeScoreFile(kScoreFilePath)) {
    note("cannot write %s in %s", kScoreFilePath, folder.c_str());
    return 2;
  }

  PosixOptions options;
  options.keyboardFd = -1;
  options.consoleFd = -1;
  options.handleSignals = false;
  std::unique_ptr<PosixPlatform> platform = makePosixPlatform(options);
  RandomSource random;
  Door door(platform->seams());
  ScoreState scores;
  constexpr int kLevelPlayed = kLevel;
  door.config.linkMode = LinkMode::kLocalFallback;
  // The last record: the save scans the whole file to reach it, and the
  // lookup always does.
  door.config.callerName = callerName(kCallers);
  door.fileFaults = FileFaults::kEndTheVisit;
  // A visit's clock, with its deadlines far away: the scans watch it.
  door.clock.startTime = door.time.timeOfDay();
  door.clock.endTime = door.clock.startTime + 86400;
  door.clock.idleDeadline = door.clock.endTime;
  scores.bestScore = 123400;

  auto lookup = [&](benchmark::State& state) {
    for (auto _ : state) {
      lookupScoreRecord(door, scores, kLevel);
      benchmark::DoNotOptimize(scores.bestScore);
    }
  };
  auto save = [&](benchmark::State& state) {
    for (auto _ : state)
      saveBestScore(door, scores, kLevelPlayed);
  };
  // The viewer ranks a level as it shows it: one level, then another
  // whose ties the first one orders.
  auto rank = [&](benchmark::State& state, const ViewedLevels& viewed) {
    for (auto _ : state) {
      RankedTable table;
      withScoreFile(door, [&](RecordFile& file) {
        return rankLevel(file, viewed, &table);
      });
      orderTableUpTo(table, 15);
      benchmark::DoNotOptimize(table.callers.data());
    }
  };
  auto rankOne = [&](benchmark::State& state) { rank(state, {kLevel}); };
  auto rankAfterAnother = [&](benchmark::State& state) {
    rank(state, {kLevel, 1});
  };
  for (auto& [name, body] : std::initializer_list<
           std::pair<const char*, std::function<void(benchmark::State&)>>>{
           {"lookup", lookup},
           {"save", save},
           {"viewer_rank", rankOne},
           {"viewer_rank_after_another", rankAfterAnother}}) {
    benchmark::RegisterBenchmark(name, body)
        ->Unit(benchmark::kMicrosecond)
        ->Repetitions(kRepetitions)
        ->ReportAggregatesOnly(true)
        ->MinTime(0.2);
  }

  MedianReporter reporter;
  reporter.SetOutputStream(&std::cerr);
  reporter.SetErrorStream(&std::cerr);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);

  struct Budget {
    const char* benchmark;
    const char* figure;
    double limitMs;
  };
  const Budget budgets[] = {
      {"lookup", "score lookup, 10,000 callers", 2},
      {"save", "score save, 10,000 callers", 2},
      {"viewer_rank", "viewer ranks a level, 10,000", 5},
      {"viewer_rank_after_another", "viewer level change, 10,000", 5},
  };
  bool allMet = true;
  for (const Budget& b : budgets) {
    auto found = reporter.medians.find(b.benchmark);
    if (found == reporter.medians.end())
      continue;  // filtered out
    double ms = found->second / 1000;
    bool met = ms <= b.limitMs;
    allMet = allMet && met;
    printFigure(b.figure, format("%.3f ms (median of %d)", ms, kRepetitions),
                format("<= %g ms", b.limitMs), met);
  }
  return allMet ? 0 : 1;
}
