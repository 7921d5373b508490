// Shared pieces of the tests that run the POSIX platform against the real
// system: options that leave the test runner's terminal and signals alone,
// a temporary folder, reading what a descriptor has, and elapsed time.
#ifndef TESTS_PLATFORM_POSIX_TEST_SUPPORT_H_
#define TESTS_PLATFORM_POSIX_TEST_SUPPORT_H_

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "platform/posix_platform.h"

using WallClock = std::chrono::steady_clock;

inline double secondsSince(WallClock::time_point start) {
  return std::chrono::duration<double>(WallClock::now() - start).count();
}

// No keyboard, no console, no signal handlers: the test runner keeps its own.
inline PosixOptions quietOptions() {
  PosixOptions options;
  options.keyboardFd = -1;
  options.consoleFd = -1;
  options.handleSignals = false;
  return options;
}

// Takes one key from the caller's line; *key when given receives it.
inline LineStatus readLineKey(Line& line, std::string* key = nullptr) {
  std::string taken;
  LineStatus status = line.readKey(&taken);
  if (key != nullptr)
    *key = taken;
  return status;
}

// What fd has to read, after waiting up to waitMs for the first bytes.
inline std::string readAvailable(int fd, int waitMs = 1000) {
  std::string out;
  pollfd p{fd, POLLIN, 0};
  while (poll(&p, 1, out.empty() ? waitMs : 50) > 0) {
    char buffer[4096];
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0)
      break;
    out.append(buffer, static_cast<size_t>(n));
  }
  return out;
}

// A fresh folder under /tmp, removed with everything in it at the end.
struct TempFolder {
  TempFolder() {
    char pattern[] = "/tmp/pelkorn-platform-XXXXXX";
    path = mkdtemp(pattern);
  }
  ~TempFolder() { std::filesystem::remove_all(path); }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  std::string file(const std::string& name) const { return path + "/" + name; }
  std::string path;
};

// A pseudo-terminal pair standing in for the caller's line: the door's
// side is `device` (the slave), the caller's the master; hangUp closes the
// caller's side.
struct PtyLine {
  PtyLine() {
    char name[128] = {};
    EXPECT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
    device = name;
  }
  PtyLine(const PtyLine&) = delete;
  PtyLine& operator=(const PtyLine&) = delete;
  ~PtyLine() {
    if (master >= 0)
      close(master);
    if (slave >= 0)
      close(slave);
  }
  void hangUp() {
    close(master);
    master = -1;
  }
  int master = -1;
  int slave = -1;  // kept open so the line's settings can be read
  std::string device;
};

// Another node: a child process that holds a lock on the file until the
// object goes (or for holdMs when that is not 0), and optionally sends this
// process a signal first.
struct LockHolder {
  explicit LockHolder(const std::string& path, int signalAfterMs = 0,
                      int signalNumber = SIGTERM, int holdMs = 0) {
    int ready[2];
    EXPECT_EQ(pipe(ready), 0);
    pid_t parent = getpid();
    child = fork();
    if (child == 0) {
      int fd = open(path.c_str(), O_RDWR);
      struct flock lock {};
      lock.l_type = F_WRLCK;
      lock.l_whence = SEEK_SET;
      fcntl(fd, F_SETLKW, &lock);
      (void)!write(ready[1], "L", 1);
      if (signalAfterMs > 0) {
        usleep(static_cast<useconds_t>(signalAfterMs) * 1000);
        kill(parent, signalNumber);
      }
      if (holdMs > 0) {
        usleep(static_cast<useconds_t>(holdMs) * 1000);
        _exit(0);
      }
      pause();
      _exit(0);
    }
    close(ready[1]);
    char byte;
    EXPECT_EQ(read(ready[0], &byte, 1), 1);
    close(ready[0]);
  }
  ~LockHolder() {
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
  }
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;
  pid_t child = -1;
};

#endif  // TESTS_PLATFORM_POSIX_TEST_SUPPORT_H_
