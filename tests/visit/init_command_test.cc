// --init: what it writes reads back as the names it was given, it never
// writes over a configuration that is there, and its options are checked
// before anything is made.
#include "visit/init_command.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "door/drop_files.h"
#include "tests/support/door_fixture.h"
#include "visit/command_line.h"

namespace {

struct InitCommandTest : ::testing::Test, DoorFixture {};

TEST_F(InitCommandTest, TheConfigurationReadsBackAsTheNamesGiven) {
  struct Case {
    const char* name;
    DoorFolderSetup setup;
    const char* text;  // the file, exactly
  } cases[] = {
      {"plain names",
       {"/bbs/pelkorn", "THE OIL WELL", "Sam", "Sysop"},
       "DOOR.SYS\nTHE OIL WELL\nSam\nSysop\n0\n0\n0\n0\nno\n"},
      // The reader skips an empty line and ends an item at a comma; a
      // blank at an end would be lost.
      {"the defaults: names empty",
       {"/bbs/pelkorn", "", "Sysop", ""},
       "DOOR.SYS\n\"\"\nSysop\n\"\"\n0\n0\n0\n0\nno\n"},
      {"a comma and blanks",
       {"/bbs/pelkorn", "Drills, Pipes & Co", " Ann", "Lee "},
       "DOOR.SYS\n\"Drills, Pipes & Co\"\n\" Ann\"\n\"Lee "
       "\"\n0\n0\n0\n0\nno\n"},
      {"code page 437 letters",
       {"/bbs/pelkorn", "\x8e\x84 BBS", "J\x94rg", "M\x81ller"},
       "DOOR.SYS\n\x8e\x84 BBS\nJ\x94rg\nM\x81ller\n0\n0\n0\n0\nno\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakePlatform files;
    ASSERT_EQ(initDoorFolder(files.files, files.streams, c.setup), 0)
        << files.streams.error;
    const std::string path = "/bbs/pelkorn/PELKORN.CFG";
    ASSERT_EQ(files.files.contents.count(path), 1u);
    EXPECT_EQ(files.files.contents[path], c.text);
    EXPECT_TRUE(files.files.isFolder("/bbs/pelkorn"));
    EXPECT_NE(files.streams.output.find("Made " + path), std::string::npos)
        << files.streams.output;

    // A visit started there reads the names back through the real reader.
    // (There is no drop file: the run falls back to a local one.)
    Visit visitThere(files.seams(), random);
    DoorFilesReading reading;
    readDoorFiles(visitThere.door, path, &reading);
    EXPECT_EQ(reading.configItems.size(), 9u);
    const DoorConfig& config = visitThere.door.config;
    EXPECT_EQ(config.bbsName, c.setup.bbsName);
    EXPECT_EQ(config.sysopFirstName, c.setup.sysopFirstName);
    EXPECT_EQ(config.sysopLastName, c.setup.sysopLastName);
    EXPECT_EQ(config.dropFilePath, "DOOR.SYS");
  }
}

TEST_F(InitCommandTest, AConfigurationThereStaysAsItIs) {
  platform.files.folders["/bbs/pelkorn"] = {};
  const std::string path = "/bbs/pelkorn/PELKORN.CFG";
  platform.files.contents[path] =
      "MINE.SYS\nMY BBS\nMe\nMyself\n0\n0\n0\n0\nno\n";
  DoorFolderSetup setup{"/bbs/pelkorn/", "OTHER", "Other", "Sysop"};
  EXPECT_EQ(initDoorFolder(platform.files, platform.streams, setup), 1);
  EXPECT_EQ(platform.files.contents[path],
            "MINE.SYS\nMY BBS\nMe\nMyself\n0\n0\n0\n0\nno\n");
  EXPECT_EQ(platform.streams.error,
            "pelkorn: /bbs/pelkorn/PELKORN.CFG is there already; --init "
            "leaves it as it is (edit it, or remove it first)\n");
  EXPECT_EQ(platform.streams.output, "");

  // A folder where the file would go is refused the same way, and a
  // folder that cannot be made stops it before any file.
  platform.files.folders["/srv/door/PELKORN.CFG"] = {};
  EXPECT_EQ(initDoorFolder(platform.files, platform.streams,
                           {"/srv/door", "", "Sysop", ""}),
            1);
  platform.files.unwritable.insert("/nowhere");
  platform.streams.error.clear();
  EXPECT_EQ(initDoorFolder(platform.files, platform.streams,
                           {"/nowhere", "", "Sysop", ""}),
            1);
  EXPECT_EQ(platform.streams.error,
            "pelkorn: cannot make the folder /nowhere\n");
  EXPECT_EQ(platform.files.contents.count("/nowhere/PELKORN.CFG"), 0u);
}

TEST(InitCommandLine, ReadsTheFolderAndTheNamesAndRefusesWhatCannotBeWritten) {
  struct Case {
    std::vector<std::string> argv;
    std::string error;  // "" when the line can be read
    DoorFolderSetup expected;
  } cases[] = {
      {{"pelkorn", "--init", "/var/games/pelkorn"},
       "",
       {"/var/games/pelkorn", "", "Sysop", ""}},
      {{"pelkorn", "--sysop-last=Sysop", "--init=/srv/p", "--bbs-name",
        "THE OIL WELL", "--sysop-first", "Sam"},
       "",
       {"/srv/p", "THE OIL WELL", "Sam", "Sysop"}},
      {{"pelkorn", "--init"}, "--init needs a value", {}},
      {{"pelkorn", "--init="}, "--init needs a folder", {}},
      {{"pelkorn", "--init", "/p", "--check"},
       "one command at a time: --check",
       {}},
      {{"pelkorn", "--scores", "--init", "/p"},
       "one command at a time: --init",
       {}},
      {{"pelkorn", "--bbs-name", "X"},
       "--bbs-name, --sysop-first and --sysop-last go with --init",
       {}},
      {{"pelkorn", "--init", "/p", "--bbs-name", "THE \"OIL\" WELL"},
       "the name THE \"OIL\" WELL holds a double quote",
       {}},
      {{"pelkorn", "--init", "/p", "--sysop-first", "Sam\nSysop"},
       "the name Sam\nSysop holds a control character",
       {}},
      {{"pelkorn", "--init", "/p", "--sysop-last", std::string(256, 'x')},
       "the name " + std::string(256, 'x') + " is longer than 255 bytes",
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argv.back().substr(0, 30));
    CommandLine line = parseCommandLine(c.argv);
    EXPECT_EQ(line.error, c.error);
    if (!c.error.empty())
      continue;
    EXPECT_EQ(line.command, Command::kInit);
    EXPECT_EQ(line.init.folder, c.expected.folder);
    EXPECT_EQ(line.init.bbsName, c.expected.bbsName);
    EXPECT_EQ(line.init.sysopFirstName, c.expected.sysopFirstName);
    EXPECT_EQ(line.init.sysopLastName, c.expected.sysopLastName);
  }
}

}  // namespace
