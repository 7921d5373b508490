// The door's files: the text files start-up reads, the record files of the
// scores and the day's plays under their locks, whole-file writes for the
// sysop's bulletins, the league's files and folders, and what the sysop's
// check asks of them. Every operation returns a Status. POSIX:
// posix_files.cc.
#ifndef PLATFORM_FILES_H_
#define PLATFORM_FILES_H_

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/status.h"

// A file of fixed-length records, opened for one operation. While the object
// lives it holds an exclusive advisory lock on the file, so several door
// processes on one folder never interleave; the destructor closes it.
class RecordFile {
 public:
  virtual ~RecordFile() = default;

  // Number of whole records; a partial record at the end is not counted.
  virtual size_t recordCount() = 0;

  // Reads record n (1-based, at most recordCount()).
  virtual Status readRecord(size_t n, std::string* bytes) = 0;

  // Reads `count` records from record `first` (1-based; first + count - 1
  // at most recordCount()) into *bytes, one after another. A file layer
  // that can should do it in one read: a scan of thousands of callers reads
  // the file in chunks through this.
  virtual Status readRecords(size_t first, size_t count, std::string* bytes) {
    bytes->clear();
    std::string record;
    for (size_t n = first; n < first + count; ++n) {
      Status got = readRecord(n, &record);
      if (!got.ok())
        return got;
      bytes->append(record);
    }
    return Status();
  }

  // For a reading under a shared lock (Files::openRecordFileToRead): lets
  // the lock go while the reader does other work, such as writing out what
  // it read, so that no visit waits on it meanwhile; the next read takes
  // it again, waiting as the opening does. Records read before and after
  // may come from different moments. Nothing for any other file.
  virtual void letGo() {}

  // Writes record n (1-based, at most recordCount() + 1) in one positioned
  // write of the whole record. A record written after a partial tail lands
  // at its aligned offset, over the partial bytes. An error also on a short
  // write.
  virtual Status writeRecord(size_t n, std::string_view bytes) = 0;

  // Empties the file while the lock is held (what deleting and creating it
  // again would do, without a window for another node).
  virtual Status truncate() = 0;
};

// Where a text made piece by piece goes, a piece at a time in order: false
// when the piece could not be taken, and the maker stops.
using TextSink = std::function<bool(std::string_view piece)>;
// What makes such a text: gives its pieces to the sink; an error when it
// cannot make the rest.
using TextMaker = std::function<Status(const TextSink& sink)>;

// The maker of a text already made: all of `bytes` as one piece. The bytes
// must outlive the maker.
inline TextMaker wholeText(std::string_view bytes) {
  return [bytes](const TextSink& sink) {
    sink(bytes);
    return Status();
  };
}

class Files {
 public:
  virtual ~Files() = default;

  // ---- Start-up's text files and the data files ------------------------
  // Reads at most maxBytes of a regular text file, never waiting for one
  // that is a FIFO or a device.
  virtual Status readTextFile(const std::string& path, size_t maxBytes,
                              std::string* text) = 0;
  // Opens (creating when missing) a regular file of recordSize-byte
  // records, not through a symbolic link, and locks it, waiting a few
  // seconds at most for another node. *file stays null on failure.
  virtual Status openRecordFile(const std::string& path, size_t recordSize,
                                std::unique_ptr<RecordFile>* file) = 0;
  // Opens an existing record file for reading only, never creating it,
  // under a lock shared with other readers, waiting a few seconds at most
  // for a visit's operation on it. A long reading lets the lock go now and
  // then between reads, so no visit waits on it for long: every record
  // read is whole, as it was when read, though records read far apart
  // may come from different moments. isNotFound() when the file is simply
  // not there.
  virtual Status openRecordFileToRead(const std::string& path,
                                      size_t recordSize,
                                      std::unique_ptr<RecordFile>* file) = 0;
  // Deletes a file by the system call, holding its lock while it does so, so
  // no other node is inside an operation on it. Failures are silent.
  virtual void deleteFile(const std::string& path) = 0;

  // ---- Whole files ---------------------------------------------------
  // Makes `bytes` the whole of the file at `path` at once: a reader sees
  // the old file or the new one, never a part.
  virtual Status writeWholeFile(const std::string& path,
                                std::string_view bytes) = 0;
  // The same for a text made piece by piece: each piece `make` gives its
  // sink is written as it comes, and the pieces become the whole file at
  // once when `make` returns ok. When `make` fails or a piece cannot be
  // written, nothing of the new text is left and the old file stays as it
  // was; the error is the write's, or else `make`'s.
  virtual Status writeWholeFileInPieces(const std::string& path,
                                        const TextMaker& make) = 0;
  // Writes a new file at `path` whole or not at all, never replacing what
  // is there: with anything at `path` (a file, a link, a folder) it
  // changes nothing and fails with isAlreadyThere(). Any other failure
  // leaves no part of the file behind.
  virtual Status createNewFile(const std::string& path,
                               std::string_view bytes) = 0;
  // Creates a new file readable and writable by its owner alone, holding
  // `bytes`. Fails when anything is at the path already, a symbolic link
  // included; a failure leaves nothing behind.
  virtual Status createPrivateFile(const std::string& path,
                                   std::string_view bytes) = 0;
  // Reads at most maxBytes of a regular file, never through a symbolic link
  // and never waiting for a FIFO or a device. isNotFound() when nothing is
  // at the path.
  virtual Status readDataFile(const std::string& path, size_t maxBytes,
                              std::string* bytes) = 0;
  // Gives the file (or link) at `from` the name `to` in one step, on one
  // filesystem, when nothing has that name yet.
  virtual Status moveFile(const std::string& from, const std::string& to) = 0;
  // Removes the name from its folder (a file the door need not lock, such
  // as a packet the mailer brought).
  virtual Status removeFile(const std::string& path) = 0;

  // ---- Folders and file times ----------------------------------------
  // Makes the folder, and the folders above it that are missing, unless it
  // is there already. An error when it cannot, or when something else than
  // a folder has the name.
  virtual Status makeFolder(const std::string& path) = 0;
  // Names in a folder (without "." and ".."), for finding a file whose name
  // differs in letter case. An error when the path is no folder.
  virtual Status listFolder(const std::string& path,
                            std::vector<std::string>* names) = 0;
  // True when the path names a folder.
  virtual bool isFolder(const std::string& path) = 0;
  // When the file was last written, in seconds since the epoch; an error
  // when that cannot be told.
  virtual Status modificationTime(const std::string& path, double* seconds) = 0;

  // ---- For the sysop's check and bulletins ---------------------------
  // What stands in the way of a visit's use of a record file: a folder in
  // which it cannot be created, a link or no regular file, no write
  // permission, a lock held for long, a full filesystem. Ok for nothing.
  // Creates and changes nothing.
  virtual Status dataFileProblem(const std::string& path) = 0;
  // What stands in the way of making a text of the sysop's the whole of
  // the file at `path`: ok for a new file, or for a regular file (not a
  // symbolic link) that is none of `ownFiles`, the door's own (the same
  // file, or one of the same name in the same folder in any letter case);
  // else the reason. Creates and changes nothing.
  virtual Status outputFileProblem(
      const std::string& path, const std::vector<std::string>& ownFiles) = 0;
};

#endif  // PLATFORM_FILES_H_
