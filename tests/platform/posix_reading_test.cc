// Reading a record file without changing it, under a shared lock, and
// writing a whole file in one step: what the sysop's bulletin needs of the
// POSIX platform.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "platform/posix_platform.h"
#include "tests/platform/posix_test_support.h"

namespace {

void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

struct stat statOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
  return st;
}

TEST(PosixReading, WaitsForAWritersLockAndChangesNothing) {
  TempFolder folder;
  std::string path = folder.file("PELKORN.DAT");
  std::string records(3 * 113, 'r');
  writeFile(path, records);
  // An old modification time, so any write would show.
  struct timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  auto platform = makePosixPlatform(quietOptions());
  bool missing = true;
  std::string err;
  {
    // A visit's operation holds the exclusive lock for 400 ms.
    LockHolder visit(path, 0, SIGTERM, 400);
    Clock::time_point start = Clock::now();
    auto file = platform->openRecordFileToRead(path, 113, &missing, &err);
    ASSERT_NE(file, nullptr) << err;
    EXPECT_GE(secondsSince(start), 0.3);
    EXPECT_FALSE(missing);
    EXPECT_EQ(file->recordCount(), 3u);
    std::string bytes;
    ASSERT_TRUE(file->readRecords(1, 3, &bytes, &err)) << err;
    EXPECT_EQ(bytes, records);
    // Another reader goes along at once.
    start = Clock::now();
    EXPECT_NE(platform->openRecordFileToRead(path, 113, &missing, &err),
              nullptr);
    EXPECT_LT(secondsSince(start), 0.2);
    // It cannot write through it.
    EXPECT_FALSE(file->writeRecord(1, std::string(113, 'w'), &err));
  }
  EXPECT_EQ(fileBytes(path), records);
  EXPECT_EQ(statOf(path).st_mtim.tv_sec, 1000000000);
}

// A reading that goes on and on (a bulletin of a huge file) lets a visit
// that waits for the exclusive lock take its turn in a moment, and reads
// on afterwards, the visit's record as the visit left it.
TEST(PosixReading, ALongReadingLetsAVisitTakeItsTurn) {
  TempFolder folder;
  std::string path = folder.file("PELKORN.DAT");
  writeFile(path, std::string(100 * 113, 'r'));
  auto platform = makePosixPlatform(quietOptions());
  bool missing = true;
  std::string err;
  auto reader = platform->openRecordFileToRead(path, 113, &missing, &err);
  ASSERT_NE(reader, nullptr) << err;

  std::atomic<double> visitWaited{-1};
  std::thread visit([&] {
    std::string why;
    Clock::time_point start = Clock::now();
    auto file = platform->openRecordFile(path, 113, &why);
    if (file == nullptr)
      return;
    visitWaited = secondsSince(start);
    file->writeRecord(1, std::string(113, 'v'), &why);
  });
  std::string bytes;
  Clock::time_point start = Clock::now();
  while (visitWaited < 0 && secondsSince(start) < 3) {
    ASSERT_TRUE(reader->readRecords(1, 100, &bytes, &err)) << err;
  }
  visit.join();
  EXPECT_GE(visitWaited, 0.0);
  EXPECT_LT(visitWaited, 0.5);  // of a wait bounded at five seconds
  ASSERT_TRUE(reader->readRecords(1, 1, &bytes, &err)) << err;
  EXPECT_EQ(bytes, std::string(113, 'v'));
}

TEST(PosixReading, MissingFilesLinksAndFifosAreNotRead) {
  TempFolder folder;
  auto platform = makePosixPlatform(quietOptions());
  bool missing = false;
  std::string err;
  std::string path = folder.file("PELKORN.DAT");
  EXPECT_EQ(platform->openRecordFileToRead(path, 113, &missing, &err), nullptr);
  EXPECT_TRUE(missing);
  EXPECT_FALSE(std::filesystem::exists(path));  // not created

  writeFile(folder.file("elsewhere"), std::string(113, 'x'));
  ASSERT_EQ(symlink(folder.file("elsewhere").c_str(), path.c_str()), 0);
  EXPECT_EQ(platform->openRecordFileToRead(path, 113, &missing, &err), nullptr);
  EXPECT_FALSE(missing);
  EXPECT_NE(err.find("symbolic link"), std::string::npos) << err;

  std::string fifo = folder.file("TODAY.DAT");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  Clock::time_point start = Clock::now();
  EXPECT_EQ(platform->openRecordFileToRead(fifo, 30, &missing, &err), nullptr);
  EXPECT_LT(secondsSince(start), 0.5);
  EXPECT_NE(err.find("FIFO"), std::string::npos) << err;
}

TEST(PosixReading, AWholeFileIsWrittenInOneStep) {
  TempFolder folder;
  auto platform = makePosixPlatform(quietOptions());
  std::string path = folder.file("oil.ans");
  std::string err;

  // A new file gets the mode of any new file.
  mode_t mask = umask(022);
  ASSERT_TRUE(platform->writeWholeFile(path, "first", &err)) << err;
  umask(mask);
  EXPECT_EQ(fileBytes(path), "first");
  EXPECT_EQ(statOf(path).st_mode & 0777, 0644u);

  // A reader that has the old file open keeps reading the old one: the
  // new text arrives as a new file under the same name, with the old mode.
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);
  std::ifstream reader(path, std::ios::binary);
  ino_t before = statOf(path).st_ino;
  ASSERT_TRUE(platform->writeWholeFile(path, "second, longer", &err)) << err;
  EXPECT_EQ(fileBytes(path), "second, longer");
  EXPECT_NE(statOf(path).st_ino, before);
  EXPECT_EQ(statOf(path).st_mode & 0777, 0640u);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(reader), {}), "first");

  // A folder that is not there: an error, and nothing left behind.
  EXPECT_FALSE(
      platform->writeWholeFile(folder.file("none/oil.ans"), "x", &err));
  EXPECT_NE(err.find("none"), std::string::npos) << err;
  size_t entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path)) {
    (void)entry;
    ++entries;
  }
  EXPECT_EQ(entries, 1u);  // oil.ans alone, no temporary file
}

}  // namespace
