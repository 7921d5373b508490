// Text files and locked record files on POSIX. Every open is non-blocking
// and checked to be a regular file, so a FIFO or a device in a file's place
// fails at once with its reason; every lock wait is bounded.
#include "platform/posix_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/posix_helpers.h"
#include "platform/posix_signals.h"

namespace {

// Flags of every open: no wait for a FIFO's other end or a device, and no
// terminal becomes ours.
constexpr int kOpenFlags = O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

// Too little room to append a record counts as a full filesystem.
constexpr unsigned long long kLeastFreeBytes = 4096;

// A lock wait looks again after a nap that doubles from the first up to
// the longest.
constexpr double kFirstLockNap = 0.002;
constexpr double kLongestLockNap = 0.05;
// A reader that has held its shared lock this long lets it go before its
// next read, for longer than any waiting node's nap, so a visit that waits
// for the exclusive lock takes its turn: long bulletin work keeps a
// visit's start waiting no longer than this and the nap.
constexpr double kLongestSharedHold = 0.1;
constexpr double kSharedLockYield = kLongestLockNap + 0.02;

// What kind of file a mode names, for messages.
std::string kindOf(mode_t mode) {
  if (S_ISDIR(mode))
    return "a folder";
  if (S_ISFIFO(mode))
    return "a FIFO";
  if (S_ISCHR(mode) || S_ISBLK(mode))
    return "a device";
  if (S_ISSOCK(mode))
    return "a socket";
  if (S_ISLNK(mode))
    return "a symbolic link";
  return "no regular file";
}

std::string notRegular(const std::string& path, mode_t mode) {
  return path + " is " + kindOf(mode) + ", not a regular file";
}

std::string followsNoLink(const std::string& path) {
  return path +
         " is a symbolic link; the door does not follow links to "
         "its data files";
}

// Opens `path` without blocking; -1 + *status with the reason when it
// cannot be opened or is no regular file.
int openRegular(const std::string& path, int flags, Status* status) {
  int fd = openRetrying(path, flags | kOpenFlags, 0644);
  if (fd < 0) {
    if (errno == ELOOP && (flags & O_NOFOLLOW) != 0) {
      *status = Status::error(followsNoLink(path));
    } else if (errno == EISDIR) {
      *status = Status::error(notRegular(path, S_IFDIR));
    } else {
      *status = posixFailure("cannot open " + path, errno);
    }
    return -1;
  }
  struct stat st {};
  if (fstat(fd, &st) != 0) {
    *status = posixFailure("cannot open " + path, errno);
    closeFd(fd);
    return -1;
  }
  if (!S_ISREG(st.st_mode)) {
    *status = Status::error(notRegular(path, st.st_mode));
    closeFd(fd);
    return -1;
  }
  return fd;
}

// Nothing at `path`, not even a dangling link: a failure to open it is
// then the file's absence.
bool nothingAt(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) != 0 && errno == ENOENT;
}

// The failure to open `path` as the caller hears of it: nothing there, or
// the error itself.
Status openFailure(const std::string& path, const Status& failed) {
  return nothingAt(path) ? Status::notFound(failed.message())
                         : Status::error(failed.message());
}

// Sleeps up to `seconds` in a lock wait: false at once when a door signal
// comes or the caller's line (hangUpFd, -1 for none) hangs up, with the
// reason in *why.
bool napInLockWait(double seconds, int hangUpFd, std::string* why) {
#ifdef POLLRDHUP
  constexpr short kHangUp = POLLRDHUP;  // a socket's peer gone
#else
  constexpr short kHangUp = 0;
#endif
  pollfd line{hangUpFd, kHangUp, 0};
  bool watched = hangUpFd >= 0;
  if (!doorSignalPending() &&
      pollWithSignals(watched ? &line : nullptr, watched ? 1 : 0, seconds) >
          0 &&
      (line.revents & (POLLHUP | POLLERR | POLLNVAL | kHangUp)) != 0) {
    *why = "the caller hung up";
    return false;
  }
  if (doorSignalPending()) {
    *why = "a signal";
    return false;
  }
  return true;
}

// The command that sets or clears a lock without waiting: on an open file
// description where the system has them (see lockWholeFile).
#ifdef F_OFD_SETLK
constexpr int kSetLock = F_OFD_SETLK;
#else
constexpr int kSetLock = F_SETLK;
#endif

// A lock on the whole file, exclusive (F_WRLCK) or shared (F_RDLCK),
// waiting for other nodes to let go for at most waitSeconds, and not past
// a door signal or the hang-up of the caller's line (hangUpFd). Where the
// system has them, the lock belongs to this open file (an "open file
// description" lock) rather than to the process: a classic POSIX lock
// would vanish as soon as any other descriptor of the same file in this
// process is closed. Both kinds exclude each other between processes.
Status lockWholeFile(int fd, const std::string& path, double waitSeconds,
                     short type = F_WRLCK, int hangUpFd = -1) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 0;  // to the end, however far it grows
  lock.l_pid = 0;  // required for open file description locks
  double giveUpAt = monotonicSeconds() + waitSeconds;
  double nap = kFirstLockNap;
  for (;;) {
    if (fcntl(fd, kSetLock, &lock) == 0)
      return Status();
    if (errno != EINTR && errno != EAGAIN && errno != EACCES)
      return posixFailure("cannot lock " + path, errno);
    double left = giveUpAt - monotonicSeconds();
    if (left <= 0) {
      char seconds[32];
      std::snprintf(seconds, sizeof seconds, "%g", waitSeconds);
      return Status::error(path + " stayed locked by another process for " +
                           seconds + " seconds");
    }
    std::string why;
    if (!napInLockWait(std::min(nap, left), hangUpFd, &why)) {
      return Status::error(path + ": the wait for its lock was cut short by " +
                           why);
    }
    nap = std::min(nap * 2, kLongestLockNap);
  }
}

// True when `path` still names the file open on `fd`: another node may
// have deleted it while this one waited for the lock.
bool pathNamesFile(const std::string& path, int fd) {
  struct stat opened {
  }, named{};
  return fstat(fd, &opened) == 0 && lstat(path.c_str(), &named) == 0 &&
         opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

// The folder a path lies in.
std::string folderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos)
    return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Lets go of a lock on the whole file.
void unlockWholeFile(int fd) {
  struct flock lock {};
  lock.l_type = F_UNLCK;
  lock.l_whence = SEEK_SET;
  fcntl(fd, kSetLock, &lock);
}

// The last part of a path.
std::string nameOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool sameLettersAnyCase(std::string_view a, std::string_view b) {
  auto lower = [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  };
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(),
                    [&](char x, char y) { return lower(x) == lower(y); });
}

bool sameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// True when `path` (there or not) is `own`: the same file, or the same name
// in any letter case in the same folder (the door finds its drop file so).
bool isOwnFile(const std::string& path, const struct stat* there,
               const std::string& own) {
  struct stat ownStat {};
  if (there != nullptr && stat(own.c_str(), &ownStat) == 0 &&
      sameFile(*there, ownStat)) {
    return true;
  }
  struct stat folder {
  }, ownFolder{};
  return sameLettersAnyCase(nameOf(path), nameOf(own)) &&
         stat(folderOf(path).c_str(), &folder) == 0 &&
         stat(folderOf(own).c_str(), &ownFolder) == 0 &&
         sameFile(folder, ownFolder);
}

class PosixRecordFile : public RecordFile {
 public:
  PosixRecordFile(int fd, std::string path, size_t recordSize)
      : fd_(fd), path_(std::move(path)), recordSize_(recordSize) {}

  // A reader under a shared lock taken just now, which it lets go of for a
  // moment now and then (see kLongestSharedHold).
  void shareTakingTurns(double lockWaitSeconds) {
    takesTurns_ = true;
    held_ = true;
    lockWaitSeconds_ = lockWaitSeconds;
    lockedAt_ = monotonicSeconds();
  }
  ~PosixRecordFile() override { closeFd(fd_); }  // also drops the lock
  PosixRecordFile(const PosixRecordFile&) = delete;
  PosixRecordFile& operator=(const PosixRecordFile&) = delete;

  void letGo() override {
    if (held_) {
      unlockWholeFile(fd_);
      held_ = false;
    }
  }

  size_t recordCount() override {
    struct stat st {};
    if (fstat(fd_, &st) != 0 || st.st_size < 0)
      return 0;
    return static_cast<size_t>(st.st_size) / recordSize_;
  }

  Status readRecord(size_t n, std::string* bytes) override {
    return readRecords(n, 1, bytes);
  }

  Status readRecords(size_t first, size_t count, std::string* bytes) override {
    if (takesTurns_) {
      Status turn = takeTurn();
      if (!turn.ok())
        return turn;
    }
    if (first < 1)
      return Status::error(path_ + ": no record 0");
    // One positioned read for the whole run of records, and no look at the
    // file's length (a scan reads thousands of runs): a run past the last
    // whole record comes short, and fails.
    bytes->resize(count * recordSize_);
    size_t got = 0;
    while (got < bytes->size()) {
      ssize_t r = pread(fd_, bytes->data() + got, bytes->size() - got,
                        offsetOf(first) + static_cast<off_t>(got));
      if (r > 0) {
        got += static_cast<size_t>(r);
      } else if (r == 0) {
        return Status::error(path_ + ": records from " + std::to_string(first) +
                             " are short");
      } else if (errno != EINTR) {
        return posixFailure("cannot read " + path_, errno);
      }
    }
    return Status();
  }

  Status writeRecord(size_t n, std::string_view bytes) override {
    if (bytes.size() != recordSize_) {
      return Status::error(path_ + ": a record of " +
                           std::to_string(bytes.size()) + " bytes, not " +
                           std::to_string(recordSize_));
    }
    const size_t appendAt = recordCount() + 1;
    if (n < 1 || n > appendAt)
      return Status::error(path_ + ": no place for record " +
                           std::to_string(n));
    ssize_t r;
    do {
      r = pwrite(fd_, bytes.data(), bytes.size(), offsetOf(n));
    } while (r < 0 && errno == EINTR);
    if (r < 0)
      return posixFailure("cannot write " + path_, errno);
    if (static_cast<size_t>(r) != bytes.size()) {
      // A full filesystem took part of a new record: take it back, so no
      // partial record is left behind (one in place keeps its old tail).
      if (n == appendAt) {
        int t;
        do {
          t = ftruncate(fd_, offsetOf(n));
        } while (t != 0 && errno == EINTR);
      }
      return Status::error(path_ + ": short write, " + std::to_string(r) +
                           " of " + std::to_string(bytes.size()) +
                           " bytes (is the filesystem full?)");
    }
    return Status();
  }

  Status truncate() override {
    int r;
    do {
      r = ftruncate(fd_, 0);
    } while (r != 0 && errno == EINTR);
    if (r != 0)
      return posixFailure("cannot empty " + path_, errno);
    return Status();
  }

 private:
  off_t offsetOf(size_t n) const {
    return static_cast<off_t>(n - 1) * static_cast<off_t>(recordSize_);
  }

  // Once the shared lock has been held long, lets it go for long enough
  // that a waiting node gets it, and takes it again; takes it again after
  // letGo. Records read before and after are each whole, as they were when
  // read.
  Status takeTurn() {
    if (held_) {
      if (monotonicSeconds() - lockedAt_ < kLongestSharedHold)
        return Status();
      letGo();
      if (!sleepUnlessSignalled(kSharedLockYield))
        return Status::error(path_ + ": the reading was cut short by a signal");
    }
    Status locked = lockWholeFile(fd_, path_, lockWaitSeconds_, F_RDLCK);
    if (locked.ok()) {
      held_ = true;
      lockedAt_ = monotonicSeconds();
    }
    return locked;
  }

  int fd_;
  std::string path_;
  size_t recordSize_;
  bool takesTurns_ = false;
  bool held_ = false;  // the shared lock of a reader that takes turns
  double lockWaitSeconds_ = kLockWaitSeconds;
  double lockedAt_ = 0;  // monotonic seconds
};

// The mode an ordinary new file gets under the process's umask.
mode_t newFileMode() {
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// Writes the text `make` makes to a new temporary file beside `path`,
// with `mode`, flushed to disk and closed; *temporary names it. A failure
// (about `path`, or make's own) leaves nothing behind.
Status writeTemporaryBeside(const std::string& path, const TextMaker& make,
                            mode_t mode, std::string* temporary) {
  std::string pattern = folderOf(path) + "/.pelkorn-XXXXXX";
  int fd = mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0)
    return posixFailure("cannot create a file in " + folderOf(path), errno);
  auto fail = [&](const std::string& what) {
    Status failed = posixFailure(what, errno);
    if (fd >= 0)
      closeFd(fd);
    unlink(pattern.c_str());
    return failed;
  };
  int writeError = 0;
  Status made = make([&](std::string_view piece) {
    if (writeError == 0 && !writeAll(fd, piece))
      writeError = errno;
    return writeError == 0;
  });
  if (writeError != 0) {
    errno = writeError;
    return fail("cannot write " + path);
  }
  if (!made.ok()) {
    closeFd(fd);
    unlink(pattern.c_str());
    return made;
  }
  if (fchmod(fd, mode) != 0)
    return fail("cannot set the mode of " + path);
  if (fsync(fd) != 0)
    return fail("cannot write " + path);
  int closed = close(fd);
  fd = -1;
  if (closed != 0)
    return fail("cannot write " + path);
  *temporary = pattern;
  return Status();
}

}  // namespace

namespace {

// Reads at most maxBytes of the regular file open on fd, and closes it.
Status readOpenFile(int fd, const std::string& path, size_t maxBytes,
                    std::string* text) {
  std::string content;
  char buffer[4096];
  Status result;
  while (content.size() < maxBytes) {
    size_t want = std::min(sizeof buffer, maxBytes - content.size());
    ssize_t n = read(fd, buffer, want);
    if (n > 0) {
      content.append(buffer, static_cast<size_t>(n));
    } else if (n == 0) {
      break;
    } else if (errno != EINTR) {
      result = posixFailure("cannot read " + path, errno);
      break;
    }
  }
  closeFd(fd);
  if (result.ok())
    *text = std::move(content);
  return result;
}

}  // namespace

Status readPosixTextFile(const std::string& path, size_t maxBytes,
                         std::string* text) {
  Status opened;
  int fd = openRegular(path, O_RDONLY, &opened);
  if (fd < 0)
    return opened;
  return readOpenFile(fd, path, maxBytes, text);
}

Status readPosixDataFile(const std::string& path, size_t maxBytes,
                         std::string* bytes) {
  Status opened;
  int fd = openRegular(path, O_RDONLY | O_NOFOLLOW, &opened);
  if (fd < 0)
    return openFailure(path, opened);
  return readOpenFile(fd, path, maxBytes, bytes);
}

Status createPosixPrivateFile(const std::string& path, std::string_view bytes) {
  // O_EXCL fails on anything at the path, a dangling link included, so the
  // key can never be written where a link points.
  int fd = openRetrying(
      path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | kOpenFlags, 0600);
  if (fd < 0)
    return posixFailure("cannot create " + path, errno);
  bool ok = writeAll(fd, bytes) && fsync(fd) == 0;
  int saved = errno;
  if (close(fd) != 0 && ok) {
    ok = false;
    saved = errno;
  }
  if (ok)
    return Status();
  unlink(path.c_str());
  return posixFailure("cannot write " + path, saved);
}

Status movePosixFile(const std::string& from, const std::string& to) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(),
                RENAME_NOREPLACE) == 0) {
    return Status();
  }
  if (errno != EINVAL && errno != ENOSYS)
    return posixFailure("cannot move " + from + " to " + to, errno);
  // A filesystem without RENAME_NOREPLACE: a hard link never replaces
  // anything either, and the old name goes once the new one is there.
  if (link(from.c_str(), to.c_str()) != 0 || unlink(from.c_str()) != 0)
    return posixFailure("cannot move " + from + " to " + to, errno);
  return Status();
}

Status removePosixFile(const std::string& path) {
  if (unlink(path.c_str()) == 0)
    return Status();
  return posixFailure("cannot remove " + path, errno);
}

Status makePosixFolder(const std::string& path) {
  if (mkdir(path.c_str(), 0777) == 0)
    return Status();
  if (errno == ENOENT) {
    // The folder above is missing as well: made first, as mkdir -p does.
    std::string above = folderOf(path);
    if (above != path && above != "." && above != "/") {
      Status made = makePosixFolder(above);
      if (!made.ok())
        return made;
      if (mkdir(path.c_str(), 0777) == 0)
        return Status();
    }
  }
  int saved = errno;
  struct stat st {};
  if (saved == EEXIST && lstat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode))
      return Status();
    return Status::error(path + " is " + kindOf(st.st_mode) + ", not a folder");
  }
  return posixFailure("cannot make the folder " + path, saved);
}

Status openPosixRecordFile(const std::string& path, size_t recordSize,
                           std::unique_ptr<RecordFile>* file,
                           double lockWaitSeconds, int hangUpFd) {
  file->reset();
  if (recordSize == 0)
    return Status::error(path + ": records of 0 bytes");
  // Another node may delete the file while this one waits for the lock;
  // the lock is then on a file no one will see, so start again.
  for (int attempt = 0; attempt < 100; ++attempt) {
    Status opened;
    int fd = openRegular(path, O_RDWR | O_CREAT | O_NOFOLLOW, &opened);
    if (fd < 0)
      return opened;
    Status locked = lockWholeFile(fd, path, lockWaitSeconds, F_WRLCK, hangUpFd);
    if (!locked.ok()) {
      closeFd(fd);
      return locked;
    }
    if (pathNamesFile(path, fd)) {
      *file = std::make_unique<PosixRecordFile>(fd, path, recordSize);
      return Status();
    }
    closeFd(fd);
  }
  return Status::error(path + ": keeps being deleted while it is opened");
}

Status openPosixRecordFileToRead(const std::string& path, size_t recordSize,
                                 std::unique_ptr<RecordFile>* file,
                                 double lockWaitSeconds) {
  file->reset();
  if (recordSize == 0)
    return Status::error(path + ": records of 0 bytes");
  for (int attempt = 0; attempt < 100; ++attempt) {
    Status opened;
    int fd = openRegular(path, O_RDONLY | O_NOFOLLOW, &opened);
    if (fd < 0)
      return openFailure(path, opened);
    // A shared lock: readers go together, and a visit's operation, which
    // holds the exclusive one, is waited for.
    Status locked = lockWholeFile(fd, path, lockWaitSeconds, F_RDLCK);
    if (!locked.ok()) {
      closeFd(fd);
      return locked;
    }
    if (pathNamesFile(path, fd)) {
      auto reading = std::make_unique<PosixRecordFile>(fd, path, recordSize);
      reading->shareTakingTurns(lockWaitSeconds);
      *file = std::move(reading);
      return Status();
    }
    closeFd(fd);
  }
  return Status::error(path + ": keeps being deleted while it is opened");
}

Status writePosixFileAtomically(const std::string& path,
                                std::string_view bytes) {
  return writePosixFileAtomically(path, wholeText(bytes));
}

Status writePosixFileAtomically(const std::string& path,
                                const TextMaker& make) {
  // The new text goes to a temporary file beside the old one and takes
  // its name in one rename: a reader sees the old file or the new one,
  // never a part. It gets the mode of the file replaced, or the one an
  // ordinary new file gets.
  struct stat old {};
  mode_t mode =
      stat(path.c_str(), &old) == 0 ? old.st_mode & 07777 : newFileMode();
  std::string temporary;
  Status written = writeTemporaryBeside(path, make, mode, &temporary);
  if (!written.ok())
    return written;
  if (rename(temporary.c_str(), path.c_str()) != 0) {
    Status failed = posixFailure("cannot replace " + path, errno);
    unlink(temporary.c_str());
    return failed;
  }
  return Status();
}

Status createPosixFile(const std::string& path, std::string_view bytes) {
  // Written beside its place and linked there once whole: link() never
  // replaces a name, so whatever is at `path` stays as it was.
  std::string temporary;
  Status written =
      writeTemporaryBeside(path, wholeText(bytes), newFileMode(), &temporary);
  if (!written.ok())
    return written;
  bool linked = link(temporary.c_str(), path.c_str()) == 0;
  int linkError = errno;
  unlink(temporary.c_str());
  if (linked)
    return Status();
  if (linkError == EEXIST)
    return Status::alreadyThere(path + " is there already");
  return Status::error(posixError("cannot create " + path, linkError));
}

Status posixOutputFileProblem(const std::string& path,
                              const std::vector<std::string>& ownFiles) {
  struct stat st {};
  bool there = lstat(path.c_str(), &st) == 0;
  if (!there && errno != ENOENT)
    return posixFailure("cannot look at " + path, errno);
  if (there && S_ISLNK(st.st_mode))
    return Status::error(path + " is a symbolic link, not a regular file");
  if (there && !S_ISREG(st.st_mode))
    return Status::error(notRegular(path, st.st_mode));
  for (const std::string& own : ownFiles) {
    if (own.empty() || !isOwnFile(path, there ? &st : nullptr, own))
      continue;
    if (own == path)
      return Status::error(path + " is one of the door's own files");
    return Status::error(path + " is the door's own file " + own);
  }
  return Status();
}

void deletePosixFile(const std::string& path, double lockWaitSeconds,
                     int hangUpFd) {
  Status ignored;
  int fd = openRegular(path, O_RDWR | O_NOFOLLOW, &ignored);
  if (fd < 0)
    return;  // missing, a link, or not ours to delete: silent
  // Under the lock no other node is inside an operation on the file. When
  // the path names another file by now, someone deleted ours already and
  // made a fresh one, which stays.
  if (lockWholeFile(fd, path, lockWaitSeconds, F_WRLCK, hangUpFd).ok() &&
      pathNamesFile(path, fd))
    unlink(path.c_str());
  closeFd(fd);
}

Status posixDataFileProblem(const std::string& path, double lockWaitSeconds) {
  std::string folder = folderOf(path);
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) {
    if (errno != ENOENT)
      return posixFailure("cannot look at " + path, errno);
    // Missing: the first visit creates it in the folder.
    if (access(folder.c_str(), W_OK | X_OK) != 0) {
      return Status::error(posixError(
          path + " is missing and cannot be created in " + folder, errno));
    }
  } else if (S_ISLNK(st.st_mode)) {
    return Status::error(followsNoLink(path));
  } else if (!S_ISREG(st.st_mode)) {
    return Status::error(notRegular(path, st.st_mode));
  } else {
    Status opened;
    int fd = openRegular(path, O_RDWR | O_NOFOLLOW, &opened);
    if (fd < 0)
      return opened;
    Status locked = lockWholeFile(fd, path, lockWaitSeconds);
    closeFd(fd);
    if (!locked.ok())
      return locked;
  }
  struct statvfs fs {};
  if (statvfs(folder.c_str(), &fs) == 0) {
    unsigned long long blocks = geteuid() == 0 ? fs.f_bfree : fs.f_bavail;
    if (blocks * fs.f_frsize < kLeastFreeBytes)
      return Status::error("the filesystem that holds " + path + " is full");
  }
  return Status();
}

Status PosixFiles::listFolder(const std::string& path,
                              std::vector<std::string>* names) {
  DIR* folder = opendir(path.c_str());
  if (folder == nullptr)
    return posixFailure("cannot list " + path, errno);
  std::vector<std::string> found;
  for (;;) {
    errno = 0;  // readdir tells its end from a failure only by errno
    dirent* entry = readdir(folder);
    if (entry == nullptr)
      break;
    std::string name = entry->d_name;
    if (name != "." && name != "..")
      found.push_back(std::move(name));
  }
  Status listed =
      errno == 0 ? Status() : posixFailure("cannot list " + path, errno);
  closedir(folder);
  if (listed.ok())
    *names = std::move(found);
  return listed;
}

bool PosixFiles::isFolder(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

Status PosixFiles::modificationTime(const std::string& path, double* seconds) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0)
    return posixFailure("cannot look at " + path, errno);
  *seconds = static_cast<double>(st.st_mtim.tv_sec) +
             static_cast<double>(st.st_mtim.tv_nsec) / 1e9;
  return Status();
}
