// The POSIX platform's look-ups for the sysop's check and the drop-file
// search: folders on a temporary folder, where each port's line is, and the
// console's encoding.
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/posix_platform.h"
#include "tests/platform/posix_test_support.h"
#include "tests/support/status_testing.h"

namespace {

// The folder holds four kinds of entry at once: two names that differ only in case, a hidden file
// and a subfolder. All four must come back, so a listing that folds case or skips dotted names
// fails here.
TEST(PosixLookups, ListFolderGivesEveryNameButDots) {
  TempFolder folder;
  std::ofstream(folder.file("DOOR.SYS")) << "COM1:\r\n";
  std::ofstream(folder.file("door.sys")) << "COM2:\r\n";
  std::ofstream(folder.file(".hidden")) << "";
  std::filesystem::create_directory(folder.file("NODE1"));
  auto platform = makePosixPlatform(quietOptions());

  // The vector starts with a stale entry, so the comparison below also shows that a successful
  // listing replaces what was there instead of adding to it.
  std::vector<std::string> names = {"left over"};
  ASSERT_TRUE(succeeded(platform->files().listFolder(folder.path, &names)));
  // A folder is read in no promised order, so the names are sorted first. Sorting by bytes puts
  // the dot before capitals and capitals before small letters, which gives the order expected
  // below.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{".hidden", "DOOR.SYS", "NODE1",
                                             "door.sys"}));

  // The vector still holds four names at this point, so an empty result means the call cleared it.
  std::filesystem::create_directory(folder.file("empty"));
  ASSERT_TRUE(
      succeeded(platform->files().listFolder(folder.file("empty"), &names)));
  EXPECT_TRUE(names.empty());

  // No folder there: a failure, and the names are left alone.
  names = {"kept"};
  EXPECT_TRUE(platform->files()
                  .listFolder(folder.file("missing"), &names)
                  .isNotFound());
  // A path that names a regular file must fail too, but here the kind of failure is left open.
  EXPECT_FALSE(
      platform->files().listFolder(folder.file("DOOR.SYS"), &names).ok());
  EXPECT_EQ(names, std::vector<std::string>{"kept"});
}

TEST(PosixLookups, IsFolderOnlyForFolders) {
  TempFolder folder;
  std::ofstream(folder.file("DOOR.SYS")) << "COM1:\r\n";
  std::filesystem::create_directory(folder.file("NODE1"));
  std::filesystem::create_directory_symlink(folder.file("NODE1"),
                                            folder.file("LINK"));
  auto platform = makePosixPlatform(quietOptions());
  struct Case {
    std::string path;
    bool folder;
  };
  const Case cases[] = {
      {folder.path, true},
      {folder.file("NODE1"), true},
      {folder.file("NODE1/"), true},
      {folder.file("LINK"), true},  // followed, as open() would
      {folder.file("DOOR.SYS"), false},
      {folder.file("missing"), false},
      {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(platform->files().isFolder(c.path), c.folder);
  }
}

TEST(PosixLookups, LineTargetIsTheSettingBehindThePort) {
  // No line is opened in this test: target() answers from the options alone, so the devices need
  // not exist.
  PosixOptions options = quietOptions();
  options.com1Device = "telnet:fd:3";
  options.com2Device = "/dev/ttyUSB0";
  auto platform = makePosixPlatform(options);
  struct Case {
    const char* port;
    const char* target;
  };
  const Case cases[] = {
      {"COM1:", "telnet:fd:3"}, {"COM2:", "/dev/ttyUSB0"}, {"COM0:", "none"},
      {"COM3:", "none"},        {"CON", "none"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.port);
    EXPECT_EQ(platform->line().target(c.port), c.target);
  }
  for (const char* setting : {"stdio", "fd:4", "/dev/ttyS0"}) {
    // Each setting gets a platform of its own, and the answer must be the setting's text
    // unchanged.
    options.com1Device = setting;
    EXPECT_EQ(makePosixPlatform(options)->line().target("COM1:"), setting);
  }
}

TEST(PosixLookups, ConsoleEncodingFollowsTheModeTheLocaleAndTheLine) {
  struct Case {
    const char* name;
    std::string mode;
    std::string locale;
    std::string line;  // "" for a local run
    bool consoleIsTerminal;
    const char* encoding;
  };
  // The locale matters only for a remote run with no mode set. An explicit mode wins over it, and
  // over an output that is no terminal, but not over a stdio line.
  const Case cases[] = {
      {"remote, UTF-8 locale", "", "en_US.UTF-8", "/dev/ttyS0", true, "utf8"},
      {"local run keeps the bytes", "", "en_US.UTF-8", "", true, "cp437"},
      {"remote, other locale", "", "C", "/dev/ttyS0", true, "cp437"},
      {"cp437 asked for", "cp437", "en_US.UTF-8", "fd:3", true, "cp437"},
      {"utf8 asked for, local run", "utf8", "C", "", true, "utf8"},
      {"stdio has no console", "utf8", "en_US.UTF-8", "stdio", true, "none"},
      {"telnet on stdio has none either", "", "C", "telnet:stdio", true,
       "none"},
      {"a socket run whose output is no terminal has none", "", "en_US.UTF-8",
       "telnet:fd:3", false, "none"},
      {"unless the sysop asks for it", "cp437", "C", "fd:3", false, "cp437"},
      {"a local run writes any output", "", "C", "", false, "cp437"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PosixOptions options = quietOptions();
    options.consoleMode = c.mode;
    options.locale = c.locale;
    int fds[2] = {-1, -1};
    if (c.consoleIsTerminal) {
      ASSERT_EQ(openpty(&fds[0], &fds[1], nullptr, nullptr, nullptr), 0);
    } else {
      ASSERT_EQ(pipe(fds), 0);
    }
    // In both branches the second descriptor is the side a program writes to: the slave of the
    // pseudo-terminal or the write end of the pipe.
    options.consoleFd = fds[1];
    EXPECT_EQ(makePosixPlatform(options)->console().encoding(c.line),
              c.encoding);
    close(fds[0]);
    close(fds[1]);
  }
}

TEST(PosixLookups, OpenStdioLineMeansNoConsole) {
  int in[2], out[2];
  ASSERT_EQ(pipe(in), 0);
  ASSERT_EQ(pipe(out), 0);
  PosixOptions options = quietOptions();
  options.com2Device = "stdio";
  options.stdinFd = in[0];
  options.stdoutFd = out[1];
  options.locale = "en_US.UTF-8";
  // The mode is set on purpose. In the table above an explicit mode keeps the console for fd:3
  // even without a terminal, so the "none" below must come from the open line.
  options.consoleMode = "utf8";
  auto platform = makePosixPlatform(options);
  std::string err;
  ASSERT_TRUE(succeeded(platform->line().open("COM2:", "", "19200")));
  // Once the caller is on standard output, no setting brings the console
  // back.
  EXPECT_EQ(platform->console().encoding("fd:3"), "none");
  // The platform goes first, so that its destructor still finds the descriptors open.
  platform.reset();
  for (int fd : {in[0], in[1], out[0], out[1]})
    close(fd);
}

}  // namespace
