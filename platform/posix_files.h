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
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"

// How long an operation waits for another node to let go of a file.
constexpr double kLockWaitSeconds = 5.0;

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
// the sysop's (see Platform::outputFileProblem): ok for a new file or a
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

#endif  // PLATFORM_POSIX_FILES_H_
