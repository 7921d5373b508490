// Whole-process figures of the real door binary on a device line and a
// console, both pseudo-terminals: the CPU it uses while a caller's terminal
// floods it with keys the game ignores, and, under strace, the system
// writes per text on each channel. (Start-up, memory, key answers, system
// calls and idle cost are measured beside the floor, in floor_perftest.)
// CPU time is the kernel's own accounting (/proc/<pid>/schedstat).
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "bench/bench_report.h"
#include "bench/pty_driver.h"

namespace {

// The door on its device line, the console on its terminal: `argv` (the
// door, or strace running it) started in a fresh folder at the title menu.
bool startAtMenu(Program& p, const std::vector<std::string>& argv,
                 std::string* folder) {
  *folder = makeFolder();
  return !folder->empty() &&
         launch(p, argv, *folder, {"PELKORN_CONSOLE=cp437"}, true) &&
         waitFor(p, kMenuEnd, 0, 30).has_value();
}

struct MoveRun {
  bool ok = false;
  size_t lineBefore = 0, lineAfter = 0;  // the moves' bytes on the line
  size_t consoleBefore = 0, consoleAfter = 0;
};

// From the title menu: a game with `moves` rig moves, "6" and "4" in turn,
// each waited for, then the end of the visit.
MoveRun rigMoves(Program& p, int moves) {
  MoveRun run;
  if (!startGame(p)) {
    note("  moves: the game did not start");
    return run;
  }
  run.lineBefore = p.line.size();
  run.consoleBefore = p.out.size();
  int wrong = 0;
  for (int i = 0; i < moves; ++i) {
    const std::string& expected = i % 2 == 0 ? kStepRight : kStepLeft;
    size_t from = p.line.size();
    if (!send(p, i % 2 == 0 ? "6" : "4") || !waitFor(p, expected, from, 5)) {
      note("  moves: no answer to move %d", i + 1);
      return run;
    }
    if (p.line.compare(from, std::string::npos, expected) != 0)
      ++wrong;
  }
  drain(p, 100);  // the console's copy of the last step
  run.lineAfter = p.line.size();
  run.consoleAfter = p.out.size();
  if (wrong > 0)
    note("  moves: %d answers differ from the step", wrong);
  if (!quitGame(p)) {
    note("  moves: the visit did not end cleanly");
    return run;
  }
  run.ok = wrong == 0;
  return run;
}

struct FloodRun {
  double cpuPerMb = 0;      // the door's CPU seconds per megabyte
  double mbPerSecond = 0;   // the rate it took them at
  size_t consoleBytes = 0;  // what the console got meanwhile
  bool ok = false;
};

// A caller's terminal that floods the line with bytes the game ignores:
// `megabytes` of "z" at the rig in play, as fast as the door takes them,
// with the door's CPU over the flood.
FloodRun keyFlood(Program& p, double megabytes) {
  FloodRun run;
  if (!startGame(p)) {
    note("  key flood: the game did not start");
    return run;
  }
  int flags = fcntl(p.lineMaster, F_GETFL);
  fcntl(p.lineMaster, F_SETFL, flags | O_NONBLOCK);
  std::string junk(4096, 'z');
  size_t total = static_cast<size_t>(megabytes * 1024 * 1024);
  size_t sent = 0;
  size_t consoleBefore = p.out.size();
  double cpuBefore = cpuSeconds(p.pid);
  double start = now();
  while (sent < total) {
    ssize_t n =
        write(p.lineMaster, junk.data(), std::min(junk.size(), total - sent));
    if (n > 0) {
      sent += static_cast<size_t>(n);
      continue;
    }
    if (now() - start > 120) {
      note("  key flood: the door stopped taking bytes");
      return run;
    }
    std::vector<pollfd> fds = {{p.lineMaster, POLLOUT, 0},
                               {p.master, POLLIN, 0}};
    poll(fds.data(), fds.size(), 100);
    if (fds[1].revents & POLLIN)
      readSome(p.master, p.out);
  }
  // The last bytes are taken once the door answers a key that draws.
  fcntl(p.lineMaster, F_SETFL, flags);
  size_t from = p.line.size();
  if (!send(p, "6") || !waitFor(p, kPark, from, 30)) {
    note("  key flood: no answer after the flood");
    return run;
  }
  double elapsed = now() - start;
  double cpu = cpuSeconds(p.pid) - cpuBefore;
  run.cpuPerMb = cpu / megabytes;
  run.mbPerSecond = megabytes / elapsed;
  run.consoleBytes = p.out.size() - consoleBefore;
  run.ok = true;
  return run;
}

// ---- System writes per text, from strace -------------------------------

struct TracedWrite {
  int fd = -1;
  std::string bytes;  // what the call wrote (its result, not its request)
};

// The bytes of a string argument printed with -xx ("\x1b\x5b..."), from
// the opening quote at `at`.
std::string unescape(const std::string& text, size_t at, size_t* end) {
  std::string bytes;
  size_t i = at + 1;
  while (i + 3 < text.size() && text[i] == '\\' && text[i + 1] == 'x') {
    bytes.push_back(static_cast<char>(
        std::strtol(text.substr(i + 2, 2).c_str(), nullptr, 16)));
    i += 4;
  }
  *end = i;
  return bytes;
}

// The writes of a trace, and the descriptor the line was opened on.
std::vector<TracedWrite> readTrace(const std::string& path,
                                   const std::string& lineName, int* lineFd,
                                   int* consoleFd) {
  std::vector<TracedWrite> writes;
  std::ifstream in(path);
  std::string text;
  while (std::getline(in, text)) {
    size_t call = text.find_first_not_of("0123456789 ");
    if (call == std::string::npos)
      continue;
    size_t quote = text.find('"', call);
    size_t result = text.rfind(") = ");
    if (quote == std::string::npos || result == std::string::npos)
      continue;
    long value = std::strtol(text.c_str() + result + 4, nullptr, 10);
    size_t end = 0;
    std::string bytes = unescape(text, quote, &end);
    if (text.compare(call, 7, "openat(") == 0) {
      if (bytes == lineName && value >= 0)
        *lineFd = static_cast<int>(value);
      // The console is written through a description of its own.
      if (bytes == "/proc/self/fd/1" && value >= 0)
        *consoleFd = static_cast<int>(value);
    } else if (text.compare(call, 6, "write(") == 0 && value >= 0) {
      TracedWrite w;
      w.fd = std::atoi(text.c_str() + call + 6);
      w.bytes = bytes.substr(0, static_cast<size_t>(value));
      writes.push_back(w);
    }
  }
  return writes;
}

// Write calls on one descriptor whose first byte lies in [from, to) of
// everything written there.
int writesWithin(const std::vector<TracedWrite>& writes, int fd, size_t from,
                 size_t to) {
  int count = 0;
  size_t offset = 0;
  for (const TracedWrite& w : writes) {
    if (w.fd != fd)
      continue;
    if (offset >= from && offset < to)
      ++count;
    offset += w.bytes.size();
  }
  return count;
}

int occurrences(std::string_view text, std::string_view what) {
  int count = 0;
  for (size_t at = text.find(what); at != std::string_view::npos;
       at = text.find(what, at + what.size())) {
    ++count;
  }
  return count;
}

// A visit with `moves` rig moves under strace; the write calls that carried
// the moves' texts on the line and on the console.
void tracedWrites(const std::string& binary, const std::string& strace,
                  int moves, bool* allMet) {
  Program p;
  std::string folder;
  std::string trace = "trace.txt";  // in the door's folder
  bool ok = startAtMenu(
      p,
      {strace, "-f", "-qq", "-e", "trace=openat,write", "-e", "signal=none",
       "-xx", "-s", "1000000", "-o", trace, binary, "PELKORN.CFG"},
      &folder);
  MoveRun run;
  if (ok)
    run = rigMoves(p, moves);
  cleanUp(p);
  if (!run.ok) {
    note("  strace: the traced visit failed");
    removeFolder(folder);
    *allMet = false;
    return;
  }
  int lineFd = -1;
  int consoleFd = 1;
  std::vector<TracedWrite> writes =
      readTrace(folder + "/" + trace, p.lineName, &lineFd, &consoleFd);
  removeFolder(folder);
  int lineWrites = writesWithin(writes, lineFd, run.lineBefore, run.lineAfter);
  std::string_view lineBytes = std::string_view(p.line).substr(
      run.lineBefore, run.lineAfter - run.lineBefore);
  int lineTexts =
      occurrences(lineBytes, kStepRight) + occurrences(lineBytes, kStepLeft);
  // The console got the same steps.
  int consoleWrites =
      writesWithin(writes, consoleFd, run.consoleBefore, run.consoleAfter);
  std::string_view consoleBytes = std::string_view(p.out).substr(
      run.consoleBefore, run.consoleAfter - run.consoleBefore);
  int consoleTexts = occurrences(consoleBytes, kStepRight) +
                     occurrences(consoleBytes, kStepLeft);
  note("  strace: %zu write calls in the visit, line on fd %d, console on %d",
       writes.size(), lineFd, consoleFd);
  bool lineMet = lineFd >= 0 && lineTexts == moves && lineWrites == lineTexts;
  bool consoleMet = consoleTexts > 0 && consoleWrites == consoleTexts;
  *allMet = *allMet && lineMet && consoleMet;
  printFigure("writes per text, line (strace)",
              format("%.2f (%d writes, %d texts)",
                     lineTexts > 0 ? double(lineWrites) / lineTexts : 0.0,
                     lineWrites, lineTexts),
              "= 1 write", lineMet);
  printFigure(
      "writes per text, console (strace)",
      format("%.2f (%d writes, %d texts)",
             consoleTexts > 0 ? double(consoleWrites) / consoleTexts : 0.0,
             consoleWrites, consoleTexts),
      "= 1 write", consoleMet);
}

struct Options {
  std::string binary = PELKORN_BINARY;
  int tracedMoves = 200;
  // The figures to measure: flood, writes.
  std::string figures = "flood,writes";
  double floodMb = 8;
  bool wants(std::string_view figure) const {
    return ("," + figures + ",").find("," + std::string(figure) + ",") !=
           std::string::npos;
  }
};

Options parseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string name = argv[i];
    std::string value = argv[i + 1];
    // Absolute: the door is started from its own working folder.
    if (name == "--binary")
      options.binary = std::filesystem::absolute(value);
    if (name == "--moves")
      options.tracedMoves = std::max(2, std::atoi(value.c_str()));
    if (name == "--figures")
      options.figures = value;
    if (name == "--flood-mb")
      options.floodMb = std::max(0.5, std::atof(value.c_str()));
  }
  return options;
}

}  // namespace

int main(int argc, char** argv) {
  Options options = parseOptions(argc, argv);
  signal(SIGPIPE, SIG_IGN);
  bool allMet = true;

  // 1. A flood of ignored key bytes.
  if (options.wants("flood")) {
    Program p;
    std::string folder;
    FloodRun run;
    if (startAtMenu(p, {options.binary, "PELKORN.CFG"}, &folder))
      run = keyFlood(p, options.floodMb);
    cleanUp(p);
    removeFolder(folder);
    // The budget: under a sixth of a core for a caller's terminal sending
    // a megabyte a second (a twelfth at the half a megabyte a second of a
    // flooding terminal), and nothing on the console for ignored keys.
    constexpr double kCpuPerMbBudget = 0.15;
    bool met = run.ok && run.cpuPerMb <= kCpuPerMbBudget;
    allMet = allMet && met;
    if (run.ok) {
      note("  key flood: %.1f MB at %.1f MB/s, %zu console bytes meanwhile",
           options.floodMb, run.mbPerSecond, run.consoleBytes);
    }
    printFigure("key flood, cpu per MB ignored",
                run.ok ? format("%.4f s", run.cpuPerMb) : "no measurement",
                format("<= %g s", kCpuPerMbBudget), met);
  }

  // 2. System writes per text, when strace is there.
  std::string strace = findStrace();
  if (!options.wants("writes")) {
  } else if (strace.empty()) {
    note("  strace is not installed: the writes are counted in-process only");
  } else {
    tracedWrites(options.binary, strace, options.tracedMoves, &allMet);
  }
  return allMet ? 0 : 1;
}
