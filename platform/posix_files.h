// The door's files on POSIX: the two text files it reads at start-up and
// the two files of fixed-length records it keeps in its folder. Every one
// is opened without blocking and must be a regular file: a FIFO, a device
// or a folder in a file's place is a failure with its reason, never a
// wait. The record files are not followed through symbolic links, and each
// is held under an exclusive lock for the span of one operation, so the
// nodes of a BBS that share one folder never interleave their reads and
// writes; waiting for that lock is bounded and gives way to the door's
// signals.
#ifndef PLATFORM_POSIX_FILES_H_
#define PLATFORM_POSIX_FILES_H_

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/files.h"
#include "platform/posix_options.h"

// Reads at most maxBytes of a regular file.
Status readPosixTextFile(const std::string& path, size_t maxBytes,
                         std::string* text);

// Opens (creating when missing) and locks a regular file of recordSize-byte
// records, waiting up to lockWaitSeconds for other nodes to let go. When
// another node deletes the file meanwhile, the fresh file is opened
// instead. An error, *file null, when the file cannot be opened, is a
// symbolic link or no regular file, stays locked, or the wait is cut short
// by a door signal or by the hang-up of the caller's line, whose
// descriptor is hangUpFd (-1: none).
Status openPosixRecordFile(const std::string& path, size_t recordSize,
                           std::unique_ptr<RecordFile>* file,
                           double lockWaitSeconds = kLockWaitSeconds,
                           int hangUpFd = -1);

// Opens a regular file of recordSize-byte records for reading only, not
// through a symbolic link and never creating it, under a shared lock:
// waits up to lockWaitSeconds for an operation that holds the exclusive
// one. A reading that goes on for long lets the lock go for a moment now
// and then between reads, so a visit waiting for it is not kept waiting
// long; each record read is whole, as it was when read. isNotFound() when
// the file is simply not there.
Status openPosixRecordFileToRead(const std::string& path, size_t recordSize,
                                 std::unique_ptr<RecordFile>* file,
                                 double lockWaitSeconds = kLockWaitSeconds);

// Makes `bytes` the whole of the file at `path` in one step: written to a
// temporary file in the same folder, flushed to disk, then renamed over
// `path` (which keeps its mode when it was there). A failure of any step
// leaves `path` as it was.
Status writePosixFileAtomically(const std::string& path,
                                std::string_view bytes);
// The same for a text made piece by piece (Files::writeWholeFileInPieces):
// each piece written to the temporary file as it comes.
Status writePosixFileAtomically(const std::string& path, const TextMaker& make);

// Writes a new file at `path`, with the mode an ordinary new file gets:
// written to a temporary file in the same folder, flushed to disk, then
// linked to `path`, which fails (isAlreadyThere()) when anything is there.
// Nothing is left behind on any failure.
Status createPosixFile(const std::string& path, std::string_view bytes);

// Reads at most maxBytes of a regular file that is not a symbolic link.
// isNotFound() when nothing is at the path.
Status readPosixDataFile(const std::string& path, size_t maxBytes,
                         std::string* bytes);

// Creates a new file of mode 0600 (O_CREAT | O_EXCL, so never through a
// link and never over anything) holding `bytes`, flushed to disk. Nothing
// is left behind when any step fails.
Status createPosixPrivateFile(const std::string& path, std::string_view bytes);

// Renames `from` to `to` without replacing anything at `to`.
Status movePosixFile(const std::string& from, const std::string& to);

// unlink: removes the name (a link itself, never what it points to).
Status removePosixFile(const std::string& path);

// mkdir -p (the modes the umask leaves) unless a folder is there; a
// link to a folder is no folder here.
Status makePosixFolder(const std::string& path);

// What stands in the way of replacing the file at `path` with a text of
// the sysop's (see Files::outputFileProblem): ok for a new file or a
// regular file, no link, that is none of `ownFiles`.
Status posixOutputFileProblem(const std::string& path,
                              const std::vector<std::string>& ownFiles);

// Deletes a file by unlink under its lock, so no other node is inside an
// operation on it; the lock wait ends as openPosixRecordFile's does. A
// symbolic link is left alone. Every failure is silent.
void deletePosixFile(const std::string& path,
                     double lockWaitSeconds = kLockWaitSeconds,
                     int hangUpFd = -1);

// What stands in the way of a visit's use of a record file, without
// creating or changing it (its lock is taken and let go): ok when nothing.
Status posixDataFileProblem(const std::string& path,
                            double lockWaitSeconds = kLockWaitSeconds);

// The door's Files on POSIX, over the functions above. A lock wait of a
// visit's own operations also ends when the caller hangs up: hangUpFd
// gives the line's descriptor for that (-1 for none).
class PosixFiles : public Files {
 public:
  PosixFiles(double lockWaitSeconds, std::function<int()> hangUpFd)
      : lockWaitSeconds_(lockWaitSeconds), hangUpFd_(std::move(hangUpFd)) {}

  Status readTextFile(const std::string& path, size_t maxBytes,
                      std::string* text) override {
    return readPosixTextFile(path, maxBytes, text);
  }
  Status openRecordFile(const std::string& path, size_t recordSize,
                        std::unique_ptr<RecordFile>* file) override {
    // A caller who hangs up while the visit waits for another node's lock
    // ends the wait at once: the visit is over.
    return openPosixRecordFile(path, recordSize, file, lockWaitSeconds_,
                               hangUpFd_());
  }
  Status openRecordFileToRead(const std::string& path, size_t recordSize,
                              std::unique_ptr<RecordFile>* file) override {
    return openPosixRecordFileToRead(path, recordSize, file, lockWaitSeconds_);
  }
  void deleteFile(const std::string& path) override {
    deletePosixFile(path, lockWaitSeconds_, hangUpFd_());
  }
  Status writeWholeFile(const std::string& path,
                        std::string_view bytes) override {
    return writePosixFileAtomically(path, bytes);
  }
  Status writeWholeFileInPieces(const std::string& path,
                                const TextMaker& make) override {
    return writePosixFileAtomically(path, make);
  }
  Status createNewFile(const std::string& path,
                       std::string_view bytes) override {
    return createPosixFile(path, bytes);
  }
  Status createPrivateFile(const std::string& path,
                           std::string_view bytes) override {
    return createPosixPrivateFile(path, bytes);
  }
  Status readDataFile(const std::string& path, size_t maxBytes,
                      std::string* bytes) override {
    return readPosixDataFile(path, maxBytes, bytes);
  }
  Status moveFile(const std::string& from, const std::string& to) override {
    return movePosixFile(from, to);
  }
  Status removeFile(const std::string& path) override {
    return removePosixFile(path);
  }
  Status makeFolder(const std::string& path) override {
    return makePosixFolder(path);
  }
  Status listFolder(const std::string& path,
                    std::vector<std::string>* names) override;
  bool isFolder(const std::string& path) override;
  Status modificationTime(const std::string& path, double* seconds) override;
  Status dataFileProblem(const std::string& path) override {
    return posixDataFileProblem(path, lockWaitSeconds_);
  }
  Status outputFileProblem(const std::string& path,
                           const std::vector<std::string>& ownFiles) override {
    return posixOutputFileProblem(path, ownFiles);
  }

 private:
  double lockWaitSeconds_;
  std::function<int()> hangUpFd_;
};

#endif  // PLATFORM_POSIX_FILES_H_
