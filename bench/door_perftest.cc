// Whole-process figures of the real door binary on a device line (or a
// telnet socket) and a console: the CPU it uses while a caller floods it
// with bytes the game ignores, of every kind and at full speed or a
// caller's rate, beside the floor program draining as much; how soon a
// signal, a hang-up and the time limit end a visit in a flood; and, under
// strace, the system writes per text on each channel. (Start-up, memory, key
// answers, system calls and idle cost are measured beside the floor, in
// floor_perftest.) CPU time is the kernel's own accounting
// (/proc/<pid>/schedstat).
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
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

// ---- Floods of bytes the game ignores
// ----------------------------------------

// A caller's flood: `prefix` once, then `pattern` again and again, as fast
// as the line takes it or at `rate` bytes a second in writes of
// `writeSize`.
struct FloodKind {
  const char* name;
  std::string prefix;
  std::string pattern;
  LineKind line = LineKind::kPty;
  double rate = 0;  // bytes a second; 0: as fast as the line takes them
  size_t writeSize = 65536;
  double megabytes = 8;
};

const std::string kNul(1, '\0');
// Keys and sequences the game ignores, one after another.
const std::string kMix =
    std::string("x") + kNul + "\x1b\x1b[\xff\x1b[1;2;3;4;5;6D\x1b";
// Telnet negotiation: a refused option, echo and binary switched off and
// on, a no-op and a window size.
const std::string kTelnetCommands =
    "\xff\xfb\x05\xff\xfd\x01\xff\xfe\x01\xff\xfd" + kNul + "\xff\xfe" + kNul +
    "\xff\xf1\xff\xfa\x1f" + kNul + "P" + kNul + "P\xff\xf0";

const std::vector<FloodKind>& floodKinds() {
  static const std::vector<FloodKind> kinds = {
      {"z", "", "z"},
      {"NUL", "", kNul},
      {"0xFF", "", "\xff"},
      {"ESC", "", "\x1b"},
      {"ESC [", "", "\x1b["},
      {"ESC [ 2222...", "\x1b[", "2"},
      {"mix", "", kMix},
      {"telnet commands", "", kTelnetCommands, LineKind::kTelnet},
      {"NUL, 0.5 MB/s", "", kNul, LineKind::kPty, 0.5e6, 64, 2},
      {"mix, 1 MB/s", "", kMix, LineKind::kPty, 1e6, 128, 2},
      {"telnet, 0.5 MB/s", "", kTelnetCommands, LineKind::kTelnet, 0.5e6, 64,
       2},
  };
  return kinds;
}

// Bytes written to a terminal or socket that its reader has not taken.
int unreadBytes(int fd) {
  int count = 0;
  return fd >= 0 && ioctl(fd, FIONREAD, &count) == 0 ? count : 0;
}

// Reads what the program wrote to its terminal and its line, without
// waiting, so neither fills up.
void readOutputs(Program& p) {
  for (auto [fd, log] :
       {std::pair{p.master, &p.out}, std::pair{p.lineMaster, &p.line}}) {
    pollfd f{fd, POLLIN, 0};
    while (fd >= 0 && poll(&f, 1, 0) > 0 && (f.revents & POLLIN) &&
           readSome(fd, *log)) {
    }
  }
}

// True once the program has ended (and is reaped here).
bool ended(Program& p) {
  if (p.reaped)
    return true;
  if (wait4(p.pid, &p.status, WNOHANG, &p.usage) == p.pid) {
    p.reaped = true;
    return true;
  }
  return false;
}

struct FloodSent {
  size_t bytes = 0;
  double endedAt = -1;  // when the program was seen to end, if it did
  double sawAt = -1;    // when the line first showed the text watched for
};

// Floods `fd` with the kind's bytes: `total` of them, or for `seconds`, or
// until the program ends or its line shows `watch` (when not empty). Reads
// the program's output meanwhile.
FloodSent flood(Program& p, int fd, const FloodKind& kind, size_t total,
                double seconds, std::string_view watch = {}) {
  FloodSent sent;
  size_t watchFrom = p.line.size();
  auto seen = [&] {
    if (watch.empty() || sent.sawAt >= 0)
      return false;
    if (p.line.find(watch, watchFrom) == std::string::npos)
      return false;
    sent.sawAt = now();
    return true;
  };
  std::string block = kind.pattern;
  while (block.size() < 65536)
    block += kind.pattern;
  int flags = fcntl(fd, F_GETFL);
  fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  std::string_view left = kind.prefix;
  bool inPrefix = !left.empty();
  size_t at = 0;
  double start = now();
  while (sent.bytes < total && now() - start < seconds) {
    if (ended(p)) {
      sent.endedAt = now();
      break;
    }
    if (seen())
      break;
    if (left.empty()) {
      inPrefix = false;
      left = std::string_view(block).substr(at);
    }
    if (kind.rate > 0) {
      // The next write goes at the time the rate gives it.
      double due = start + static_cast<double>(sent.bytes) / kind.rate;
      double wait = due - now();
      if (wait > 0) {
        timespec ts{0, static_cast<long>(wait * 1e9)};
        nanosleep(&ts, nullptr);
      }
    }
    ssize_t n = write(fd, left.data(), std::min(left.size(), kind.writeSize));
    if (n > 0) {
      sent.bytes += static_cast<size_t>(n);
      left.remove_prefix(static_cast<size_t>(n));
      if (!inPrefix)
        at = (at + static_cast<size_t>(n)) % block.size();
      continue;
    }
    if (n < 0 && errno != EAGAIN && errno != EINTR) {
      // The line went: the program is ending.
      while (!ended(p) && now() - start < seconds + 5)
        pump(p, 1);
      sent.endedAt = p.reaped ? now() : -1;
      break;
    }
    std::vector<pollfd> fds = {{fd, POLLOUT, 0}, {p.master, POLLIN, 0}};
    if (p.lineMaster >= 0 && p.lineMaster != fd)
      fds.push_back({p.lineMaster, POLLIN, 0});
    poll(fds.data(), fds.size(), 10);
    readOutputs(p);
  }
  if (fd >= 0)
    fcntl(fd, F_SETFL, flags);
  readOutputs(p);
  return sent;
}

struct FloodRun {
  double cpuPerMb = 0;      // the program's CPU seconds per megabyte
  double mbPerSecond = 0;   // the rate it took them at
  size_t consoleBytes = 0;  // what the console got meanwhile
  bool ok = false;
};

// The door at the rig in play while the caller floods the line with the
// kind's bytes; its CPU over the flood, up to its answer to a key after.
FloodRun doorFlood(const std::string& binary, const FloodKind& kind) {
  FloodRun run;
  Program p;
  std::string folder = makeFolder();
  if (folder.empty() ||
      !launch(p, {binary, "PELKORN.CFG"}, folder, {"PELKORN_CONSOLE=cp437"},
              true, kind.line) ||
      !waitFor(p, kMenuEnd, 0, 30).has_value() || !startGame(p)) {
    note("  %s flood: the game did not start", kind.name);
    cleanUp(p);
    removeFolder(folder);
    return run;
  }
  size_t total = static_cast<size_t>(kind.megabytes * 1024 * 1024);
  size_t consoleBefore = p.out.size();
  double cpuBefore = cpuSeconds(p.pid);
  double start = now();
  FloodSent sent = flood(p, p.lineMaster, kind, total, 120);
  // Once the door has read it all, nothing of it reached the console.
  for (double giveUp = now() + 30;
       unreadBytes(p.lineSlave) > 0 && now() < giveUp;) {
    pump(p, 5);
  }
  drain(p, 100);
  size_t consoleBytes = p.out.size() - consoleBefore;
  // The last bytes are taken once the door answers a key that draws. The
  // flood may have stopped inside a telnet command or an escape
  // sequence: what ends any of them goes first.
  size_t from = p.line.size();
  if (sent.bytes < total || !send(p, "\xff\xf0\xff\xf0~6") ||
      !waitFor(p, kPark, from, 30)) {
    note("  %s flood: %zu of %zu bytes taken, no answer after", kind.name,
         sent.bytes, total);
  } else {
    double cpu = cpuSeconds(p.pid) - cpuBefore;
    double megabytes = static_cast<double>(sent.bytes) / (1024 * 1024);
    run.cpuPerMb = cpu / megabytes;
    run.mbPerSecond = megabytes / (now() - start);
    run.consoleBytes = consoleBytes;
    run.ok = true;
  }
  cleanUp(p);
  removeFolder(folder);
  return run;
}

// The floor on its terminal, reading a flood in blocks and keeping
// nothing: its CPU per megabyte.
FloodRun floorFlood(const std::string& floor, const FloodKind& kind) {
  FloodRun run;
  Program p;
  std::string folder = makeFolder();
  if (folder.empty() || !launch(p, {floor, "--drain"}, folder)) {
    cleanUp(p);
    removeFolder(folder);
    return run;
  }
  drain(p, 100);
  size_t total = static_cast<size_t>(kind.megabytes * 1024 * 1024);
  double cpuBefore = cpuSeconds(p.pid);
  double start = now();
  FloodSent sent = flood(p, p.master, kind, total, 120);
  drain(p, 300);  // it takes the rest
  double megabytes = static_cast<double>(sent.bytes) / (1024 * 1024);
  run.cpuPerMb = (cpuSeconds(p.pid) - cpuBefore) / megabytes;
  run.mbPerSecond = megabytes / (now() - start);
  run.ok = sent.bytes == total;
  cleanUp(p);
  removeFolder(folder);
  return run;
}

// ---- The end of a visit in a flood ----------------------------------------

enum class EndBy { kSigterm, kSighup, kHangUp };

struct EndRun {
  double seconds = -1;  // from the event to the program's end
  bool ok = false;
};

// The door at the rig in play, on its device line and console, in a folder
// of its own: false when the game did not start.
bool startAtTheRig(Program& p, const std::string& binary, std::string* folder,
                   int minutes = 60) {
  *folder = makeFolder();
  if (folder->empty())
    return false;
  std::vector<std::string> drop = doorSys("BENCH CALLER");
  drop[17] = std::to_string(minutes * 60);  // item 18: seconds left
  drop[18] = std::to_string(minutes);       // item 19: minutes left
  return writeLines(*folder + "/DOOR.SYS", drop) &&
         launch(p, {binary, "PELKORN.CFG"}, *folder, {"PELKORN_CONSOLE=cp437"},
                true) &&
         waitFor(p, kMenuEnd, 0, 30).has_value() && startGame(p);
}

// A second of a NUL flood, then the event while the flood goes on: the
// time from the event to the door's end.
EndRun endInAFlood(const std::string& binary, EndBy by) {
  EndRun run;
  Program p;
  std::string folder;
  if (!startAtTheRig(p, binary, &folder)) {
    cleanUp(p);
    removeFolder(folder);
    return run;
  }
  const FloodKind kind = {"NUL", "", kNul};
  flood(p, p.lineMaster, kind, SIZE_MAX, 1.0);
  double eventAt = now();
  if (by == EndBy::kSigterm)
    kill(p.pid, SIGTERM);
  if (by == EndBy::kSighup)
    kill(p.pid, SIGHUP);
  if (by == EndBy::kHangUp) {
    // The caller's side closes: the line hangs up.
    close(p.lineMaster);
    close(p.lineSlave);
    p.lineMaster = p.lineSlave = -1;
    while (!ended(p) && now() - eventAt < 5)
      pump(p, 1);
    run.seconds = now() - eventAt;
    run.ok = p.reaped;
  } else {
    FloodSent sent = flood(p, p.lineMaster, kind, SIZE_MAX, 5);
    run.seconds = sent.endedAt - eventAt;
    run.ok = sent.endedAt > 0;
  }
  cleanUp(p);
  removeFolder(folder);
  return run;
}

struct LimitRun {
  double flooded = -1;  // seconds from the limit to its text, in a flood
  double idle = -1;     // the same for a twin door no key reaches
  bool ok = false;
};

// Two callers with three minutes, whom the door lets go after one: the
// time limit's text on the line, measured from the limit, for one door in
// a NUL flood and for its twin waiting for a key (the floor: what the
// clock itself allows).
LimitRun timeLimitInAFlood(const std::string& binary) {
  LimitRun run;
  Program flooded, idle;
  std::string folders[2];
  bool ok = startAtTheRig(flooded, binary, &folders[0], 3) &&
            startAtTheRig(idle, binary, &folders[1], 3);
  // The limit falls 60 s after each door's clock starts, a moment after
  // its launch: the flood runs over it.
  double floodedLimit = flooded.launchedAt + 60;
  double idleLimit = idle.launchedAt + 60;
  std::vector<Program*> both = {&flooded, &idle};
  while (ok && now() < floodedLimit - 3)
    pump(both, static_cast<int>((floodedLimit - 3 - now()) * 1000) + 1);
  std::atomic<bool> stop{false};
  int line = flooded.lineMaster;
  std::thread writer([&stop, line] {
    std::string block(65536, '\0');
    while (!stop) {
      pollfd p{line, POLLOUT, 0};
      if (poll(&p, 1, 10) > 0 && write(line, block.data(), block.size()) < 0 &&
          errno != EAGAIN && errno != EINTR) {
        return;
      }
    }
  });
  if (ok) {
    int flags = fcntl(line, F_GETFL);
    fcntl(line, F_SETFL, flags | O_NONBLOCK);
  }
  constexpr std::string_view kLimitText = "TIME LIMIT EXCEEDED";
  double giveUp = std::max(floodedLimit, idleLimit) + 10;
  while (ok && (run.flooded < 0 || run.idle < 0) && now() < giveUp) {
    pump(both, 1);
    if (run.flooded < 0 && flooded.line.find(kLimitText) != std::string::npos)
      run.flooded = now() - floodedLimit;
    if (run.idle < 0 && idle.line.find(kLimitText) != std::string::npos)
      run.idle = now() - idleLimit;
  }
  stop = true;
  writer.join();
  run.ok = ok && run.flooded >= 0 && run.idle >= 0;
  cleanUp(flooded);
  cleanUp(idle);
  for (const std::string& folder : folders)
    removeFolder(folder);
  return run;
}

// The floor's end at SIGTERM in a flood: the least a process takes.
EndRun floorEndInAFlood(const std::string& floor) {
  EndRun run;
  Program p;
  std::string folder = makeFolder();
  if (!folder.empty() && launch(p, {floor, "--drain"}, folder)) {
    const FloodKind kind = {"NUL", "", kNul};
    flood(p, p.master, kind, SIZE_MAX, 1.0);
    double eventAt = now();
    kill(p.pid, SIGTERM);
    FloodSent sent = flood(p, p.master, kind, SIZE_MAX, 5);
    run.seconds = sent.endedAt - eventAt;
    run.ok = sent.endedAt > 0;
  }
  cleanUp(p);
  removeFolder(folder);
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
  std::string floor = PELKORN_FLOOR;
  int tracedMoves = 200;
  // The figures to measure: flood, end, limit (a minute), writes.
  std::string figures = "flood,end,limit,writes";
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
    if (name == "--floor")
      options.floor = std::filesystem::absolute(value);
  }
  return options;
}

}  // namespace

int main(int argc, char** argv) {
  Options options = parseOptions(argc, argv);
  signal(SIGPIPE, SIG_IGN);
  bool allMet = true;

  // 1. Floods of bytes the game ignores, of every kind, at full speed and
  // at a caller's rate, beside the floor draining the same amount.
  if (options.wants("flood")) {
    // The budget: under a sixth of a core for a caller's terminal sending
    // a megabyte a second, whatever the bytes and however they are cut,
    // and nothing on the console for ignored keys.
    constexpr double kCpuPerMbBudget = 0.15;
    FloodRun floorFast = floorFlood(options.floor, {"NUL", "", kNul});
    FloodRun floorPaced = floorFlood(
        options.floor, {"NUL", "", kNul, LineKind::kPty, 0.5e6, 64, 2});
    note(
        "  floor: %.4f s per MB at full speed (%.1f MB/s), %.4f s per MB at "
        "0.5 MB/s in 64-byte writes",
        floorFast.cpuPerMb, floorFast.mbPerSecond, floorPaced.cpuPerMb);
    for (const FloodKind& kind : floodKinds()) {
      FloodRun run = doorFlood(options.binary, kind);
      const FloodRun& floor = kind.rate > 0 ? floorPaced : floorFast;
      bool met =
          run.ok && run.cpuPerMb <= kCpuPerMbBudget && run.consoleBytes == 0;
      allMet = allMet && met;
      if (run.ok) {
        note("  %s flood: %.1f MB at %.2f MB/s, %zu console bytes meanwhile",
             kind.name, kind.megabytes, run.mbPerSecond, run.consoleBytes);
      }
      printFigure(
          format("flood %s, cpu per MB", kind.name),
          run.ok ? format("%.4f s (floor %.4f s)", run.cpuPerMb, floor.cpuPerMb)
                 : "no measurement",
          format("<= %g s", kCpuPerMbBudget), met);
    }
  }

  // 2. A signal, a hang-up and the time limit end a visit in a flood at
  // once: seen within 50 ms, the ending's own work on top.
  constexpr double kEndBudgetMs = 50;
  auto endFigure = [&](const char* name, bool ok, double seconds,
                       double floorSeconds) {
    bool met = ok && seconds * 1000 <= kEndBudgetMs;
    allMet = allMet && met;
    printFigure(name,
                ok ? format("%.1f ms (floor %.1f ms)", seconds * 1000,
                            floorSeconds * 1000)
                   : "no measurement",
                format("<= %g ms", kEndBudgetMs), met);
  };
  if (options.wants("end")) {
    EndRun floor = floorEndInAFlood(options.floor);
    for (auto [name, by] :
         {std::pair{"end at SIGTERM in a flood", EndBy::kSigterm},
          std::pair{"end at SIGHUP in a flood", EndBy::kSighup},
          std::pair{"end at a hang-up in a flood", EndBy::kHangUp}}) {
      EndRun run = endInAFlood(options.binary, by);
      endFigure(name, run.ok && floor.ok, run.seconds, floor.seconds);
    }
  }
  if (options.wants("limit")) {
    LimitRun run = timeLimitInAFlood(options.binary);
    note(
        "  time limit: the twin with no key wakes from a wait of up to a "
        "minute, which the kernel may end a thousandth of it late");
    endFigure("time limit in a flood", run.ok, run.flooded, run.idle);
  }

  // 3. System writes per text, when strace is there.
  std::string strace = findStrace();
  if (!options.wants("writes")) {
  } else if (strace.empty()) {
    note("  strace is not installed: the writes are counted in-process only");
  } else {
    tracedWrites(options.binary, strace, options.tracedMoves, &allMet);
  }
  return allMet ? 0 : 1;
}
