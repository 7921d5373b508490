// A visit on the real files of a door folder with one call of them broken
// (a forwarding wrapper over the POSIX files): what a fault does to the
// files on disk, not only to the fake's map.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "door/ending.h"
#include "platform/posix_files.h"
#include "scores/score_file.h"
#include "tests/platform/posix_test_support.h"
#include "tests/support/door_fixture.h"
#include "tests/support/seam_wrappers.h"
#include "visit/daily_plays.h"
#include "visit/endings.h"

namespace {

// The score file stays locked by another node the first time a visit
// opens it; every other call is the real one.
struct StalledScoreFile : FilesWrapper {
  using FilesWrapper::FilesWrapper;
  int opens = 0;  // of the score file

  Status openRecordFile(const std::string& path, size_t recordSize,
                        std::unique_ptr<RecordFile>* file) override {
    if (path == kScoreFilePath && opens++ == 0) {
      return Status::error(std::string(kScoreFilePath) +
                           " stayed locked by another process for 5 seconds");
    }
    return FilesWrapper::openRecordFile(path, recordSize, file);
  }
};

// The working folder of the test, for the door's relative file names.
struct InFolder {
  explicit InFolder(const std::string& path) {
    old = std::filesystem::current_path();
    std::filesystem::current_path(path);
  }
  ~InFolder() { std::filesystem::current_path(old); }
  std::filesystem::path old;
};

TEST(RealFiles, AScoreFileThatFailsEndsTheVisitAndLeavesThePlayLogWritten) {
  TempFolder folder;
  InFolder inside(folder.path);
  PosixFiles real(0.5, [] { return -1; });
  StalledScoreFile files(real);
  FakePlatform platform;
  RandomSource random;
  Visit visit{withSeam(platform.seams(), files), random};
  setUpRemoteCaller(visit.door, platform, "JOE CALLER");

  // The day's play is counted on disk; the score lookup after it fails.
  checkDailyPlays(visit.door);
  EXPECT_EQ(endingOf([&] { lookupScoreRecord(visit.door, visit.scores, 0); }),
            Ending::kFileFault);
  platform.console.type(platform.clock.now + 1, "\r");  // leaves the viewer
  EXPECT_EQ(endVisit(visit, Ending::kFileFault), 0);

  std::ifstream log(folder.file("TODAY.DAT"), std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(log), {}),
            "JOE CALLER          12-22-2026");
  // The ending's viewer and recording do not try the file again, so
  // nothing made it: no second wait on another node's lock.
  EXPECT_EQ(files.opens, 1);
  EXPECT_FALSE(std::filesystem::exists(folder.file("PELKORN.DAT")));
  ASSERT_EQ(platform.log.lines.size(), 1u);
  EXPECT_EQ(platform.log.lines[0],
            "the visit of JOE CALLER cannot use its file: PELKORN.DAT stayed "
            "locked by another process for 5 seconds");
  EXPECT_NE(platform.line.out.find("Returning to"), std::string::npos);
}

}  // namespace
