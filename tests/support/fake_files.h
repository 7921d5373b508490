// The door's files for tests: contents in a map, folders declared or
// implied by the files in them, and switches for files that cannot be
// opened or written and for what the sysop's check finds in the way.
#ifndef TESTS_SUPPORT_FAKE_FILES_H_
#define TESTS_SUPPORT_FAKE_FILES_H_

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/files.h"
#include "tests/support/fake_clock.h"

class FakeFiles : public Files {
 public:
  // ---- What a test scripts and reads ---------------------------------
  std::map<std::string, std::string> contents;  // path -> bytes
  std::set<std::string> unopenable;  // openRecordFile / readTextFile fail
  std::set<std::string> unwritable;  // writeRecord and the writes fail
  // Folders, with names listed in them besides the files of `contents`
  // that lie directly inside ("." holds the files without a slash). A
  // file's folder is listed even when it is not declared here, but only
  // declared folders are folders to isFolder.
  std::map<std::string, std::vector<std::string>> folders;
  // A path in `links` is a symbolic link (and is neither read nor written
  // over).
  std::set<std::string> links;
  // When each file was last written (seconds since the epoch); a file not
  // listed has no time to tell.
  std::map<std::string, double> modified;
  // What dataFileProblem and outputFileProblem find for each path (ok for
  // any other), and the door's own files outputFileProblem was last asked
  // about.
  std::map<std::string, std::string> dataFileProblems;
  std::map<std::string, std::string> outputFileProblems;
  std::vector<std::string> ownFilesAsked;

  std::vector<std::string> deleted;  // paths deleteFile was called with
  std::map<std::string, int> opens;  // record file opens, by path
  // The time a record file's reading takes on `readClock` (when set), per
  // record: a long file's scan takes time as a real one would. And the
  // records read so far.
  FakeClock* readClock = nullptr;
  double secondsPerRecordRead = 0;
  size_t recordsRead = 0;
  std::set<std::string> privateFiles;  // made by createPrivateFile

  // ---- Files ---------------------------------------------------------
  Status readTextFile(const std::string& path, size_t maxBytes,
                      std::string* text) override;
  Status openRecordFile(const std::string& path, size_t recordSize,
                        std::unique_ptr<RecordFile>* file) override;
  Status openRecordFileToRead(const std::string& path, size_t recordSize,
                              std::unique_ptr<RecordFile>* file) override;
  void deleteFile(const std::string& path) override;
  Status writeWholeFile(const std::string& path,
                        std::string_view bytes) override;
  // The file is written once `make` is done; for a path in `unwritable`
  // every piece is refused.
  Status writeWholeFileInPieces(const std::string& path,
                                const TextMaker& make) override;
  Status createNewFile(const std::string& path,
                       std::string_view bytes) override;
  Status createPrivateFile(const std::string& path,
                           std::string_view bytes) override;
  Status readDataFile(const std::string& path, size_t maxBytes,
                      std::string* bytes) override;
  Status moveFile(const std::string& from, const std::string& to) override;
  Status removeFile(const std::string& path) override;
  // A folder is made in `folders`; a path in `contents` is no folder, and
  // one in `unwritable` cannot be made.
  Status makeFolder(const std::string& path) override;
  Status listFolder(const std::string& path,
                    std::vector<std::string>* names) override;
  bool isFolder(const std::string& path) override;
  Status modificationTime(const std::string& path, double* seconds) override;
  Status dataFileProblem(const std::string& path) override;
  Status outputFileProblem(const std::string& path,
                           const std::vector<std::string>& ownFiles) override;
};

#endif  // TESTS_SUPPORT_FAKE_FILES_H_
