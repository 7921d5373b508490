// The POSIX helpers.
#include "platform/posix_helpers.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

std::string posixError(const std::string& context, int errorNumber) {
  return context + ": " + std::strerror(errorNumber);
}

Status posixFailure(const std::string& context, int errorNumber) {
  // The message is made before the kind is chosen, so a not-found or already-there status carries
  // the same reason text as a plain error.
  std::string message = posixError(context, errorNumber);
  if (errorNumber == ENOENT)
    return Status::notFound(std::move(message));
  if (errorNumber == EEXIST)
    return Status::alreadyThere(std::move(message));
  return Status::error(std::move(message));
}

// A multiplication rather than a division: the clock is read for every
// key of a flood, and this is most of what a reading costs.
constexpr double kSecondsPerNanosecond = 1e-9;

double coarseMonotonicSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
  return static_cast<double>(ts.tv_sec) +
         static_cast<double>(ts.tv_nsec) * kSecondsPerNanosecond;
}

double monotonicSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) +
         static_cast<double>(ts.tv_nsec) * kSecondsPerNanosecond;
}

short pollNow(int fd, short events) {
  pollfd p{fd, events, 0};
  int r;
  do {
    r = poll(&p, 1, 0);
  } while (r < 0 && errno == EINTR);
  // A failed poll counts as nothing ready. POLLHUP, POLLERR and POLLNVAL can come back though
  // `events` never named them, which is how noteHangUp learns of a hang-up.
  return r > 0 ? p.revents : 0;
}

int openRetrying(const std::string& path, int flags, mode_t mode) {
  int fd;
  do {
    fd = open(path.c_str(), flags, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

void closeFd(int fd) {
  if (fd >= 0)
    close(fd);
}

int privateOutput(int fd) {
  // Opening the /proc name makes a new description with flags of its own; a dup() would share
  // O_NONBLOCK with the other holders.
  std::string path = "/proc/self/fd/" + std::to_string(fd);
  int own = openRetrying(path, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (own < 0)
    return -1;
  struct stat shared {
  }, mine{};
  // The name is resolved afresh, so device and inode must both match before `own` may stand in for
  // fd. On -1, adoptDescriptors falls back to small polled writes.
  if (fstat(fd, &shared) != 0 || fstat(own, &mine) != 0 ||
      shared.st_dev != mine.st_dev || shared.st_ino != mine.st_ino) {
    closeFd(own);
    return -1;
  }
  return own;
}

bool isSocket(int fd) {
  struct stat st {};
  return fstat(fd, &st) == 0 && S_ISSOCK(st.st_mode);
}

double keyDecoderTime(const KeyDecoder& decoder) {
  return waitsOnSequence(decoder) ? monotonicSeconds() : 0;
}

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0) {
      // A write that returns 0 sets no errno, so a stale reason would otherwise be reported.
      if (n == 0)
        errno = ENOSPC;
      return false;
    }
    // A short write goes on with the rest: 4 of 10 bytes taken leaves 6 for the next round.
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}
