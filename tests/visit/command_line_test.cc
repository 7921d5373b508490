// The command line: which command runs and with which configuration path,
// and what the sysop's commands print.
#include "visit/command_line.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/support/fake_platform.h"

namespace {

TEST(CommandLine, FirstArgumentChoosesTheCommand) {
  struct Case {
    std::vector<std::string> argv;
    Command command;
    const char* configText;
  } cases[] = {
      {{"pelkorn"}, Command::kPlay, ""},
      {{}, Command::kPlay, ""},
      {{"pelkorn", "NODE1.CFG"}, Command::kPlay, "NODE1.CFG"},
      {{"pelkorn", "My", "Door.cfg"}, Command::kPlay, "My Door.cfg"},
      {{"pelkorn", "--check"}, Command::kCheck, ""},
      {{"pelkorn", "--check", "/bbs/NODE2.CFG"},
       Command::kCheck,
       "/bbs/NODE2.CFG"},
      {{"pelkorn", "--help"}, Command::kHelp, ""},
      {{"pelkorn", "--version"}, Command::kVersion, ""},
      // Only the first argument can be a command.
      {{"pelkorn", "NODE1.CFG", "--check"},
       Command::kPlay,
       "NODE1.CFG --check"},
      {{"pelkorn", "--checks"}, Command::kPlay, "--checks"},
  };
  for (const Case& c : cases) {
    std::string joined;
    for (const std::string& arg : c.argv)
      joined += "[" + arg + "]";
    SCOPED_TRACE(joined);
    CommandLine line = parseCommandLine(c.argv);
    EXPECT_EQ(line.command, c.command);
    EXPECT_EQ(line.configText, c.configText);
  }
}

TEST(CommandLine, VersionAndHelpPrint) {
  FakePlatform platform;
  std::ostringstream version;
  EXPECT_EQ(runSysopCommand({Command::kVersion, ""}, platform, version), 0);
  EXPECT_EQ(version.str(), "PELKORN OIL v1.1\n");

  std::ostringstream help;
  EXPECT_EQ(runSysopCommand({Command::kHelp, ""}, platform, help), 0);
  for (const char* text :
       {"pelkorn [configPath]", "pelkorn --check [configPath]", "--help",
        "--version", "PELKORN_COM1", "PELKORN_COM2", "stdio", "fd:N",
        "telnet:fd:N", "PELKORN_CONSOLE", "utf8", "cp437"}) {
    EXPECT_NE(help.str().find(text), std::string::npos) << text;
  }
  EXPECT_EQ(platform.consoleOut, "");
}

TEST(CommandLine, CheckReadsTheGivenConfiguration) {
  FakePlatform platform;
  platform.files["NODE2.CFG"] = "N2.SYS\nBBS\nSam\nSysop\n0\n0\n0\n0\nno\n";
  std::ostringstream out;
  EXPECT_EQ(
      runSysopCommand(parseCommandLine({"pelkorn", "--check", "NODE2.CFG"}),
                      platform, out),
      0);
  EXPECT_NE(out.str().find("Configuration file: NODE2.CFG\n"),
            std::string::npos);
  EXPECT_NE(out.str().find("Door-information file: N2.SYS is not there"),
            std::string::npos);
}

}  // namespace
