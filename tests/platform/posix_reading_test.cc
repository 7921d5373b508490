// Reading a record file without changing it, under a shared lock, and
// writing a whole file in one step: what the sysop's bulletin needs of the
// POSIX platform.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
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
  {
    // A visit's operation holds the exclusive lock for 400 ms.
    LockHolder visit(path, 0, SIGTERM, 400);
    WallClock::time_point start = WallClock::now();
    std::unique_ptr<RecordFile> file;
    Status opened = platform->files().openRecordFileToRead(path, 113, &file);
    ASSERT_TRUE(opened.ok()) << opened.message();
    ASSERT_NE(file, nullptr);
    EXPECT_GE(secondsSince(start), 0.3);
    EXPECT_EQ(file->recordCount(), 3u);
    std::string bytes;
    Status read = file->readRecords(1, 3, &bytes);
    ASSERT_TRUE(read.ok()) << read.message();
    EXPECT_EQ(bytes, records);
    // Another reader goes along at once.
    start = WallClock::now();
    std::unique_ptr<RecordFile> other;
    EXPECT_TRUE(platform->files().openRecordFileToRead(path, 113, &other).ok());
    EXPECT_NE(other, nullptr);
    EXPECT_LT(secondsSince(start), 0.2);
    // It cannot write through it.
    EXPECT_FALSE(file->writeRecord(1, std::string(113, 'w')).ok());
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
  std::unique_ptr<RecordFile> reader;
  Status opened = platform->files().openRecordFileToRead(path, 113, &reader);
  ASSERT_TRUE(opened.ok()) << opened.message();

  std::atomic<double> visitWaited{-1};
  std::thread visit([&] {
    WallClock::time_point start = WallClock::now();
    std::unique_ptr<RecordFile> file;
    if (!platform->files().openRecordFile(path, 113, &file).ok())
      return;
    visitWaited = secondsSince(start);
    (void)file->writeRecord(1, std::string(113, 'v'));
  });
  std::string bytes;
  WallClock::time_point start = WallClock::now();
  while (visitWaited < 0 && secondsSince(start) < 3) {
    Status read = reader->readRecords(1, 100, &bytes);
    ASSERT_TRUE(read.ok()) << read.message();
  }
  visit.join();
  EXPECT_GE(visitWaited, 0.0);
  EXPECT_LT(visitWaited, 0.5);  // of a wait bounded at five seconds
  Status read = reader->readRecords(1, 1, &bytes);
  ASSERT_TRUE(read.ok()) << read.message();
  EXPECT_EQ(bytes, std::string(113, 'v'));
}

// Whether another open file could take the lock of `type` on the whole
// file at once.
bool lockFree(const std::string& path, short type) {
  int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  bool free = fd >= 0 && fcntl(fd, F_OFD_SETLK, &lock) == 0;
  if (fd >= 0)
    close(fd);
  return free;
}

// A reader that lets its lock go (while it writes out what it read) holds
// none until it reads again, and then holds it again.
TEST(PosixReading, AReaderThatLetsGoHoldsNoLockUntilItsNextRead) {
  TempFolder folder;
  std::string path = folder.file("PELKORN.DAT");
  writeFile(path, std::string(size_t{4} * 113, 'r'));
  auto platform = makePosixPlatform(quietOptions());
  std::unique_ptr<RecordFile> reader;
  ASSERT_TRUE(platform->files().openRecordFileToRead(path, 113, &reader).ok());
  std::string bytes;
  ASSERT_TRUE(reader->readRecords(1, 2, &bytes).ok());
  EXPECT_FALSE(lockFree(path, F_WRLCK));
  reader->letGo();
  EXPECT_TRUE(lockFree(path, F_WRLCK));
  ASSERT_TRUE(reader->readRecords(3, 2, &bytes).ok());
  EXPECT_EQ(bytes, std::string(size_t{2} * 113, 'r'));
  EXPECT_FALSE(lockFree(path, F_WRLCK));
  EXPECT_TRUE(lockFree(path, F_RDLCK));
  // A visit's own file keeps its lock.
  std::unique_ptr<RecordFile> visit;
  reader.reset();
  ASSERT_TRUE(platform->files().openRecordFile(path, 113, &visit).ok());
  visit->letGo();
  EXPECT_FALSE(lockFree(path, F_RDLCK));
}

TEST(PosixReading, MissingFilesLinksAndFifosAreNotRead) {
  TempFolder folder;
  auto platform = makePosixPlatform(quietOptions());
  std::unique_ptr<RecordFile> file;
  std::string path = folder.file("PELKORN.DAT");
  Status opened = platform->files().openRecordFileToRead(path, 113, &file);
  EXPECT_EQ(file, nullptr);
  EXPECT_TRUE(opened.isNotFound()) << opened.message();
  EXPECT_FALSE(std::filesystem::exists(path));  // not created

  writeFile(folder.file("elsewhere"), std::string(113, 'x'));
  ASSERT_EQ(symlink(folder.file("elsewhere").c_str(), path.c_str()), 0);
  opened = platform->files().openRecordFileToRead(path, 113, &file);
  EXPECT_EQ(file, nullptr);
  EXPECT_FALSE(opened.ok() || opened.isNotFound());
  EXPECT_NE(opened.message().find("symbolic link"), std::string::npos)
      << opened.message();

  std::string fifo = folder.file("TODAY.DAT");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  WallClock::time_point start = WallClock::now();
  opened = platform->files().openRecordFileToRead(fifo, 30, &file);
  EXPECT_EQ(file, nullptr);
  EXPECT_LT(secondsSince(start), 0.5);
  EXPECT_NE(opened.message().find("FIFO"), std::string::npos)
      << opened.message();
}

TEST(PosixReading, AWholeFileIsWrittenInOneStep) {
  TempFolder folder;
  auto platform = makePosixPlatform(quietOptions());
  std::string path = folder.file("oil.ans");

  // A new file gets the mode of any new file.
  mode_t mask = umask(022);
  Status written = platform->files().writeWholeFile(path, "first");
  umask(mask);
  ASSERT_TRUE(written.ok()) << written.message();
  EXPECT_EQ(fileBytes(path), "first");
  EXPECT_EQ(statOf(path).st_mode & 0777, 0644u);

  // A reader that has the old file open keeps reading the old one: the
  // new text arrives as a new file under the same name, with the old mode.
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);
  std::ifstream reader(path, std::ios::binary);
  ino_t before = statOf(path).st_ino;
  written = platform->files().writeWholeFile(path, "second, longer");
  ASSERT_TRUE(written.ok()) << written.message();
  EXPECT_EQ(fileBytes(path), "second, longer");
  EXPECT_NE(statOf(path).st_ino, before);
  EXPECT_EQ(statOf(path).st_mode & 0777, 0640u);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(reader), {}), "first");

  // A folder that is not there: an error, and nothing left behind.
  written = platform->files().writeWholeFile(folder.file("none/oil.ans"), "x");
  EXPECT_FALSE(written.ok());
  EXPECT_NE(written.message().find("none"), std::string::npos)
      << written.message();
  size_t entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path)) {
    (void)entry;
    ++entries;
  }
  EXPECT_EQ(entries, 1u);  // oil.ans alone, no temporary file
}

// Names in the folder, to see that no temporary file is left.
std::vector<std::string> namesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename());
  return names;
}

// A text written piece by piece becomes the file whole, or, when its maker
// fails or a piece cannot be written (a file-size limit part of the way),
// leaves the old file as it was and nothing else behind.
TEST(PosixReading, AWholeFileInPiecesIsAllOrNothing) {
  TempFolder folder;
  auto platform = makePosixPlatform(quietOptions());
  std::string path = folder.file("oil.ans");
  writeFile(path, "old");
  const std::string piece(size_t{64} * 1024, 'p');
  auto pieces = [&](int count) {
    return [&piece, count](const TextSink& sink) {
      for (int i = 0; i < count; ++i) {
        if (!sink(piece))
          return Status();
      }
      return Status();
    };
  };
  Status written = platform->files().writeWholeFileInPieces(path, pieces(3));
  ASSERT_TRUE(written.ok()) << written.message();
  EXPECT_EQ(fileBytes(path), piece + piece + piece);

  writeFile(path, "old");
  written =
      platform->files().writeWholeFileInPieces(path, [&](const TextSink& sink) {
        sink(piece);
        return Status::error("cannot read the high scores: gone");
      });
  EXPECT_EQ(written.message(), "cannot read the high scores: gone");
  EXPECT_EQ(fileBytes(path), "old");
  EXPECT_EQ(namesIn(folder.path), std::vector<std::string>{"oil.ans"});

  // In a child, whose files may grow to 200 KiB: the fourth piece fails.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);
    const rlim_t most = rlim_t{200} * 1024;
    struct rlimit limit = {most, most};
    setrlimit(RLIMIT_FSIZE, &limit);
    int offered = 0;
    Status failed = platform->files().writeWholeFileInPieces(
        path, [&](const TextSink& sink) {
          for (int i = 0; i < 10 && sink(piece); ++i)
            ++offered;
          return Status();
        });
    bool right = !failed.ok() && offered == 3 &&
                 failed.message().rfind("cannot write " + path, 0) == 0;
    _exit(right ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(fileBytes(path), "old");
  EXPECT_EQ(namesIn(folder.path), std::vector<std::string>{"oil.ans"});
}

TEST(PosixReading, ANewFileNeverReplacesWhatIsThere) {
  TempFolder folder;
  auto platform = makePosixPlatform(quietOptions());

  // A folder, made once and then taken as it is.
  std::string door = folder.file("door");
  ASSERT_TRUE(platform->files().makeFolder(door).ok());
  Status made = platform->files().makeFolder(door);
  ASSERT_TRUE(made.ok()) << made.message();

  mode_t mask = umask(022);
  Status created =
      platform->files().createNewFile(door + "/PELKORN.CFG", "items\n");
  umask(mask);
  ASSERT_TRUE(created.ok()) << created.message();
  EXPECT_EQ(fileBytes(door + "/PELKORN.CFG"), "items\n");
  EXPECT_EQ(statOf(door + "/PELKORN.CFG").st_mode & 0777, 0644u);

  // Whatever has the name stays: a file, a link to nowhere (which is not
  // followed to make its target), a folder. No temporary file is left.
  std::string linked = folder.file("target");
  ASSERT_EQ(symlink(linked.c_str(), folder.file("link").c_str()), 0);
  ASSERT_TRUE(platform->files().makeFolder(folder.file("dir")).ok());
  for (const char* name : {"door/PELKORN.CFG", "link", "dir"}) {
    SCOPED_TRACE(name);
    created = platform->files().createNewFile(folder.file(name), "other\n");
    EXPECT_TRUE(created.isAlreadyThere()) << created.message();
  }
  EXPECT_EQ(fileBytes(door + "/PELKORN.CFG"), "items\n");
  EXPECT_FALSE(std::filesystem::exists(linked));
  // A file is no folder to make.
  made = platform->files().makeFolder(door + "/PELKORN.CFG");
  EXPECT_FALSE(made.ok());
  EXPECT_NE(made.message().find("not a folder"), std::string::npos)
      << made.message();
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(door))
    names.push_back(entry.path().filename());
  EXPECT_EQ(names, std::vector<std::string>{"PELKORN.CFG"});
}

TEST(PosixLeagueFiles, DataFilesAreReadOnlyWhenRegularAndNoLink) {
  TempFolder folder;
  auto platform = makePosixPlatform(quietOptions());
  std::string bytes;
  writeFile(folder.file("packet"), "0123456789");
  Status read =
      platform->files().readDataFile(folder.file("packet"), 4, &bytes);
  ASSERT_TRUE(read.ok()) << read.message();
  EXPECT_EQ(bytes, "0123");

  read = platform->files().readDataFile(folder.file("none"), 4, &bytes);
  EXPECT_TRUE(read.isNotFound()) << read.message();
  ASSERT_EQ(symlink("packet", folder.file("link").c_str()), 0);
  read = platform->files().readDataFile(folder.file("link"), 4, &bytes);
  EXPECT_FALSE(read.ok() || read.isNotFound());
  EXPECT_NE(read.message().find("symbolic link"), std::string::npos)
      << read.message();
  ASSERT_EQ(mkfifo(folder.file("fifo").c_str(), 0644), 0);
  WallClock::time_point start = WallClock::now();
  read = platform->files().readDataFile(folder.file("fifo"), 4, &bytes);
  EXPECT_FALSE(read.ok());
  EXPECT_LT(secondsSince(start), 0.5);
  EXPECT_NE(read.message().find("FIFO"), std::string::npos) << read.message();
}

TEST(PosixLeagueFiles, APrivateFileIsTheOwnersAloneAndNeverWrittenOverALink) {
  TempFolder folder;
  auto platform = makePosixPlatform(quietOptions());
  mode_t mask = umask(0);  // even with nothing masked
  Status made =
      platform->files().createPrivateFile(folder.file("KEY"), "secret");
  umask(mask);
  ASSERT_TRUE(made.ok()) << made.message();
  EXPECT_EQ(statOf(folder.file("KEY")).st_mode & 0777, 0600u);
  EXPECT_EQ(fileBytes(folder.file("KEY")), "secret");

  // Nothing at the path is written over: a file, or a link to where a key
  // must never go, dangling or not.
  EXPECT_FALSE(
      platform->files().createPrivateFile(folder.file("KEY"), "other").ok());
  EXPECT_EQ(fileBytes(folder.file("KEY")), "secret");
  ASSERT_EQ(symlink(folder.file("target").c_str(), folder.file("LINK").c_str()),
            0);
  EXPECT_FALSE(
      platform->files().createPrivateFile(folder.file("LINK"), "k").ok());
  EXPECT_FALSE(std::filesystem::exists(folder.file("target")));
}

TEST(PosixLeagueFiles, MovesReplaceNothingAndFoldersAreMadeWithTheirParents) {
  TempFolder folder;
  auto platform = makePosixPlatform(quietOptions());
  Status made = platform->files().makeFolder(folder.file("league/in/refused"));
  ASSERT_TRUE(made.ok()) << made.message();
  made = platform->files().makeFolder(folder.file("league/in"));
  EXPECT_TRUE(made.ok()) << made.message();
  writeFile(folder.file("league/in/p.json"), "new");
  writeFile(folder.file("league/in/refused/p.json"), "old");
  made = platform->files().makeFolder(folder.file("league/in/p.json"));
  EXPECT_FALSE(made.ok());
  EXPECT_NE(made.message().find("not a folder"), std::string::npos)
      << made.message();

  EXPECT_FALSE(platform->files()
                   .moveFile(folder.file("league/in/p.json"),
                             folder.file("league/in/refused/p.json"))
                   .ok());
  EXPECT_EQ(fileBytes(folder.file("league/in/refused/p.json")), "old");
  Status moved =
      platform->files().moveFile(folder.file("league/in/p.json"),
                                 folder.file("league/in/refused/p.json.1"));
  ASSERT_TRUE(moved.ok()) << moved.message();
  EXPECT_EQ(fileBytes(folder.file("league/in/refused/p.json.1")), "new");
  EXPECT_FALSE(std::filesystem::exists(folder.file("league/in/p.json")));

  ASSERT_TRUE(platform->files()
                  .removeFile(folder.file("league/in/refused/p.json"))
                  .ok());
  Status removed =
      platform->files().removeFile(folder.file("league/in/refused/p.json"));
  EXPECT_TRUE(removed.isNotFound()) << removed.message();
}

}  // namespace
