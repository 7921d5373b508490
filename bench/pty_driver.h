// The bench's driver of the real door: a program started through forkpty
// in a folder of its own, as a BBS starts a native door on a
// pseudo-terminal (with the caller's line on a second one when asked),
// its output read and kept, keys sent, its end waited for with its
// resource use; and the texts of the door the figures look for.
#ifndef BENCH_PTY_DRIVER_H_
#define BENCH_PTY_DRIVER_H_

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

extern char** environ;

// The title menu's last text, the sysop line.
inline constexpr std::string_view kMenuEnd =
    "Your Sysop is \x1b[34mSam Sysop\x1b[5;3H";
inline constexpr std::string_view kViewerPromptEnd = "to Quit:\x1b[5;3H";
inline constexpr std::string_view kPark = "\x1b[5;3H";
// The new rig's last text in a game: its minutes field, then the park.
inline constexpr std::string_view kTimeField = "\x1b[24;76H";
// The rig at the surface between board columns 12 and 13.
inline const std::string kStepRight =
    "\x1b[4;37H\x1b[37;40;1m   \xD1\x1b[1A\x1b[2D   \xB3 \x1b[1B\x1b[3D\xCD"
    "\xCA\xCA\xD1 \x1b[5;3H";
inline const std::string kStepLeft =
    "\x1b[4;36H\x1b[37;40;1m \xD1\x1b[1A \xB3   \x1b[1B\x1b[5D\xCD\xCA\xCA"
    "\xD1   \x1b[5;3H";

inline double now() {
  return std::chrono::duration<double>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// ---- A program on a pseudo-terminal ----------------------------------------

struct Program {
  pid_t pid = -1;
  int master = -1;      // the caller's side of its terminal
  int lineMaster = -1;  // the caller's side of a separate line, or -1
  int lineSlave = -1;
  std::string lineName;  // the separate line's device, when there is one
  std::string out;       // every byte it wrote to its terminal
  std::string line;      // every byte it wrote to the separate line
  double launchedAt = 0;
  bool reaped = false;
  int status = 0;
  rusage usage{};
};

// Reads what waits; false once the other side has gone (end of file, or
// EIO from a terminal whose last process ended).
inline bool readSome(int fd, std::string& log) {
  char buffer[65536];
  ssize_t n = read(fd, buffer, sizeof buffer);
  if (n > 0)
    log.append(buffer, static_cast<size_t>(n));
  return n > 0 || (n < 0 && (errno == EAGAIN || errno == EINTR));
}

// Waits up to ms for output of the programs and reads it. False when none
// came.
inline bool pump(const std::vector<Program*>& programs, int ms) {
  std::vector<pollfd> fds;
  std::vector<std::pair<int*, std::string*>> logs;
  for (Program* p : programs) {
    if (p->master >= 0) {
      fds.push_back({p->master, POLLIN, 0});
      logs.emplace_back(&p->master, &p->out);
    }
    if (p->lineMaster >= 0) {
      fds.push_back({p->lineMaster, POLLIN, 0});
      logs.emplace_back(&p->lineMaster, &p->line);
    }
  }
  if (fds.empty() || poll(fds.data(), fds.size(), ms) <= 0)
    return false;
  for (size_t i = 0; i < fds.size(); ++i) {
    if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
      continue;
    if (!readSome(fds[i].fd, *logs[i].second)) {
      // Nothing more will come: no longer watched.
      close(fds[i].fd);
      *logs[i].first = -1;
    }
  }
  return true;
}

inline bool pump(Program& p, int ms) {
  return pump(std::vector<Program*>{&p}, ms);
}

// The log a program's caller sees: its separate line when it has one.
inline std::string& callerLog(Program& p) {
  return p.lineMaster >= 0 ? p.line : p.out;
}
inline int callerFd(const Program& p) {
  return p.lineMaster >= 0 ? p.lineMaster : p.master;
}

// Reads until the caller's log holds `text` after `from`: the offset past
// it, or nullopt after `seconds`.
inline std::optional<size_t> waitFor(Program& p, std::string_view text,
                                     size_t from, double seconds = 10) {
  double giveUp = now() + seconds;
  for (;;) {
    size_t at = callerLog(p).find(text, from);
    if (at != std::string::npos)
      return at + text.size();
    double left = giveUp - now();
    if (left <= 0)
      return std::nullopt;
    pump(p, static_cast<int>(left * 1000) + 1);
  }
}

inline void drain(Program& p, int ms) {
  while (pump(p, ms)) {
  }
}

inline bool send(Program& p, std::string_view bytes) {
  return write(callerFd(p), bytes.data(), bytes.size()) ==
         static_cast<ssize_t>(bytes.size());
}

// How the caller's line reaches a program started by launch.
enum class LineKind {
  kNone,    // the caller is on the program's own terminal
  kPty,     // a second pseudo-terminal, named in PELKORN_COM1
  kTelnet,  // one end of a socket pair as descriptor 3, telnet:fd:3
};

// Starts argv in `folder` on a fresh pseudo-terminal (standard input,
// output and error, and the controlling terminal), with `env` added to the
// environment and PELKORN_ variables of this process left out. With
// `separateLine`, a second pseudo-terminal is the caller's line, named to
// the door in PELKORN_COM1; with `lineKind` kTelnet a telnet socket is.
inline bool launch(Program& p, const std::vector<std::string>& argv,
                   const std::string& folder, std::vector<std::string> env = {},
                   bool separateLine = false,
                   LineKind lineKind = LineKind::kNone) {
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  if (separateLine && lineKind == LineKind::kTelnet) {
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
      return false;
    p.lineMaster = ends[0];
    p.lineSlave = ends[1];
    p.lineName = "telnet:fd:3";
    env.push_back("PELKORN_COM1=telnet:fd:3");
  } else if (separateLine) {
    char name[128] = {};
    if (openpty(&p.lineMaster, &p.lineSlave, name, nullptr, &size) != 0)
      return false;
    fcntl(p.lineMaster, F_SETFD, FD_CLOEXEC);
    fcntl(p.lineSlave, F_SETFD, FD_CLOEXEC);
    p.lineName = name;
    env.push_back(std::string("PELKORN_COM1=") + name);
  }
  std::vector<std::string> envText;
  for (char** e = environ; *e != nullptr; ++e) {
    if (!std::string_view(*e).starts_with("PELKORN_"))
      envText.emplace_back(*e);
  }
  envText.insert(envText.end(), env.begin(), env.end());
  std::vector<char*> envp;
  for (std::string& entry : envText)
    envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::vector<std::string> args = argv;
  std::vector<char*> argp;
  for (std::string& arg : args)
    argp.push_back(arg.data());
  argp.push_back(nullptr);
  const char* where = folder.c_str();
  int inherited = lineKind == LineKind::kTelnet ? p.lineSlave : -1;

  p.launchedAt = now();
  p.pid = forkpty(&p.master, nullptr, nullptr, &size);
  if (p.pid < 0)
    return false;
  if (p.pid == 0) {
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int s : {SIGHUP, SIGTERM, SIGINT, SIGPIPE})
      signal(s, SIG_DFL);
    if (chdir(where) != 0)
      _exit(126);
    // dup2 onto itself would keep close-on-exec.
    if (inherited >= 0 &&
        (inherited == 3 ? fcntl(3, F_SETFD, 0) != 0 : dup2(inherited, 3) < 0)) {
      _exit(126);
    }
    execve(argp[0], argp.data(), envp.data());
    _exit(127);
  }
  fcntl(p.master, F_SETFD, FD_CLOEXEC);
  return true;
}

// Waits for the program to end, reading its output; kills it after
// `seconds`. True when it ended by itself.
inline bool reap(Program& p, double seconds) {
  if (p.reaped || p.pid <= 0)
    return p.reaped;
  double giveUp = now() + seconds;
  for (;;) {
    if (wait4(p.pid, &p.status, WNOHANG, &p.usage) == p.pid) {
      p.reaped = true;
      drain(p, 0);
      return true;
    }
    if (now() > giveUp) {
      kill(p.pid, SIGKILL);
      wait4(p.pid, &p.status, 0, &p.usage);
      p.reaped = true;
      return false;
    }
    pump(p, 10);
  }
}

inline void cleanUp(Program& p) {
  if (p.pid > 0 && !p.reaped) {
    kill(p.pid, SIGKILL);
    wait4(p.pid, &p.status, 0, &p.usage);
    p.reaped = true;
  }
  for (int* fd : {&p.master, &p.lineMaster, &p.lineSlave}) {
    if (*fd >= 0)
      close(*fd);
    *fd = -1;
  }
}

// ---- The door's folder ------------------------------------------------

inline bool writeLines(const std::string& path,
                       const std::vector<std::string>& lines) {
  std::ofstream out(path, std::ios::binary);
  for (const std::string& text : lines)
    out << text << "\r\n";
  return static_cast<bool>(out);
}

inline std::vector<std::string> doorSys(const std::string& callerName) {
  return {"COM1:",    "38400",  "8",   "1",        "38400",       "Y",
          "N",        "Y",      "Y",   callerName, "Springfield", "555-0100",
          "555-0199", "SECRET", "100", "7",        "01-01-2026",  "3600",
          "60",       "GR",     "24",  "Y",        "1",           "1"};
}

// A fresh folder with PELKORN.CFG and `drops` DOOR.SYS files (DOOR.SYS,
// or NODE1.SYS, NODE2.SYS, ... for many nodes), each for its own caller.
inline std::string makeFolder(int drops = 1) {
  char pattern[] = "/tmp/pelkorn-floor-XXXXXX";
  if (mkdtemp(pattern) == nullptr)
    return "";
  std::string folder = pattern;
  writeLines(folder + "/PELKORN.CFG", {"DOOR.SYS", "PELKORN BBS", "Sam",
                                       "Sysop", "0", "0", "0", "0", "no"});
  if (drops == 1) {
    writeLines(folder + "/DOOR.SYS", doorSys("BENCH CALLER"));
  } else {
    for (int n = 1; n <= drops; ++n) {
      writeLines(folder + "/NODE" + std::to_string(n) + ".SYS",
                 doorSys("NODE CALLER " + std::to_string(n)));
    }
  }
  return folder;
}

inline void removeFolder(const std::string& folder) {
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}

// From the menu: "3" starts a game, ready once the new rig is drawn.
inline bool startGame(Program& p) {
  size_t from = callerLog(p).size();
  if (!send(p, "3"))
    return false;
  std::optional<size_t> field = waitFor(p, kTimeField, from);
  if (!field || !waitFor(p, kPark, *field))
    return false;
  drain(p, 100);
  return true;
}

// Q twice (the game, then the menu), Enter at the viewer: the door ends.
inline bool quitGame(Program& p) {
  size_t from = callerLog(p).size();
  if (!send(p, "Q") || !waitFor(p, kMenuEnd, from) || !send(p, "Q") ||
      !waitFor(p, kViewerPromptEnd, from) || !send(p, "\r")) {
    return false;
  }
  return reap(p, 10) && WIFEXITED(p.status) && WEXITSTATUS(p.status) == 0;
}

inline double rssMb(const Program& p) {
  return static_cast<double>(p.usage.ru_maxrss) / 1024;
}

inline std::string findStrace() {
  for (const char* path : {"/usr/bin/strace", "/bin/strace"}) {
    if (access(path, X_OK) == 0)
      return path;
  }
  return "";
}

// CPU time the process has used, in seconds: the scheduler's run time
// from /proc/<pid>/schedstat.
inline double cpuSeconds(pid_t pid) {
  std::ifstream schedstat("/proc/" + std::to_string(pid) + "/schedstat");
  unsigned long long runNs = 0;
  if (schedstat >> runNs)
    return static_cast<double>(runNs) / 1e9;
  return 0;
}

#endif  // BENCH_PTY_DRIVER_H_
