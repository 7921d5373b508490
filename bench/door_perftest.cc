// Whole-process figures of the real door binary on a device line and a
// console, both pseudo-terminals: the CPU it uses while a caller's terminal
// floods it with keys the game ignores, and, under strace, the system
// writes per text on each channel. (Start-up, memory, key answers, system
// calls and idle cost are measured beside the floor, in floor_perftest.)
// CPU time is the kernel's own accounting (/proc/<pid>/schedstat).
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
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

extern char** environ;

namespace {

constexpr char kPark[] = "\x1b[5;3H";
// The title menu's last text, the sysop line, ends this way.
constexpr char kMenuEnd[] = "Your Sysop is \x1b[34mSam Sysop\x1b[5;3H";
// The high-score viewer's prompt, after Q at the menu.
constexpr char kViewerPromptEnd[] = "to Quit:\x1b[5;3H";
// The minutes field of the status line, the last text of a new rig.
constexpr char kTimeField[] = "\x1b[24;76H";
// The console's minutes on the sysop's status bar, refreshed by every
// clock check.
constexpr char kConsoleClock[] = "\x1b[25;76H";

// The rig at the surface steps between board columns 12 and 13: the texts
// the caller receives for "6" (to 13) and "4" (back to 12).
const std::string kStepRight =
    "\x1b[4;37H\x1b[37;40;1m   \xD1\x1b[1A\x1b[2D   \xB3 \x1b[1B\x1b[3D\xCD"
    "\xCA\xCA\xD1 \x1b[5;3H";
const std::string kStepLeft =
    "\x1b[4;36H\x1b[37;40;1m \xD1\x1b[1A \xB3   \x1b[1B\x1b[5D\xCD\xCA\xCA"
    "\xD1   \x1b[5;3H";

double now() {
  return std::chrono::duration<double>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// ---- One door process on two pseudo-terminals ----------------------------

struct Node {
  std::string folder;    // its working folder
  std::string lineName;  // the line's slave, handed over as PELKORN_COM1
  pid_t pid = -1;
  int lineMaster = -1, lineSlave = -1;
  int consoleMaster = -1, consoleSlave = -1;
  std::string line;     // every byte the caller received
  std::string console;  // every byte the console received
  bool reaped = false;
  int status = 0;
  rusage usage{};
  double launchedAt = 0;  // just before fork
};

bool writeLines(const std::string& path,
                const std::vector<std::string>& lines) {
  std::ofstream out(path, std::ios::binary);
  for (const std::string& text : lines)
    out << text << "\r\n";
  return static_cast<bool>(out);
}

// The folder with PELKORN.CFG and DOOR.SYS, and the two pseudo-terminals.
bool prepare(Node& node, const std::string& callerName) {
  char pattern[] = "/tmp/pelkorn-bench-XXXXXX";
  if (mkdtemp(pattern) == nullptr)
    return false;
  node.folder = pattern;
  std::vector<std::string> config = {
      "DOOR.SYS", "PELKORN BBS", "Sam", "Sysop", "0", "0", "0", "0", "no"};
  std::vector<std::string> doorSys = {
      "COM1:",    "38400",  "8",   "1",        "38400",       "Y",
      "N",        "Y",      "Y",   callerName, "Springfield", "555-0100",
      "555-0199", "SECRET", "100", "7",        "01-01-2026",  "3600",
      "60",       "GR",     "24",  "Y",        "1,2,3",       "1"};
  if (!writeLines(node.folder + "/PELKORN.CFG", config) ||
      !writeLines(node.folder + "/DOOR.SYS", doorSys)) {
    return false;
  }
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  char name[128] = {};
  if (openpty(&node.lineMaster, &node.lineSlave, name, nullptr, &size) != 0 ||
      openpty(&node.consoleMaster, &node.consoleSlave, nullptr, nullptr,
              &size) != 0) {
    return false;
  }
  node.lineName = name;
  // The bench keeps a slave of each open, so the masters never read EIO.
  for (int fd : {node.lineMaster, node.lineSlave, node.consoleMaster,
                 node.consoleSlave}) {
    fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
  return true;
}

// Starts argv in the node's folder with the console on standard input and
// output and the line in PELKORN_COM1.
bool launch(Node& node, const std::vector<std::string>& argv) {
  std::vector<std::string> envText;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string_view entry = *e;
    if (entry.starts_with("PELKORN_COM1=") ||
        entry.starts_with("PELKORN_CONSOLE=")) {
      continue;
    }
    envText.emplace_back(entry);
  }
  envText.push_back("PELKORN_COM1=" + node.lineName);
  envText.push_back("PELKORN_CONSOLE=cp437");
  std::vector<char*> envp;
  for (std::string& entry : envText)
    envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::vector<std::string> args = argv;
  std::vector<char*> argp;
  for (std::string& arg : args)
    argp.push_back(arg.data());
  argp.push_back(nullptr);
  int console = node.consoleSlave;
  const char* folder = node.folder.c_str();

  node.launchedAt = now();
  node.pid = fork();
  if (node.pid < 0)
    return false;
  if (node.pid == 0) {
    // Only what is safe after fork: a session of its own, default signals,
    // the console on 0, 1 and 2, the folder, exec.
    setsid();
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int s : {SIGHUP, SIGTERM, SIGINT, SIGPIPE})
      signal(s, SIG_DFL);
    if (dup2(console, 0) < 0 || dup2(console, 1) < 0 || dup2(console, 2) < 0 ||
        chdir(folder) != 0) {
      _exit(126);
    }
    execve(argp[0], argp.data(), envp.data());
    _exit(127);
  }
  return true;
}

void readFrom(int fd, std::string& log) {
  char buffer[65536];
  ssize_t n = read(fd, buffer, sizeof buffer);
  if (n > 0)
    log.append(buffer, static_cast<size_t>(n));
}

// Waits up to ms for output from any of the nodes and reads what came.
// False when nothing came.
bool pump(const std::vector<Node*>& nodes, int ms) {
  std::vector<pollfd> fds;
  fds.reserve(nodes.size() * 2);
  for (Node* node : nodes) {
    fds.push_back({node->lineMaster, POLLIN, 0});
    fds.push_back({node->consoleMaster, POLLIN, 0});
  }
  int ready = poll(fds.data(), fds.size(), ms);
  if (ready <= 0)
    return false;
  for (size_t i = 0; i < fds.size(); ++i) {
    if (!(fds[i].revents & POLLIN))
      continue;
    Node* node = nodes[i / 2];
    readFrom(fds[i].fd, i % 2 == 0 ? node->line : node->console);
  }
  return true;
}

bool pump(Node& node, int ms) {
  return pump(std::vector<Node*>{&node}, ms);
}

// Reads until the caller's line holds `text` after byte `from`; the offset
// just past it, or nullopt after `seconds`.
std::optional<size_t> waitForLine(Node& node, std::string_view text,
                                  size_t from, double seconds) {
  double giveUp = now() + seconds;
  for (;;) {
    size_t at = node.line.find(text, from);
    if (at != std::string::npos)
      return at + text.size();
    double left = giveUp - now();
    if (left <= 0)
      return std::nullopt;
    pump(node, static_cast<int>(left * 1000) + 1);
  }
}

// Reads whatever comes until the line has been quiet for `ms`.
void drain(Node& node, int ms) {
  while (pump(node, ms)) {
  }
}

bool sendKey(Node& node, std::string_view key) {
  return write(node.lineMaster, key.data(), key.size()) ==
         static_cast<ssize_t>(key.size());
}

// Waits for the process to end, reading its output meanwhile; kills it
// after `seconds`.
bool reap(Node& node, double seconds) {
  if (node.reaped || node.pid <= 0)
    return node.reaped;
  double giveUp = now() + seconds;
  for (;;) {
    pid_t done = wait4(node.pid, &node.status, WNOHANG, &node.usage);
    if (done == node.pid) {
      node.reaped = true;
      drain(node, 0);
      return true;
    }
    if (now() > giveUp) {
      kill(node.pid, SIGKILL);
      wait4(node.pid, &node.status, 0, &node.usage);
      node.reaped = true;
      return false;
    }
    pump(node, 10);
  }
}

// From the title menu: Q, then Enter at the viewer's prompt; the door
// shows its closing screen and ends.
bool quitFromMenu(Node& node) {
  size_t from = node.line.size();
  if (!sendKey(node, "Q") || !waitForLine(node, kViewerPromptEnd, from, 10) ||
      !sendKey(node, "\r")) {
    reap(node, 0);
    return false;
  }
  return reap(node, 10) && WIFEXITED(node.status) &&
         WEXITSTATUS(node.status) == 0;
}

void cleanUp(Node& node) {
  if (node.pid > 0 && !node.reaped) {
    kill(node.pid, SIGKILL);
    wait4(node.pid, &node.status, 0, &node.usage);
    node.reaped = true;
  }
  for (int* fd : {&node.lineMaster, &node.lineSlave, &node.consoleMaster,
                  &node.consoleSlave}) {
    if (*fd >= 0)
      close(*fd);
    *fd = -1;
  }
  std::error_code ignored;
  if (!node.folder.empty())
    std::filesystem::remove_all(node.folder, ignored);
}

// Prepares and starts the door, and reads until the title menu is shown.
bool startAtMenu(Node& node, const std::string& binary,
                 const std::string& callerName, double seconds = 10) {
  return prepare(node, callerName) && launch(node, {binary, "PELKORN.CFG"}) &&
         waitForLine(node, kMenuEnd, 0, seconds).has_value();
}

// ---- The kernel's accounting ---------------------------------------------

// CPU time the process has used, in seconds: the scheduler's run time from
// /proc/<pid>/schedstat (nanoseconds), else utime + stime from
// /proc/<pid>/stat (clock ticks).
double cpuSeconds(pid_t pid) {
  std::ifstream schedstat("/proc/" + std::to_string(pid) + "/schedstat");
  unsigned long long runNs = 0;
  if (schedstat >> runNs)
    return static_cast<double>(runNs) / 1e9;
  return 0;
}

// ---- The figures ---------------------------------------------------------

// From the menu: "3" starts a game; ready once the new rig's status line
// has been drawn and the line is quiet.
bool startGame(Node& node) {
  size_t from = node.line.size();
  if (!sendKey(node, "3"))
    return false;
  std::optional<size_t> bell = waitForLine(node, "\a\r", from, 10);
  if (!bell)
    return false;
  std::optional<size_t> field = waitForLine(node, kTimeField, *bell, 10);
  if (!field || !waitForLine(node, kPark, *field, 10))
    return false;
  drain(node, 100);
  return true;
}

struct KeyRun {
  std::vector<double> latencies;  // seconds, one per move
  long maxRssKb = 0;
  bool ok = false;
  size_t lineBefore = 0, lineAfter = 0;  // the moves' bytes on the line
  size_t consoleBefore = 0, consoleAfter = 0;
};

// `moves` rig moves, "6" and "4" in turn, each timed from the key's write
// to the last byte of its step text.
KeyRun keyToAnswer(Node& node, int moves) {
  KeyRun run;
  if (!startGame(node)) {
    note("  key-to-answer: the game did not start");
    return run;
  }
  run.lineBefore = node.line.size();
  run.consoleBefore = node.console.size();
  std::vector<Node*> self = {&node};
  int wrong = 0;
  for (int i = 0; i < moves; ++i) {
    const std::string& expected = i % 2 == 0 ? kStepRight : kStepLeft;
    size_t from = node.line.size();
    double sent = now();
    if (!sendKey(node, i % 2 == 0 ? "6" : "4"))
      return run;
    double giveUp = sent + 5;
    while (node.line.size() < from + expected.size()) {
      if (now() > giveUp) {
        note("  key-to-answer: no answer to move %d", i + 1);
        return run;
      }
      pump(self, 1000);
    }
    run.latencies.push_back(now() - sent);
    if (node.line.compare(from, std::string::npos, expected) != 0)
      ++wrong;
  }
  drain(node, 100);  // the console's copy of the last step
  run.lineAfter = node.line.size();
  run.consoleAfter = node.console.size();
  if (wrong > 0)
    note("  key-to-answer: %d answers differ from the step", wrong);
  // Q ends the game; the menu comes back, then the visit ends.
  size_t from = node.line.size();
  if (!sendKey(node, "Q") || !waitForLine(node, kMenuEnd, from, 10) ||
      !quitFromMenu(node)) {
    note("  key-to-answer: the visit did not end cleanly");
    return run;
  }
  run.maxRssKb = node.usage.ru_maxrss;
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
FloodRun keyFlood(Node& node, double megabytes) {
  FloodRun run;
  if (!startGame(node)) {
    note("  key flood: the game did not start");
    return run;
  }
  int flags = fcntl(node.lineMaster, F_GETFL);
  fcntl(node.lineMaster, F_SETFL, flags | O_NONBLOCK);
  std::string junk(4096, 'z');
  size_t total = static_cast<size_t>(megabytes * 1024 * 1024);
  size_t sent = 0;
  size_t consoleBefore = node.console.size();
  double cpuBefore = cpuSeconds(node.pid);
  double start = now();
  while (sent < total) {
    ssize_t n = write(node.lineMaster, junk.data(),
                      std::min(junk.size(), total - sent));
    if (n > 0) {
      sent += static_cast<size_t>(n);
      continue;
    }
    if (now() - start > 120) {
      note("  key flood: the door stopped taking bytes");
      return run;
    }
    std::vector<pollfd> fds = {{node.lineMaster, POLLOUT, 0},
                               {node.consoleMaster, POLLIN, 0}};
    poll(fds.data(), fds.size(), 100);
    if (fds[1].revents & POLLIN)
      readFrom(node.consoleMaster, node.console);
  }
  // The last bytes are taken once the door answers a key that draws.
  fcntl(node.lineMaster, F_SETFL, flags);
  size_t from = node.line.size();
  if (!sendKey(node, "6") || !waitForLine(node, kPark, from, 30)) {
    note("  key flood: no answer after the flood");
    return run;
  }
  double elapsed = now() - start;
  double cpu = cpuSeconds(node.pid) - cpuBefore;
  run.cpuPerMb = cpu / megabytes;
  run.mbPerSecond = megabytes / elapsed;
  run.consoleBytes = node.console.size() - consoleBefore;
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

std::string findStrace() {
  for (const char* path : {"/usr/bin/strace", "/bin/strace"}) {
    if (access(path, X_OK) == 0)
      return path;
  }
  return "";
}

// A visit with `moves` rig moves under strace; the write calls that carried
// the moves' texts on the line and on the console.
void tracedWrites(const std::string& binary, const std::string& strace,
                  int moves, bool* allMet) {
  Node node;
  bool ok = prepare(node, "TRACED CALLER");
  std::string trace = node.folder + "/trace.txt";
  ok = ok &&
       launch(node, {strace, "-f", "-qq", "-e", "trace=openat,write", "-e",
                     "signal=none", "-xx", "-s", "1000000", "-o", trace, binary,
                     "PELKORN.CFG"}) &&
       waitForLine(node, kMenuEnd, 0, 30).has_value();
  KeyRun run;
  if (ok)
    run = keyToAnswer(node, moves);
  if (!run.ok) {
    note("  strace: the traced visit failed");
    cleanUp(node);
    *allMet = false;
    return;
  }
  int lineFd = -1;
  int consoleFd = 1;
  std::vector<TracedWrite> writes =
      readTrace(trace, node.lineName, &lineFd, &consoleFd);
  int lineWrites = writesWithin(writes, lineFd, run.lineBefore, run.lineAfter);
  std::string_view lineBytes = std::string_view(node.line).substr(
      run.lineBefore, run.lineAfter - run.lineBefore);
  int lineTexts =
      occurrences(lineBytes, kStepRight) + occurrences(lineBytes, kStepLeft);
  // The console got the same steps and the minutes of each clock check.
  int consoleWrites =
      writesWithin(writes, consoleFd, run.consoleBefore, run.consoleAfter);
  std::string_view consoleBytes =
      std::string_view(node.console)
          .substr(run.consoleBefore, run.consoleAfter - run.consoleBefore);
  int consoleTexts = occurrences(consoleBytes, kStepRight) +
                     occurrences(consoleBytes, kStepLeft) +
                     occurrences(consoleBytes, kConsoleClock);
  note("  strace: %zu write calls in the visit, line on fd %d, console on %d",
       writes.size(), lineFd, consoleFd);
  cleanUp(node);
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
    Node node;
    FloodRun run;
    if (startAtMenu(node, options.binary, "FLOOD CALLER"))
      run = keyFlood(node, options.floodMb);
    cleanUp(node);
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
