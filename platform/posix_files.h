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

#include "platform/platform.h"

// How long an operation waits for another node to let go of a file.
constexpr double kLockWaitSeconds = 5.0;

// Reads at most maxBytes of a regular file. False + *err with the reason.
bool readPosixTextFile(const std::string& path, size_t maxBytes,
                       std::string* text, std::string* err);

// Opens (creating when missing) and locks a regular file of recordSize-byte
// records, waiting up to lockWaitSeconds for other nodes to let go. When
// another node deletes the file meanwhile, the fresh file is opened
// instead. Null + *err with the reason when the file cannot be opened, is
// a symbolic link or no regular file, stays locked, or the wait is cut
// short by a door signal or by the hang-up of the caller's line, whose
// descriptor is hangUpFd (-1: none).
std::unique_ptr<RecordFile> openPosixRecordFile(
    const std::string& path, size_t recordSize, std::string* err,
    double lockWaitSeconds = kLockWaitSeconds, int hangUpFd = -1);

// Opens a regular file of recordSize-byte records for reading only, not
// through a symbolic link and never creating it, under a shared lock:
// waits up to lockWaitSeconds for an operation that holds the exclusive
// one. A reading that goes on for long lets the lock go for a moment now
// and then between reads, so a visit waiting for it is not kept waiting
// long; each record read is whole, as it was when read. Null + *err with
// the reason otherwise; *missing tells whether the file is simply not
// there.
std::unique_ptr<RecordFile> openPosixRecordFileToRead(
    const std::string& path, size_t recordSize, bool* missing, std::string* err,
    double lockWaitSeconds = kLockWaitSeconds);

// Makes `bytes` the whole of the file at `path` in one step: written to a
// temporary file in the same folder, flushed to disk, then renamed over
// `path` (which keeps its mode when it was there). False + *err, with
// `path` as it was, when any step fails.
bool writePosixFileAtomically(const std::string& path, std::string_view bytes,
                              std::string* err);

// Writes a new file at `path`, with the mode an ordinary new file gets:
// written to a temporary file in the same folder, flushed to disk, then
// linked to `path`, which fails when anything is there. False + *err
// (with *existed set in that case) and nothing left behind otherwise.
bool createPosixFile(const std::string& path, std::string_view bytes,
                     bool* existed, std::string* err);

// Reads at most maxBytes of a regular file that is not a symbolic link.
// False + *err with the reason; *missing when nothing is at the path.
bool readPosixDataFile(const std::string& path, size_t maxBytes,
                       std::string* bytes, bool* missing, std::string* err);

// Creates a new file of mode 0600 (O_CREAT | O_EXCL, so never through a
// link and never over anything) holding `bytes`, flushed to disk. False +
// *err, with nothing left behind, when any step fails.
bool createPosixPrivateFile(const std::string& path, std::string_view bytes,
                            std::string* err);

// Renames `from` to `to` without replacing anything at `to`. False + *err.
bool movePosixFile(const std::string& from, const std::string& to,
                   std::string* err);

// unlink: removes the name (a link itself, never what it points to).
// False + *err.
bool removePosixFile(const std::string& path, std::string* err);

// mkdir -p (the modes the umask leaves) unless a folder is there; a
// link to a folder is no folder here. False + *err.
bool makePosixFolder(const std::string& path, std::string* err);

// What stands in the way of replacing the file at `path` with a text of
// the sysop's (see Platform::outputFileProblem): "" for a new file or a
// regular file, no link, that is none of `ownFiles`.
std::string posixOutputFileProblem(const std::string& path,
                                   const std::vector<std::string>& ownFiles);

// Deletes a file by unlink under its lock, so no other node is inside an
// operation on it; the lock wait ends as openPosixRecordFile's does. A
// symbolic link is left alone. Every failure is silent.
void deletePosixFile(const std::string& path,
                     double lockWaitSeconds = kLockWaitSeconds,
                     int hangUpFd = -1);

// What stands in the way of a visit's use of a record file, without
// creating or changing it (its lock is taken and let go): "" when nothing.
std::string posixDataFileProblem(const std::string& path,
                                 double lockWaitSeconds = kLockWaitSeconds);

#endif  // PLATFORM_POSIX_FILES_H_
