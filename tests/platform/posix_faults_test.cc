// The POSIX platform when the system is not as it should be: FIFOs,
// folders, devices and links in place of the door's files, locks held too
// long, a console nobody reads, closed standard descriptors, and the
// reasons that go to the system log.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/posix_platform.h"
#include "tests/platform/posix_test_support.h"
#include "tests/support/status_testing.h"

namespace {

void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// ---- Files in the door's place that are no regular files ----------------

TEST(PosixFaults, NoRegularFileIsAClearFailureAndNeverAWait) {
  TempFolder folder;
  std::string fifo = folder.file("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::string target = folder.file("elsewhere.txt");
  writeFile(target, "precious bytes");
  std::string link = folder.file("link");
  std::filesystem::create_symlink(target, link);
  std::string dangling = folder.file("dangling");
  std::filesystem::create_symlink(folder.file("made-by-nobody"), dangling);
  std::filesystem::create_directory(folder.file("folder"));

  auto platform = makePosixPlatform(quietOptions());
  struct Case {
    std::string path;
    std::string reason;
  };
  // The text files: a FIFO or a folder is a failure, not a wait; a link to
  // a regular file is read (a BBS may well link its drop file).
  for (const Case& c : {Case{fifo, "is a FIFO, not a regular file"},
                        Case{folder.file("folder"), "is a folder"},
                        Case{"/dev/zero", "is a device"}}) {
    SCOPED_TRACE(c.path);
    std::string text;
    WallClock::time_point start = WallClock::now();
    Status read = platform->files().readTextFile(c.path, 100, &text);
    EXPECT_FALSE(read.ok());
    EXPECT_LT(secondsSince(start), 1.0);
    EXPECT_TRUE(contains(read.message(), c.reason)) << read.message();
  }
  std::string text;
  EXPECT_TRUE(succeeded(platform->files().readTextFile(link, 100, &text)));

  // The data files: never through a link, never anything but a regular
  // file, and nothing written or created elsewhere.
  for (const Case& c :
       {Case{fifo, "is a FIFO, not a regular file"},
        Case{folder.file("folder"), "is a folder"},
        Case{"/dev/null", "is a device"}, Case{link, "is a symbolic link"},
        Case{dangling, "is a symbolic link"}}) {
    SCOPED_TRACE(c.path);
    WallClock::time_point start = WallClock::now();
    std::unique_ptr<RecordFile> file;
    Status opened = platform->files().openRecordFile(c.path, 30, &file);
    EXPECT_EQ(file, nullptr);
    EXPECT_LT(secondsSince(start), 1.0);
    EXPECT_TRUE(contains(opened.message(), c.reason)) << opened.message();
    EXPECT_TRUE(contains(platform->files().dataFileProblem(c.path).message(),
                         c.reason));
    platform->files().deleteFile(c.path);
  }
  EXPECT_EQ(fileBytes(target), "precious bytes");
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_FALSE(std::filesystem::exists(folder.file("made-by-nobody")));
  EXPECT_TRUE(std::filesystem::exists(fifo));
}

// ---- Locks ----------------------------------------------------------------

TEST(PosixFaults, LockHeldTooLongFailsWithItsReason) {
  TempFolder folder;
  std::string path = folder.file("PELKORN.DAT");
  writeFile(path, "");
  PosixOptions options = quietOptions();
  options.lockWaitSeconds = 0.3;
  auto platform = makePosixPlatform(options);
  std::unique_ptr<RecordFile> file;
  {
    LockHolder other(path);
    WallClock::time_point start = WallClock::now();
    Status opened = platform->files().openRecordFile(path, 113, &file);
    EXPECT_EQ(file, nullptr);
    EXPECT_GE(secondsSince(start), 0.29);
    EXPECT_LT(secondsSince(start), 1.0);
    EXPECT_TRUE(
        contains(opened.message(), "stayed locked by another process for 0.3"))
        << opened.message();
    EXPECT_TRUE(contains(platform->files().dataFileProblem(path).message(),
                         "stayed locked"));
  }
  // Once the other node lets go, the file opens as ever.
  EXPECT_TRUE(succeeded(platform->files().openRecordFile(path, 113, &file)));
  EXPECT_NE(file, nullptr);
  file.reset();
  EXPECT_TRUE(succeeded(platform->files().dataFileProblem(path)));
}

TEST(PosixFaults, SignalCutsTheLockWaitShort) {
  TempFolder folder;
  std::string path = folder.file("TODAY.DAT");
  writeFile(path, "");
  PosixOptions options = quietOptions();
  options.handleSignals = true;
  auto platform = makePosixPlatform(options);
  LockHolder other(path, 100, SIGHUP);
  WallClock::time_point start = WallClock::now();
  std::unique_ptr<RecordFile> file;
  Status opened = platform->files().openRecordFile(path, 30, &file);
  EXPECT_EQ(file, nullptr);
  EXPECT_LT(secondsSince(start), 2.0);
  EXPECT_TRUE(contains(opened.message(), "cut short by a signal"))
      << opened.message();
  EXPECT_EQ(platform->signals().take(), DoorSignal::kHangUp);
}

TEST(PosixFaults, DataFileProblemsOfAMissingFileAreTheFoldersOwn) {
  TempFolder folder;
  auto platform = makePosixPlatform(quietOptions());
  EXPECT_TRUE(
      succeeded(platform->files().dataFileProblem(folder.file("PELKORN.DAT"))));
  EXPECT_FALSE(std::filesystem::exists(folder.file("PELKORN.DAT")));
  EXPECT_TRUE(contains(
      platform->files().dataFileProblem(folder.file("gone/X.DAT")).message(),
      "cannot be created in"));
}

// ---- The console ----------------------------------------------------------

TEST(PosixFaults, ConsoleNobodyReadsNeverHoldsTheCallerUp) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  PosixOptions options = quietOptions();
  options.consoleFd = ends[1];
  options.consoleMode = "cp437";
  auto platform = makePosixPlatform(options);
  platform->setRemote(true);  // the console is the sysop's copy
  std::string screen(4096, 'x');
  WallClock::time_point start = WallClock::now();
  for (int i = 0; i < 200; ++i)
    platform->console().write(screen);  // far more than a pipe holds
  EXPECT_LT(secondsSince(start), 1.0);

  // Drained, the console catches up at the next whole screen, not before.
  std::string drained = readAvailable(ends[0], 100);
  EXPECT_GT(drained.size(), 0u);
  EXPECT_LT(drained.size(), 200u * 4096);
  platform->console().write("LOST");
  platform->console().startScreen();
  platform->console().write("NEW SCREEN");
  EXPECT_EQ(readAvailable(ends[0], 100), "NEW SCREEN");
  close(ends[0]);
  close(ends[1]);
}

// ---- The system log -------------------------------------------------------

TEST(PosixFaults, ProblemGoesToTheSystemLogAsOneLine) {
  TempFolder folder;
  std::string socketPath = folder.file("log");
  int log = socket(AF_UNIX, SOCK_DGRAM, 0);
  ASSERT_GE(log, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s",
                socketPath.c_str());
  ASSERT_EQ(bind(log, reinterpret_cast<sockaddr*>(&address), sizeof address),
            0);
  PosixOptions options = quietOptions();
  options.syslogPath = socketPath;
  auto platform = makePosixPlatform(options);
  platform->log().report("PELKORN.DAT is full\n\x1b[2J");
  char buffer[512];
  ssize_t n = recv(log, buffer, sizeof buffer, MSG_DONTWAIT);
  ASSERT_GT(n, 0);
  EXPECT_EQ(std::string(buffer, static_cast<size_t>(n)),
            "<11>pelkorn[" + std::to_string(getpid()) +
                "]: PELKORN.DAT is full??[2J");
  close(log);

  // No log daemon: nothing happens, and nothing waits.
  options.syslogPath = folder.file("nobody");
  auto unheard = makePosixPlatform(options);
  unheard->log().report("lost");
}

// ---- Standard descriptors -------------------------------------------------

TEST(PosixFaults, ClosedStandardDescriptorsAreOpenedOnDevNull) {
  int result[2];
  ASSERT_EQ(pipe(result), 0);
  // The pipe must not be one of 0 to 2 for the child's test.
  ASSERT_GT(result[0], 2);
  ASSERT_GT(result[1], 2);
  pid_t child = fork();
  if (child == 0) {
    close(0);
    close(1);
    openStandardDescriptors();
    struct stat null {
    }, in{}, out{}, err{};
    bool ok = stat("/dev/null", &null) == 0 && fstat(0, &in) == 0 &&
              fstat(1, &out) == 0 && fstat(2, &err) == 0 &&
              in.st_rdev == null.st_rdev && out.st_rdev == null.st_rdev &&
              err.st_rdev != null.st_rdev;  // 2 stayed as it was
    (void)!write(result[1], ok ? "Y" : "N", 1);
    _exit(0);
  }
  close(result[1]);
  char answer = 0;
  EXPECT_EQ(read(result[0], &answer, 1), 1);
  EXPECT_EQ(answer, 'Y');
  close(result[0]);
  int status = 0;
  waitpid(child, &status, 0);
}

}  // namespace
