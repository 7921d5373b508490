// End-to-end tests of faults around the door that must never hang it: a
// full filesystem, a console nobody reads, FIFOs and links in place of its
// files, and a caller's name that carries escape sequences.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/e2e/e2e_support.h"

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// A PELKORN.DAT record with no score yet: the name padded to 20 bytes,
// lastLevel 1, eight zero scores each followed by its padding.
std::string newRecord(std::string name) {
  name.resize(20, ' ');
  std::string record = name + std::string("\x01\x00", 2);
  for (size_t width : {10, 11, 15, 13, 12, 10, 10, 10}) {
    record += std::string(8, '\0') + std::string(width - 8, ' ');
  }
  return record;
}

// A TODAY.DAT record of today, as the door writes it.
std::string todayRecord(std::string name) {
  name.resize(20, ' ');
  time_t now = time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  char date[16];
  strftime(date, sizeof date, "%m-%d-%Y", &local);
  return name + date;
}

void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// The door's answer at the viewer's prompt: Enter leaves it.
constexpr const char* kViewerPrompt = "Select Level To View";

// ---- A full filesystem --------------------------------------------------

// A small tmpfs mounted on a fresh folder, unmounted and removed at the end.
struct SmallFilesystem {
  SmallFilesystem() {
    char pattern[] = "/tmp/pelkorn-full-XXXXXX";
    if (mkdtemp(pattern) == nullptr)
      return;
    path = pattern;
    mounted = mount("tmpfs", path.c_str(), "tmpfs", 0, "size=64k") == 0;
  }
  ~SmallFilesystem() {
    if (mounted)
      umount2(path.c_str(), MNT_DETACH);
    if (!path.empty())
      rmdir(path.c_str());
  }
  SmallFilesystem(const SmallFilesystem&) = delete;
  SmallFilesystem& operator=(const SmallFilesystem&) = delete;
  // Takes every block that is left.
  void fill() {
    int fd = open((path + "/filler").c_str(), O_WRONLY | O_CREAT, 0600);
    std::string block(4096, 'f');
    while (fd >= 0 && write(fd, block.data(), block.size()) > 0) {
    }
    if (fd >= 0)
      close(fd);
  }
  std::string path;
  bool mounted = false;
};

TEST(FaultsE2e, FullFilesystemEndsANewCallersVisitWhileAnotherNodePlays) {
  if (geteuid() != 0)
    GTEST_SKIP() << "needs root to mount a small tmpfs";
  SmallFilesystem fs;
  ASSERT_TRUE(fs.mounted) << "mount: " << std::strerror(errno);

  // 36 records end 28 bytes before a page: a new caller's record needs a
  // page the full filesystem no longer has, and a returning caller writes
  // in place. Today's log has room in its page for more visits.
  std::string scores;
  for (int i = 1; i < 36; ++i)
    scores += newRecord("CALLER " + std::to_string(i));
  scores += newRecord("OLD CALLER");
  ASSERT_EQ(scores.size(), 4068u);
  DoorSetup first;
  first.folder = fs.path;
  first.caller.name = "NEW CALLER";
  first.files = {{"PELKORN.DAT", scores},
                 {"TODAY.DAT", todayRecord("SOMEONE")}};
  // Every file the runs write exists with its size before the disk fills,
  // so writing it again reuses its pages.
  writeFile(fs.path + "/PELKORN.DAT", scores);
  writeFile(fs.path + "/TODAY.DAT", todayRecord("SOMEONE"));
  writeFile(fs.path + "/DOOR.SYS", std::string(1024, 'x'));
  writeFile(fs.path + "/PELKORN.CFG", std::string(512, 'x'));
  fs.fill();

  DoorRun newCaller(first);
  ASSERT_TRUE(newCaller.started());
  // The append fails: the error path shows the viewer, then the closing
  // screen, and nothing of the failed record is left behind.
  ASSERT_TRUE(newCaller.waitForCaller(kViewerPrompt, 8000))
      << newCaller.caller.dump();

  // Meanwhile a second node plays: nothing holds the score file's lock.
  DoorSetup second;
  second.folder = fs.path;
  second.caller.name = "OLD CALLER";
  DoorRun oldCaller(second);
  ASSERT_TRUE(oldCaller.started());
  ASSERT_TRUE(waitForTitleMenu(oldCaller)) << oldCaller.caller.dump();
  EXPECT_EQ(pressKey(oldCaller, "Q"), Answer::kDrawn);
  ASSERT_TRUE(oldCaller.waitForCaller(kViewerPrompt));
  oldCaller.sendCaller("\r");
  EXPECT_EQ(oldCaller.waitForExit(5000), 0);

  Clock::time_point start = Clock::now();
  newCaller.sendCaller("\r");
  EXPECT_EQ(newCaller.waitForExit(5000), 0);
  EXPECT_LT(secondsSince(start), 3.0);
  EXPECT_TRUE(newCaller.caller.contains("Returning to"));
  EXPECT_EQ(fileBytes(fs.path + "/PELKORN.DAT"), scores);
}

// ---- A console nobody reads -----------------------------------------------

TEST(FaultsE2e, StalledConsoleNeverHoldsTheCallerUp) {
  DoorSetup setup;
  setup.caller.name = "BUSY CALLER";
  setup.readConsole = false;
  DoorRun run(setup);
  ASSERT_TRUE(run.started());
  ASSERT_TRUE(waitForTitleMenu(run)) << run.caller.dump();
  std::string why;
  std::optional<long long> money = playForMoney(run, 1, &why);
  ASSERT_TRUE(money && *money > 0) << why;
  // Far more than a pseudo-terminal holds: every refresh is a whole screen.
  for (int i = 0; i < 40; ++i) {
    ASSERT_EQ(pressKey(run, "R"), Answer::kDrawn) << "refresh " << i;
  }
  Clock::time_point start = Clock::now();
  run.hangUp();
  EXPECT_EQ(run.waitForExit(3000), 0);
  EXPECT_LT(secondsSince(start), 1.0);
  std::optional<std::string> bytes = fileBytes(run.folder() + "/PELKORN.DAT");
  ASSERT_TRUE(bytes);
  std::optional<StoredRecord> record = storedRecordOf(*bytes, "BUSY CALLER");
  ASSERT_TRUE(record);
  EXPECT_EQ(record->best[1], static_cast<double>(*money));
}

// ---- FIFOs and links in place of the door's files -------------------------

TEST(FaultsE2e, FifosAndLinksAreRefusedWithTheirReasonAndNeverWaitedFor) {
  struct Case {
    const char* name;
    const char* file;  // made a FIFO, or a link to a file outside
    bool link;
    const char* reason;  // what --check says
  };
  const Case cases[] = {
      {"FIFO as the configuration", "PELKORN.CFG", false,
       "PELKORN.CFG cannot be read: PELKORN.CFG is a FIFO, not a regular "
       "file"},
      {"FIFO as DOOR.SYS", "DOOR.SYS", false, "is a FIFO, not a regular file"},
      {"FIFO as TODAY.DAT", "TODAY.DAT", false,
       "TODAY.DAT    cannot be used: TODAY.DAT is a FIFO, not a regular file"},
      {"FIFO as PELKORN.DAT", "PELKORN.DAT", false,
       "PELKORN.DAT  cannot be used: PELKORN.DAT is a FIFO, not a regular "
       "file"},
      {"link as TODAY.DAT", "TODAY.DAT", true,
       "TODAY.DAT    cannot be used: TODAY.DAT is a symbolic link"},
      {"link as PELKORN.DAT", "PELKORN.DAT", true,
       "PELKORN.DAT  cannot be used: PELKORN.DAT is a symbolic link"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    char pattern[] = "/tmp/pelkorn-outside-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    std::string outside = std::string(pattern) + "/victim";
    writeFile(outside, "precious");

    // A visit: no hang, nothing written outside the folder, and the door
    // ends as a sysop expects (the local fallback's menu, or the error
    // path's viewer).
    for (bool check : {false, true}) {
      SCOPED_TRACE(check ? "--check" : "visit");
      char folderPattern[] = "/tmp/pelkorn-fault-XXXXXX";
      ASSERT_NE(mkdtemp(folderPattern), nullptr);
      std::string folder = folderPattern;
      std::string path = folder + "/" + c.file;
      if (c.link) {
        std::filesystem::create_symlink(outside, path);
      } else {
        ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
      }
      DoorSetup setup;
      setup.folder = folder;
      setup.keepFiles = {c.file};
      if (check)
        setup.args = {"--check"};
      {
        DoorRun run(setup);
        ASSERT_TRUE(run.started());
        if (check) {
          EXPECT_EQ(run.waitForExit(5000), 0);
          EXPECT_NE(run.consoleBytes.find(c.reason), std::string::npos)
              << run.consoleBytes;
        } else {
          bool fallback = std::string(c.file) == "PELKORN.CFG" ||
                          std::string(c.file) == "DOOR.SYS";
          if (fallback) {
            // The sysop's local game at the console, which asks first
            // whether to go on without ANSI graphics.
            ASSERT_TRUE(run.waitForConsole("ANSI GRAPHICS REQUIRED"))
                << run.console.dump();
            ASSERT_TRUE(run.waitUntil([&] { return run.waitsForInput(); }));
            OutputMark mark = markOutput(run);
            run.sendConsole("Y");
            ASSERT_EQ(waitForAnswer(run, mark), Answer::kDrawn);
            EXPECT_TRUE(run.console.contains("Select Difficulty Level"))
                << run.console.dump();
            mark = markOutput(run);
            run.sendConsole("Q");
            ASSERT_EQ(waitForAnswer(run, mark), Answer::kDrawn);
            EXPECT_TRUE(run.console.contains(kViewerPrompt));
            run.sendConsole("\r");
          } else {
            ASSERT_TRUE(run.waitForCaller(kViewerPrompt, 8000))
                << run.caller.dump();
            run.sendCaller("\r");
          }
          EXPECT_EQ(run.waitForExit(5000), 0);
        }
      }
      EXPECT_EQ(fileBytes(outside), "precious");
      std::filesystem::remove_all(folder);
    }
    std::filesystem::remove_all(pattern);
  }
}

// ---- Names that carry escape sequences --------------------------------------

TEST(FaultsE2e, EscapeSequencesInANameReachNoScreenAndNoFile) {
  // A window title, a screen clear and a cursor report request.
  const std::string evil = "EVIL\x1b]0;PWNED\x07\x1b[2J\x1b[6n";
  const std::string shown = "EVIL?]0;PWNED??[2J?[";  // cut to 20 bytes
  char pattern[] = "/tmp/pelkorn-names-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  std::string folder = pattern;
  {
    DoorSetup setup;
    setup.folder = folder;
    setup.caller.name = evil;
    DoorRun run(setup);
    ASSERT_TRUE(run.started());
    ASSERT_TRUE(waitForTitleMenu(run)) << run.caller.dump();
    // The status bar shows it (row 25 is erased when the door is done).
    EXPECT_TRUE(run.console.contains("EVIL?]0;PWNED??[2J?[6n"))
        << run.console.dump();
    std::string why;
    std::optional<long long> money = playForMoney(run, 1, &why);
    ASSERT_TRUE(money) << why;
    EXPECT_EQ(pressKey(run, "Q"), Answer::kDrawn);  // the game ends
    EXPECT_EQ(pressKey(run, "Q"), Answer::kDrawn);  // the visit ends
    run.sendCaller("\r");
    EXPECT_EQ(run.waitForExit(5000), 0);
    EXPECT_EQ(run.consoleBytes.find("\x1b]0;"), std::string::npos);
    EXPECT_EQ(run.consoleBytes.find("\x1b[6n"), std::string::npos);
  }
  std::optional<std::string> log = fileBytes(folder + "/TODAY.DAT");
  ASSERT_TRUE(log);
  EXPECT_EQ(log->substr(0, 20), shown);
  std::optional<std::string> scores = fileBytes(folder + "/PELKORN.DAT");
  ASSERT_TRUE(scores);
  EXPECT_EQ(scores->substr(0, 20), shown);

  // Another caller's viewer shows the stored name as it is: no escape.
  {
    DoorSetup setup;
    setup.folder = folder;
    setup.caller.name = "NEXT CALLER";
    DoorRun run(setup);
    ASSERT_TRUE(waitForTitleMenu(run)) << run.caller.dump();
    OutputMark mark = markOutput(run);
    EXPECT_EQ(pressKey(run, "V"), Answer::kDrawn);
    std::string viewer = run.callerBytes.substr(mark.caller);
    EXPECT_NE(viewer.find(shown), std::string::npos);
    EXPECT_EQ(viewer.find("\x1b]0;"), std::string::npos);
  }
  std::filesystem::remove_all(folder);
}

// ---- A lock held elsewhere ------------------------------------------------

// Another process holds PELKORN.DAT's lock, so the visit's start waits for
// it; the caller hangs up meanwhile. The wait ends with the line, long
// before its own bound of five seconds, and the file is left as it was.
TEST(FaultsE2e, CallerWhoHangsUpDuringALockWaitEndsItAtOnce) {
  struct Case {
    const char* name;
    DoorSetup::Line line;
    bool loopback;
  };
  const Case cases[] = {
      {"pseudo-terminal", DoorSetup::Line::kDevice, false},
      {"loopback socket", DoorSetup::Line::kSocket, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    char pattern[] = "/tmp/pelkorn-lock-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    std::string folder = pattern;
    std::string scores = folder + "/PELKORN.DAT";
    writeFile(scores, newRecord("JOHN CALLER"));
    int held = open(scores.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(held, 0);
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    ASSERT_EQ(fcntl(held, F_OFD_SETLK, &lock), 0);
    {
      DoorSetup setup;
      setup.folder = folder;
      setup.line = c.line;
      setup.loopback = c.loopback;
      DoorRun run(setup);
      ASSERT_TRUE(run.started());
      run.pump(800);
      ASSERT_EQ(run.waitForExit(0), std::nullopt);
      EXPECT_FALSE(run.caller.contains("Select Difficulty"));  // it waits
      Clock::time_point hungUpAt = Clock::now();
      run.hangUp();
      EXPECT_EQ(run.waitForExit(3000), 0);
      EXPECT_LT(secondsSince(hungUpAt), 1.0);
    }
    close(held);
    EXPECT_EQ(fileBytes(scores), newRecord("JOHN CALLER"));
    std::filesystem::remove_all(folder);
  }
}

}  // namespace
