// Files of fixed-length records on POSIX, each held under an exclusive
// lock for the span of one operation, so the nodes of a BBS that share one
// folder never interleave their reads and writes.
#ifndef PLATFORM_POSIX_RECORD_FILE_H_
#define PLATFORM_POSIX_RECORD_FILE_H_

#include <cstddef>
#include <memory>
#include <string>

#include "platform/platform.h"

// Opens (creating when missing) and locks a file of recordSize-byte
// records, waiting for other nodes to let go. When another node deletes the
// file meanwhile, the fresh file is opened instead. Null + *err on failure.
std::unique_ptr<RecordFile> openPosixRecordFile(const std::string& path,
                                                size_t recordSize,
                                                std::string* err);

// Deletes a file by unlink under its lock, so no other node is inside an
// operation on it. Every failure is silent.
void deletePosixFile(const std::string& path);

#endif  // PLATFORM_POSIX_RECORD_FILE_H_
