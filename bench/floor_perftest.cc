// The door beside the floor: the real binary and a minimal program (bench/
// floor.c: raw terminal, one screen, every byte echoed) started the same
// way, through forkpty, as a BBS starts a native door on a pseudo-terminal,
// and measured side by side in one run. Figures: exec to the first screen
// complete, peak resident memory (to the title menu, and after a whole
// game), key to the first byte of the answer (interleaved with the floor),
// the system calls of a rig step (strace), the console's bytes per key, and
// the wake-ups and CPU of idle nodes. The key and system-call figures are
// measured again for a caller in UTF-8 (--charset utf8). Ratios to the floor
// are printed beside the figures that have budgets relative to it.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bench/bench_report.h"
#include "bench/pty_driver.h"
#include "codecs/cp437.h"

namespace {

struct Options {
  std::string door = PELKORN_BINARY;
  std::string floor = PELKORN_FLOOR;
  int startRuns = 40;
  int moves = 3000;
  int tracedMoves = 100;
  double idleSeconds = 60;
  int idleNodes = 500;
  std::string figures = "start,keys,devicekeys,calls,console,idle";
  bool wants(std::string_view figure) const {
    return ("," + figures + ",").find("," + std::string(figure) + ",") !=
           std::string::npos;
  }
};

// The door in stdio mode: the caller on its terminal, as a BBS runs it;
// in `charset` when one is given.
std::vector<std::string> doorArgs(const Options& o,
                                  const std::string& drop = "",
                                  const std::string& charset = "") {
  std::vector<std::string> args = {o.door, "-l", "stdio"};
  if (!drop.empty()) {
    args.push_back("-d");
    args.push_back(drop);
  }
  if (!charset.empty()) {
    args.push_back("--charset");
    args.push_back(charset);
  }
  args.push_back("PELKORN.CFG");
  return args;
}

// The rig's step as a caller in `charset` gets it.
std::string stepText(bool right, const std::string& charset) {
  const std::string& step = right ? kStepRight : kStepLeft;
  return charset == "utf8" ? cp437ToUtf8(step) : step;
}

// ---- Start-up and memory ----------------------------------------------------

struct StartFigures {
  std::vector<double> door, floor;        // seconds, exec to first screen
  std::vector<double> doorRss, floorRss;  // MB, to the menu / the floor's end
  bool ok = false;
};

StartFigures startUp(const Options& o) {
  StartFigures f;
  std::string folder = makeFolder();
  // The floor shows the door's own first screen, so both send the same
  // bytes.
  Program first;
  if (folder.empty() || !launch(first, doorArgs(o), folder) ||
      !waitFor(first, kMenuEnd, 0)) {
    note("  start-up: the door did not show its title menu");
    cleanUp(first);
    removeFolder(folder);
    return f;
  }
  std::string screen =
      first.out.substr(0, first.out.find(kMenuEnd) + kMenuEnd.size());
  kill(first.pid, SIGTERM);
  reap(first, 5);
  cleanUp(first);
  std::string screenFile = folder + "/screen.bin";
  std::ofstream(screenFile, std::ios::binary) << screen;

  for (int r = 0; r < o.startRuns; ++r) {
    // The caller plays once a day: a fresh day's log for every run.
    unlink((folder + "/TODAY.DAT").c_str());
    Program door;
    double doorSeconds = -1;
    if (launch(door, doorArgs(o), folder) && waitFor(door, kMenuEnd, 0)) {
      doorSeconds = now() - door.launchedAt;
      kill(door.pid, SIGTERM);  // ends at once, the title menu reached
      if (reap(door, 5))
        f.doorRss.push_back(rssMb(door));
    }
    cleanUp(door);
    Program floor;
    if (launch(floor, {o.floor, screenFile}, folder)) {
      double giveUp = now() + 10;
      while (floor.out.size() < screen.size() && now() < giveUp)
        pump(floor, 100);
      // The runs are kept in pairs, the door's beside the floor's.
      if (floor.out.size() >= screen.size() && doorSeconds >= 0) {
        f.door.push_back(doorSeconds);
        f.floor.push_back(now() - floor.launchedAt);
      }
      close(floor.master);  // its terminal goes: it reads EIO and ends
      floor.master = -1;
      if (reap(floor, 5))
        f.floorRss.push_back(rssMb(floor));
    }
    cleanUp(floor);
  }
  removeFolder(folder);
  f.ok = !f.door.empty() && !f.floor.empty() && !f.doorRss.empty() &&
         !f.floorRss.empty();
  note("  start-up: %zu runs each, %zu screen bytes", f.door.size(),
       screen.size());
  return f;
}

// ---- Key to first byte, interleaved ---------------------------------------

struct KeyFigures {
  std::vector<double> door, floor;  // seconds, key to the first byte
  double gameRss = 0;               // MB, the door's peak after the game
  bool ok = false;
};

// The tail is the machine's: it is compared block by block (the door's
// p99 over a block against the floor's over the same block), and the
// median of the blocks' ratios is the figure.
constexpr int kKeyBlocks = 5;

double blockRatio(const KeyFigures& k, double q) {
  std::vector<double> ratios;
  size_t block = k.door.size() / kKeyBlocks;
  for (int b = 0; b < kKeyBlocks && block > 0; ++b) {
    std::vector<double> door(k.door.begin() + b * block,
                             k.door.begin() + (b + 1) * block);
    std::vector<double> floor(k.floor.begin() + b * block,
                              k.floor.begin() + (b + 1) * block);
    ratios.push_back(percentile(door, q) / percentile(floor, q));
  }
  return ratios.empty() ? 0 : median(ratios);
}

// Time from writing `key` to the first byte of the answer; then reads the
// rest of an answer of `length` bytes. Negative on a time-out.
double firstByte(Program& p, std::string_view key, size_t length) {
  std::string& log = callerLog(p);
  size_t from = log.size();
  double sent = now();
  if (!send(p, key))
    return -1;
  double first = -1;
  double giveUp = sent + 5;
  while (log.size() < from + length && now() < giveUp) {
    pollfd fd{callerFd(p), POLLIN, 0};
    if (fd.fd < 0)
      return -1;
    if (poll(&fd, 1, 1000) <= 0)
      continue;
    if (!readSome(fd.fd, log))
      return -1;
    if (first < 0 && log.size() > from)
      first = now() - sent;
  }
  return log.size() >= from + length ? first : -1;
}

KeyFigures keys(const Options& o, const std::string& charset) {
  KeyFigures f;
  std::string folder = makeFolder();
  Program door, floor;
  bool ok = launch(door, doorArgs(o, "", charset), folder) &&
            waitFor(door, kMenuEnd, 0) && startGame(door) &&
            launch(floor, {o.floor}, folder);
  drain(floor, 100);
  int wrong = 0;
  for (int i = 0; ok && i < o.moves; ++i) {
    bool right = i % 2 == 0;
    const std::string step = stepText(right, charset);
    size_t from = door.out.size();
    double d = firstByte(door, right ? "6" : "4", step.size());
    double fl = firstByte(floor, "x", 1);
    if (d < 0 || fl < 0) {
      note("  keys: no answer to move %d", i + 1);
      ok = false;
      break;
    }
    if (door.out.compare(from, std::string::npos, step) != 0)
      ++wrong;
    f.door.push_back(d);
    f.floor.push_back(fl);
  }
  if (wrong > 0)
    note("  keys: %d answers differ from the rig step", wrong);
  if (ok && quitGame(door))
    f.gameRss = rssMb(door);
  cleanUp(door);
  cleanUp(floor);
  removeFolder(folder);
  f.ok = ok && wrong == 0 && f.gameRss > 0;
  return f;
}

// Time from writing `key` to the caller's line until the answer is whole on
// both screens: `lineLength` bytes more on the line and `consoleLength` on
// the console. Negative on a time-out.
double answeredOnBoth(Program& p, std::string_view key, size_t lineLength,
                      size_t consoleLength) {
  size_t lineFrom = p.line.size(), consoleFrom = p.out.size();
  double sent = now();
  if (!send(p, key))
    return -1;
  double giveUp = sent + 5;
  while (p.line.size() < lineFrom + lineLength ||
         p.out.size() < consoleFrom + consoleLength) {
    if (now() > giveUp || !pump(p, 1000)) {
      if (now() > giveUp)
        return -1;
    }
  }
  return now() - sent;
}

// The same on a device line with the console on the door's terminal, as a
// BBS with a sysop's screen runs it, beside the floor in the same set-up
// (bench/floor.c --line): each key answered on the line and copied to the
// console, timed until both have the whole answer.
KeyFigures deviceKeys(const Options& o) {
  KeyFigures f;
  std::string folder = makeFolder();
  Program door, floor;
  bool ok = launch(door, {o.door, "PELKORN.CFG"}, folder,
                   {"PELKORN_CONSOLE=cp437"}, true) &&
            waitFor(door, kMenuEnd, 0) && startGame(door) &&
            launch(floor, {o.floor, "--line"}, folder, {}, true);
  drain(floor, 100);
  int wrong = 0;
  for (int i = 0; ok && i < o.moves; ++i) {
    bool right = i % 2 == 0;
    const std::string& step = right ? kStepRight : kStepLeft;
    size_t from = door.line.size();
    double d =
        answeredOnBoth(door, right ? "6" : "4", step.size(), step.size());
    double fl = answeredOnBoth(floor, "x", 1, 1);
    if (d < 0 || fl < 0) {
      note("  device keys: no answer to move %d", i + 1);
      ok = false;
      break;
    }
    if (door.line.compare(from, std::string::npos, step) != 0)
      ++wrong;
    f.door.push_back(d);
    f.floor.push_back(fl);
  }
  if (wrong > 0)
    note("  device keys: %d answers differ from the rig step", wrong);
  ok = ok && quitGame(door);
  cleanUp(door);
  cleanUp(floor);
  removeFolder(folder);
  f.ok = ok && wrong == 0;
  return f;
}

// ---- System calls of a rig step, from strace ------------------------------

struct CallFigures {
  double perStep = 0;
  std::string detail;
  bool ok = false;
};

// The system calls per rig step of a door under strace: from the wake-up
// of the first step to the wake-up after the last, over the steps.
CallFigures calls(const Options& o, const std::string& strace, bool withConsole,
                  const std::string& charset = "") {
  CallFigures f;
  std::string folder = makeFolder();
  std::string trace = folder + "/trace.txt";
  std::vector<std::string> args = {strace, "-qq", "-o",
                                   trace,  "-e",  "signal=none"};
  std::vector<std::string> door =
      withConsole ? std::vector<std::string>{o.door, "PELKORN.CFG"}
                  : doorArgs(o, "", charset);
  args.insert(args.end(), door.begin(), door.end());
  std::vector<std::string> env;
  if (withConsole)
    env.push_back("PELKORN_CONSOLE=cp437");
  Program p;
  bool ok = launch(p, args, folder, env, withConsole) &&
            waitFor(p, kMenuEnd, 0, 30) && startGame(p);
  for (int i = 0; ok && i < o.tracedMoves; ++i) {
    bool right = i % 2 == 0;
    size_t from = callerLog(p).size();
    ok = send(p, right ? "6" : "4") &&
         waitFor(p, stepText(right, charset), from).has_value();
    drain(p, 2);
  }
  ok = ok && quitGame(p);
  cleanUp(p);
  // The steps' calls: from the wait that woke for the first step's key to
  // the wait that woke for the key after the last one (the game's Q).
  std::ifstream in(trace);
  std::vector<std::string> lines;
  for (std::string text; std::getline(in, text);)
    lines.push_back(text);
  removeFolder(folder);
  size_t firstRead = lines.size(), quitRead = lines.size();
  for (size_t i = 0; i < lines.size(); ++i) {
    if (!lines[i].starts_with("read("))
      continue;
    bool step = lines[i].find(", \"6\", ") != std::string::npos ||
                lines[i].find(", \"4\", ") != std::string::npos;
    if (step && firstRead == lines.size())
      firstRead = i;
    if (firstRead < lines.size() &&
        lines[i].find(", \"Q\", ") != std::string::npos) {
      quitRead = i;
      break;
    }
  }
  if (!ok || firstRead == 0 || quitRead >= lines.size()) {
    note("  strace: the traced visit failed");
    return f;
  }
  // Each step starts with its wait: the line before the first step's read
  // and the line before Q's read are the waits that woke.
  size_t count = (quitRead - 1) - (firstRead - 1);
  f.perStep = static_cast<double>(count) / o.tracedMoves;
  int polls = 0, reads = 0, writes = 0, others = 0;
  for (size_t i = firstRead - 1; i < quitRead - 1; ++i) {
    const std::string& text = lines[i];
    if (text.starts_with("ppoll(") || text.starts_with("poll(")) {
      ++polls;
    } else if (text.starts_with("read(")) {
      ++reads;
    } else if (text.starts_with("write(")) {
      ++writes;
    } else {
      ++others;
    }
  }
  f.detail = format("%d waits/polls, %d reads, %d writes, %d others", polls,
                    reads, writes, others);
  f.ok = true;
  return f;
}

// ---- The console's bytes per key ------------------------------------------

struct ConsoleFigures {
  size_t stepLine = 0, stepConsole = 0;        // over the rig steps
  size_t ignoredLine = 0, ignoredConsole = 0;  // over the ignored keys
  int keys = 0;
  bool ok = false;
};

// The door on a device line with the console on its terminal: what the
// console gets for rig steps, and for keys the game ignores.
ConsoleFigures console(const Options& o) {
  ConsoleFigures f;
  std::string folder = makeFolder();
  Program p;
  f.keys = 200;
  bool ok = launch(p, {o.door, "PELKORN.CFG"}, folder,
                   {"PELKORN_CONSOLE=cp437"}, true) &&
            waitFor(p, kMenuEnd, 0) && startGame(p);
  size_t line0 = p.line.size(), console0 = p.out.size();
  for (int i = 0; ok && i < f.keys; ++i) {
    bool right = i % 2 == 0;
    size_t from = p.line.size();
    ok = send(p, right ? "6" : "4") &&
         waitFor(p, right ? kStepRight : kStepLeft, from).has_value();
  }
  drain(p, 100);
  f.stepLine = p.line.size() - line0;
  f.stepConsole = p.out.size() - console0;
  line0 = p.line.size();
  console0 = p.out.size();
  for (int i = 0; ok && i < f.keys; ++i)
    ok = send(p, "z");
  drain(p, 300);
  f.ignoredLine = p.line.size() - line0;
  f.ignoredConsole = p.out.size() - console0;
  ok = ok && quitGame(p);
  cleanUp(p);
  removeFolder(folder);
  f.ok = ok;
  return f;
}

// ---- Idle nodes -----------------------------------------------------------

// The process's context switches so far: each time it went to sleep and
// was woken, and each time it was made to give way.
long long contextSwitches(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  long long total = 0;
  for (std::string text; std::getline(status, text);) {
    if (text.starts_with("voluntary_ctxt_switches:") ||
        text.starts_with("nonvoluntary_ctxt_switches:")) {
      total += std::atoll(text.c_str() + text.find(':') + 1);
    }
  }
  return total;
}

struct IdleFigures {
  double wakeUpsPerMinute = 0;  // the first node's
  double share = 0;             // of one core, all nodes together
  int nodes = 0;
  double seconds = 0;
  bool ok = false;
};

IdleFigures idle(const Options& o) {
  IdleFigures f;
  std::string folder = makeFolder(o.idleNodes);
  std::vector<std::unique_ptr<Program>> owned;
  std::vector<Program*> all;
  bool ok = !folder.empty();
  // One caller after another, as callers come: each node is at its title
  // menu before the next starts (500 nodes logging on in the same
  // millisecond would only measure their wait for the day's log).
  int atMenu = 0;
  for (int n = 1; n <= o.idleNodes && ok; ++n) {
    owned.push_back(std::make_unique<Program>());
    Program& p = *owned.back();
    all.push_back(&p);
    ok = launch(p, doorArgs(o, "NODE" + std::to_string(n) + ".SYS"), folder);
    if (!ok)
      note("  idle: node %d could not start: %s", n, std::strerror(errno));
    double giveUp = now() + 10;
    while (ok && p.out.find(kMenuEnd) == std::string::npos) {
      if (now() > giveUp || p.master < 0)
        ok = false;
      pump(all, 100);
    }
    atMenu += ok ? 1 : 0;
  }
  if (!ok) {
    note("  idle: %d of %d nodes reached the title menu; the last wrote:\n%s",
         atMenu, o.idleNodes, all.empty() ? "" : all.back()->out.c_str());
  }
  if (ok) {
    // The first minute change after the menu's first screen is a duty
    // like any other; the measurement starts once the nodes are settled.
    pump(all, 200);
    long long switches0 = contextSwitches(all[0]->pid);
    double cpu0 = 0;
    for (Program* p : all)
      cpu0 += cpuSeconds(p->pid);
    double start = now();
    while (now() - start < o.idleSeconds)
      pump(all, static_cast<int>((o.idleSeconds - (now() - start)) * 1000) + 1);
    f.seconds = now() - start;
    long long switches = contextSwitches(all[0]->pid) - switches0;
    double cpu = -cpu0;
    for (Program* p : all)
      cpu += cpuSeconds(p->pid);
    f.wakeUpsPerMinute = static_cast<double>(switches) * 60 / f.seconds;
    f.share = cpu / f.seconds;
    f.nodes = static_cast<int>(all.size());
    note(
        "  idle: node 1 switched %lld times in %.1f s; %d nodes used %.3f ms "
        "of CPU",
        switches, f.seconds, f.nodes, cpu * 1000);
  } else {
    note("  idle: the nodes did not all reach the title menu");
  }
  for (Program* p : all) {
    if (p->pid > 0)
      kill(p->pid, SIGTERM);
  }
  for (Program* p : all) {
    reap(*p, 5);
    cleanUp(*p);
  }
  removeFolder(folder);
  f.ok = ok;
  return f;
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
    if (name == "--figures")
      o.figures = value;
    if (name == "--moves")
      o.moves = std::max(2, std::atoi(value.c_str()));
    if (name == "--runs")
      o.startRuns = std::max(1, std::atoi(value.c_str()));
    if (name == "--seconds")
      o.idleSeconds = std::max(1.0, std::atof(value.c_str()));
    if (name == "--nodes")
      o.idleNodes = std::max(1, std::atoi(value.c_str()));
  }
  return o;
}

// "1.23 ms (floor 1.01 ms, x1.22)"
std::string versusFloor(double ours, double floor, const char* unit,
                        double scale) {
  return format("%.3f %s (floor %.3f %s, x%.2f)", ours * scale, unit,
                floor * scale, unit, floor > 0 ? ours / floor : 0.0);
}

}  // namespace

int main(int argc, char** argv) {
  Options o = parseOptions(argc, argv);
  signal(SIGPIPE, SIG_IGN);
  bool allMet = true;
  auto figure = [&](const std::string& name, const std::string& measured,
                    const std::string& budget, bool met) {
    printFigure(name, measured, budget, met);
    allMet = allMet && met;
  };

  double gameRss = 0;
  // A caller in code page 437, then one in UTF-8: the same budgets.
  for (std::string charset : {"", "utf8"}) {
    if (!o.wants("keys"))
      break;
    std::string tail = charset.empty() ? "" : ", UTF-8";
    KeyFigures k = keys(o, charset);
    if (k.ok) {
      double dm = median(k.door), fm = median(k.floor);
      double dp = percentile(k.door, 0.99), fp = percentile(k.floor, 0.99);
      double p99Ratio = blockRatio(k, 0.99);
      note(
          "  keys%s: %zu rig steps and as many floor echoes, in turn; the "
          "p99 ratio is the median of %d blocks' (all at once: x%.2f)",
          tail.c_str(), k.door.size(), kKeyBlocks, dp / fp);
      figure("key to first byte, median" + tail,
             versusFloor(dm, fm, "ms", 1000), "<= 1.1 x floor", dm <= 1.1 * fm);
      figure("key to first byte, p99" + tail,
             format("%.3f ms (floor %.3f ms, x%.2f)", dp * 1000, fp * 1000,
                    p99Ratio),
             "<= 1.1 x floor", p99Ratio <= 1.1);
      gameRss = std::max(gameRss, k.gameRss);
    } else {
      figure("key to first byte, median" + tail, "no measurement",
             "<= 1.1 x floor", false);
    }
  }

  if (o.wants("devicekeys")) {
    KeyFigures k = deviceKeys(o);
    if (k.ok) {
      double dm = median(k.door), fm = median(k.floor);
      double fp = percentile(k.floor, 0.99);
      double dp = percentile(k.door, 0.99);
      double p99Ratio = blockRatio(k, 0.99);
      note(
          "  device keys: %zu rig steps on a device line with a console, and "
          "as many floor echoes to two descriptors, in turn",
          k.door.size());
      figure("key to both screens, median", versusFloor(dm, fm, "ms", 1000),
             "<= 1.1 x floor", dm <= 1.1 * fm);
      figure("key to both screens, p99",
             format("%.3f ms (floor %.3f ms, x%.2f)", dp * 1000, fp * 1000,
                    p99Ratio),
             "<= 1.1 x floor", p99Ratio <= 1.1);
    } else {
      figure("key to both screens, median", "no measurement", "<= 1.1 x floor",
             false);
    }
  }

  if (o.wants("start")) {
    StartFigures s = startUp(o);
    if (s.ok) {
      // Each run against the floor's run after it: the median of those
      // ratios, so the machine's ups and downs fall on both alike.
      double d = median(s.door), fl = median(s.floor);
      std::vector<double> ratios;
      for (size_t r = 0; r < std::min(s.door.size(), s.floor.size()); ++r)
        ratios.push_back(s.door[r] / s.floor[r]);
      double ratio = median(ratios);
      figure(
          "exec to first screen",
          format("%.3f ms (floor %.3f ms, x%.2f)", d * 1000, fl * 1000, ratio),
          "<= 1.1 x floor", ratio <= 1.1);
      double menuRss = median(s.doorRss), floorRss = median(s.floorRss);
      double peak = std::max(menuRss, gameRss);
      note(
          "  peak resident memory: %.2f MB to the title menu, %.2f MB after "
          "a game of %d rig steps; the floor %.2f MB",
          menuRss, gameRss, o.moves, floorRss);
      figure("peak resident memory",
             format("%.2f MB (floor %.2f MB, x%.2f)", peak, floorRss,
                    peak / floorRss),
             "<= 1.5 MB", peak <= 1.5 && gameRss > 0);
    } else {
      figure("exec to first screen", "no measurement", "<= 1.1 x floor", false);
    }
  }

  if (o.wants("calls")) {
    std::string strace = findStrace();
    if (strace.empty()) {
      figure("system calls per rig step", "strace is not installed", "3",
             false);
    } else {
      CallFigures stdio = calls(o, strace, false);
      CallFigures utf8 = calls(o, strace, false, "utf8");
      CallFigures device = calls(o, strace, true);
      figure("system calls per rig step",
             stdio.ok ? format("%.2f (%s)", stdio.perStep, stdio.detail.c_str())
                      : "no measurement",
             "= 3", stdio.ok && stdio.perStep <= 3.0);
      figure("system calls per rig step, UTF-8",
             utf8.ok ? format("%.2f (%s)", utf8.perStep, utf8.detail.c_str())
                     : "no measurement",
             "= 3", utf8.ok && utf8.perStep <= 3.0);
      figure("calls per step, with console",
             device.ok
                 ? format("%.2f (%s)", device.perStep, device.detail.c_str())
                 : "no measurement",
             "= 4", device.ok && device.perStep <= 4.0);
    }
  }

  if (o.wants("console")) {
    ConsoleFigures c = console(o);
    figure("console bytes per rig step",
           c.ok ? format("%.1f (line %.1f)",
                         static_cast<double>(c.stepConsole) / c.keys,
                         static_cast<double>(c.stepLine) / c.keys)
                : "no measurement",
           "= line's", c.ok && c.stepConsole == c.stepLine);
    figure("console bytes per ignored key",
           c.ok ? format("%.1f (line %.1f)",
                         static_cast<double>(c.ignoredConsole) / c.keys,
                         static_cast<double>(c.ignoredLine) / c.keys)
                : "no measurement",
           "= 0", c.ok && c.ignoredConsole == 0 && c.ignoredLine == 0);
  }

  if (o.wants("idle")) {
    IdleFigures i = idle(o);
    figure("idle wake-ups, one node",
           i.ok ? format("%.2f per minute (over %.0f s)", i.wakeUpsPerMinute,
                         i.seconds)
                : "no measurement",
           "<= 1 per minute",
           i.ok && i.wakeUpsPerMinute * i.seconds / 60 <=
                       std::ceil(o.idleSeconds / 60));
    figure(format("idle cpu, %d nodes", i.nodes),
           i.ok ? format("%.4f%% of a core", i.share * 100) : "no measurement",
           "< 0.1%", i.ok && i.share * 100 < 0.1);
  }
  return allMet ? 0 : 1;
}
