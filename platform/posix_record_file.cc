#include "platform/posix_record_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <string_view>

#include "platform/posix_line.h"

namespace {

// An exclusive lock on the whole file, waiting for other nodes to let go.
// Where the system has them, the lock belongs to this open file (an "open
// file description" lock) rather than to the process: a classic POSIX lock
// would vanish as soon as any other descriptor of the same file in this
// process is closed, say by readTextFile. Both kinds exclude each other
// between processes.
bool lockWholeFile(int fd) {
#ifdef F_OFD_SETLKW
  constexpr int kLockAndWait = F_OFD_SETLKW;
#else
  constexpr int kLockAndWait = F_SETLKW;
#endif
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 0;  // to the end, however far it grows
  lock.l_pid = 0;  // required for open file description locks
  while (fcntl(fd, kLockAndWait, &lock) != 0) {
    if (errno != EINTR)
      return false;
  }
  return true;
}

// True when `path` still names the file open on `fd`: another node may
// have deleted it while this one waited for the lock.
bool pathNamesFile(const std::string& path, int fd) {
  struct stat opened {
  }, named{};
  return fstat(fd, &opened) == 0 && stat(path.c_str(), &named) == 0 &&
         opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

class PosixRecordFile : public RecordFile {
 public:
  PosixRecordFile(int fd, std::string path, size_t recordSize)
      : fd_(fd), path_(std::move(path)), recordSize_(recordSize) {}
  ~PosixRecordFile() override { closeFd(fd_); }  // also drops the lock
  PosixRecordFile(const PosixRecordFile&) = delete;
  PosixRecordFile& operator=(const PosixRecordFile&) = delete;

  size_t recordCount() override {
    struct stat st {};
    if (fstat(fd_, &st) != 0 || st.st_size < 0)
      return 0;
    return static_cast<size_t>(st.st_size) / recordSize_;
  }

  bool readRecord(size_t n, std::string* bytes, std::string* err) override {
    return readRecords(n, 1, bytes, err);
  }

  bool readRecords(size_t first, size_t count, std::string* bytes,
                   std::string* err) override {
    size_t total = recordCount();
    if (first < 1 || count > total || first > total - count + 1) {
      *err = path_ + ": no records " + std::to_string(first) + " to " +
             std::to_string(first + count - 1);
      return false;
    }
    // One positioned read for the whole run of records.
    std::string buffer(count * recordSize_, '\0');
    size_t got = 0;
    while (got < buffer.size()) {
      ssize_t r = pread(fd_, buffer.data() + got, buffer.size() - got,
                        offsetOf(first) + static_cast<off_t>(got));
      if (r > 0) {
        got += static_cast<size_t>(r);
      } else if (r == 0) {
        *err = path_ + ": records from " + std::to_string(first) + " are short";
        return false;
      } else if (errno != EINTR) {
        *err = posixError("read " + path_, errno);
        return false;
      }
    }
    *bytes = std::move(buffer);
    return true;
  }

  bool writeRecord(size_t n, std::string_view bytes,
                   std::string* err) override {
    if (bytes.size() != recordSize_) {
      *err = path_ + ": a record of " + std::to_string(bytes.size()) +
             " bytes, not " + std::to_string(recordSize_);
      return false;
    }
    if (n < 1 || n > recordCount() + 1) {
      *err = path_ + ": no place for record " + std::to_string(n);
      return false;
    }
    ssize_t r;
    do {
      r = pwrite(fd_, bytes.data(), bytes.size(), offsetOf(n));
    } while (r < 0 && errno == EINTR);
    if (r < 0) {
      *err = posixError("write " + path_, errno);
      return false;
    }
    if (static_cast<size_t>(r) != bytes.size()) {
      *err = path_ + ": short write, " + std::to_string(r) + " of " +
             std::to_string(bytes.size()) + " bytes";
      return false;
    }
    return true;
  }

  bool truncate(std::string* err) override {
    int r;
    do {
      r = ftruncate(fd_, 0);
    } while (r != 0 && errno == EINTR);
    if (r != 0) {
      *err = posixError("truncate " + path_, errno);
      return false;
    }
    return true;
  }

 private:
  off_t offsetOf(size_t n) const {
    return static_cast<off_t>(n - 1) * static_cast<off_t>(recordSize_);
  }

  int fd_;
  std::string path_;
  size_t recordSize_;
};

}  // namespace

std::unique_ptr<RecordFile> openPosixRecordFile(const std::string& path,
                                                size_t recordSize,
                                                std::string* err) {
  if (recordSize == 0) {
    *err = path + ": records of 0 bytes";
    return nullptr;
  }
  // Another node may delete the file while this one waits for the lock;
  // the lock is then on a file no one will see, so start again.
  for (int attempt = 0; attempt < 100; ++attempt) {
    int fd = openRetrying(path, O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
      *err = posixError("cannot open " + path, errno);
      return nullptr;
    }
    if (!lockWholeFile(fd)) {
      *err = posixError("cannot lock " + path, errno);
      closeFd(fd);
      return nullptr;
    }
    if (pathNamesFile(path, fd)) {
      return std::make_unique<PosixRecordFile>(fd, path, recordSize);
    }
    closeFd(fd);
  }
  *err = path + ": keeps being deleted while it is opened";
  return nullptr;
}

void deletePosixFile(const std::string& path) {
  int fd = openRetrying(path, O_RDWR | O_CLOEXEC);
  if (fd < 0)
    return;  // missing, or not ours to delete: silent
  // Under the lock no other node is inside an operation on the file. When
  // the path names another file by now, someone deleted ours already and
  // made a fresh one, which stays.
  if (lockWholeFile(fd) && pathNamesFile(path, fd))
    unlink(path.c_str());
  closeFd(fd);
}
