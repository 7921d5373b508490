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
#include <vector>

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
  std::string records(size_t{3} * 113, 'r');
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
  writeFile(path, std::string(size_t{100} * 113, 'r'));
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

TEST(PosixReading, ANewFileNeverReplacesWhatIsThere) {
  TempFolder folder;
  auto platform = makePosixPlatform(quietOptions());
  std::string err;
  bool existed = true;

  // A folder, made once and then taken as it is.
  std::string door = folder.file("door");
  ASSERT_TRUE(platform->makeFolder(door, &err)) << err;
  ASSERT_TRUE(platform->makeFolder(door, &err)) << err;

  mode_t mask = umask(022);
  ASSERT_TRUE(
      platform->createNewFile(door + "/PELKORN.CFG", "items\n", &existed, &err))
      << err;
  umask(mask);
  EXPECT_FALSE(existed);
  EXPECT_EQ(fileBytes(door + "/PELKORN.CFG"), "items\n");
  EXPECT_EQ(statOf(door + "/PELKORN.CFG").st_mode & 0777, 0644u);

  // Whatever has the name stays: a file, a link to nowhere (which is not
  // followed to make its target), a folder. No temporary file is left.
  std::string linked = folder.file("target");
  ASSERT_EQ(symlink(linked.c_str(), folder.file("link").c_str()), 0);
  ASSERT_TRUE(platform->makeFolder(folder.file("dir"), &err));
  for (const char* name : {"door/PELKORN.CFG", "link", "dir"}) {
    SCOPED_TRACE(name);
    existed = false;
    EXPECT_FALSE(
        platform->createNewFile(folder.file(name), "other\n", &existed, &err));
    EXPECT_TRUE(existed);
  }
  EXPECT_EQ(fileBytes(door + "/PELKORN.CFG"), "items\n");
  EXPECT_FALSE(std::filesystem::exists(linked));
  // A file is no folder to make.
  EXPECT_FALSE(platform->makeFolder(door + "/PELKORN.CFG", &err));
  EXPECT_NE(err.find("not a folder"), std::string::npos) << err;
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(door))
    names.push_back(entry.path().filename());
  EXPECT_EQ(names, std::vector<std::string>{"PELKORN.CFG"});
}

TEST(PosixLeagueFiles, DataFilesAreReadOnlyWhenRegularAndNoLink) {
  TempFolder folder;
  auto platform = makePosixPlatform(quietOptions());
  std::string bytes, err;
  bool missing = false;
  writeFile(folder.file("packet"), "0123456789");
  ASSERT_TRUE(
      platform->readDataFile(folder.file("packet"), 4, &bytes, &missing, &err))
      << err;
  EXPECT_EQ(bytes, "0123");
  EXPECT_FALSE(missing);

  EXPECT_FALSE(
      platform->readDataFile(folder.file("none"), 4, &bytes, &missing, &err));
  EXPECT_TRUE(missing);
  ASSERT_EQ(symlink("packet", folder.file("link").c_str()), 0);
  EXPECT_FALSE(
      platform->readDataFile(folder.file("link"), 4, &bytes, &missing, &err));
  EXPECT_FALSE(missing);
  EXPECT_NE(err.find("symbolic link"), std::string::npos) << err;
  ASSERT_EQ(mkfifo(folder.file("fifo").c_str(), 0644), 0);
  Clock::time_point start = Clock::now();
  EXPECT_FALSE(
      platform->readDataFile(folder.file("fifo"), 4, &bytes, &missing, &err));
  EXPECT_LT(secondsSince(start), 0.5);
  EXPECT_NE(err.find("FIFO"), std::string::npos) << err;
}

TEST(PosixLeagueFiles, APrivateFileIsTheOwnersAloneAndNeverWrittenOverALink) {
  TempFolder folder;
  auto platform = makePosixPlatform(quietOptions());
  std::string err;
  mode_t mask = umask(0);  // even with nothing masked
  bool made = platform->createPrivateFile(folder.file("KEY"), "secret", &err);
  umask(mask);
  ASSERT_TRUE(made) << err;
  EXPECT_EQ(statOf(folder.file("KEY")).st_mode & 0777, 0600u);
  EXPECT_EQ(fileBytes(folder.file("KEY")), "secret");

  // Nothing at the path is written over: a file, or a link to where a key
  // must never go, dangling or not.
  EXPECT_FALSE(platform->createPrivateFile(folder.file("KEY"), "other", &err));
  EXPECT_EQ(fileBytes(folder.file("KEY")), "secret");
  ASSERT_EQ(symlink(folder.file("target").c_str(), folder.file("LINK").c_str()),
            0);
  EXPECT_FALSE(platform->createPrivateFile(folder.file("LINK"), "k", &err));
  EXPECT_FALSE(std::filesystem::exists(folder.file("target")));
}

TEST(PosixLeagueFiles, MovesReplaceNothingAndFoldersAreMadeWithTheirParents) {
  TempFolder folder;
  auto platform = makePosixPlatform(quietOptions());
  std::string err;
  ASSERT_TRUE(platform->makeFolder(folder.file("league/in/refused"), &err))
      << err;
  EXPECT_TRUE(platform->makeFolder(folder.file("league/in"), &err)) << err;
  writeFile(folder.file("league/in/p.json"), "new");
  writeFile(folder.file("league/in/refused/p.json"), "old");
  EXPECT_FALSE(platform->makeFolder(folder.file("league/in/p.json"), &err));
  EXPECT_NE(err.find("not a folder"), std::string::npos) << err;

  EXPECT_FALSE(platform->moveFile(folder.file("league/in/p.json"),
                                  folder.file("league/in/refused/p.json"),
                                  &err));
  EXPECT_EQ(fileBytes(folder.file("league/in/refused/p.json")), "old");
  ASSERT_TRUE(platform->moveFile(folder.file("league/in/p.json"),
                                 folder.file("league/in/refused/p.json.1"),
                                 &err))
      << err;
  EXPECT_EQ(fileBytes(folder.file("league/in/refused/p.json.1")), "new");
  EXPECT_FALSE(std::filesystem::exists(folder.file("league/in/p.json")));

  ASSERT_TRUE(
      platform->removeFile(folder.file("league/in/refused/p.json"), &err));
  EXPECT_FALSE(
      platform->removeFile(folder.file("league/in/refused/p.json"), &err));
}

}  // namespace
