// The command line: which command runs with which options, what is wrong
// with a line that cannot be read, and what the sysop's commands print.
#include "visit/command_line.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/fake_platform.h"

namespace {

// Checks how parseCommandLine turns an argument list into a CommandLine, and what usageLine and
// runSysopCommand make of the result. Most tests are tables: a row holds an argument list
// beginning with the program name, and the loop parses it and compares the fields that matter
// there. A parse reports failure through its error text and still fills in the command, which
// usageLine then uses to pick the usage to show. The last steps run the version, help and check
// commands against a FakePlatform and read what they wrote to its output stream.
TEST(CommandLine, ReadsOptionsCommandsAndThePositionalPath) {
  // The columns after the command are the four start options, in the order configuration path,
  // drop file, line and node. The row with no arguments at all, not even a program name, must
  // parse as a plain start.
  struct Case {
    std::vector<std::string> argv;
    Command command;
    const char* configPath;
    const char* dropFile;
    const char* line;
    const char* node;
    const char* error;  // "" when the line can be read
  } cases[] = {
      {{"pelkorn"}, Command::kPlay, "", "", "", "", ""},
      {{}, Command::kPlay, "", "", "", "", ""},
      {{"pelkorn", "NODE1.CFG"}, Command::kPlay, "NODE1.CFG", "", "", "", ""},
      {{"pelkorn", "-c", "/bbs/N2.CFG"},
       Command::kPlay,
       "/bbs/N2.CFG",
       "",
       "",
       "",
       ""},
      {{"pelkorn", "--config=/bbs/N2.CFG"},
       Command::kPlay,
       "/bbs/N2.CFG",
       "",
       "",
       "",
       ""},
      {{"pelkorn", "-d", "/bbs/temp/3"},
       Command::kPlay,
       "",
       "/bbs/temp/3",
       "",
       "",
       ""},
      {{"pelkorn", "--dropfile", "door32.sys"},
       Command::kPlay,
       "",
       "door32.sys",
       "",
       "",
       ""},
      {{"pelkorn", "-l", "telnet:fd:5"},
       Command::kPlay,
       "",
       "",
       "telnet:fd:5",
       "",
       ""},
      {{"pelkorn", "--line=stdio"}, Command::kPlay, "", "", "stdio", "", ""},
      {{"pelkorn", "-n", "3"}, Command::kPlay, "", "", "", "3", ""},
      {{"pelkorn", "--node", "12"}, Command::kPlay, "", "", "", "12", ""},
      {{"pelkorn", "-n", "2", "-d", "/bbs/temp/2", "-l", "fd:4", "-c", "P.CFG"},
       Command::kPlay,
       "P.CFG",
       "/bbs/temp/2",
       "fd:4",
       "2",
       ""},
      // Options may come after the path; the BBS's own arguments after the
      // path are left alone (Magicka adds the node and the socket).
      {{"pelkorn", "P.CFG", "-l", "fd:7", "3", "7"},
       Command::kPlay,
       "P.CFG",
       "",
       "fd:7",
       "",
       ""},
      {{"pelkorn", "-c", "P.CFG", "3", "7"},
       Command::kPlay,
       "P.CFG",
       "",
       "",
       "",
       ""},
      {{"pelkorn", "--check"}, Command::kCheck, "", "", "", "", ""},
      {{"pelkorn", "--check", "-d", "door.sys", "/bbs/N2.CFG"},
       Command::kCheck,
       "/bbs/N2.CFG",
       "door.sys",
       "",
       "",
       ""},
      {{"pelkorn", "/bbs/N2.CFG", "--check"},
       Command::kCheck,
       "/bbs/N2.CFG",
       "",
       "",
       "",
       ""},
      {{"pelkorn", "--help"}, Command::kHelp, "", "", "", "", ""},
      {{"pelkorn", "--version"}, Command::kVersion, "", "", "", "", ""},
      {{"pelkorn", "--scores", "3", "P.CFG"},
       Command::kScores,
       "P.CFG",
       "",
       "",
       "",
       ""},
      // What cannot be read.
      {{"pelkorn", "--checks"},
       Command::kPlay,
       "",
       "",
       "",
       "",
       "unknown option --checks"},
      {{"pelkorn", "-x"}, Command::kPlay, "", "", "", "", "unknown option -x"},
      {{"pelkorn", "-d"}, Command::kPlay, "", "", "", "", "-d needs a value"},
      {{"pelkorn", "--line"},
       Command::kPlay,
       "",
       "",
       "",
       "",
       "--line needs a value"},
      {{"pelkorn", "--check", "--version"},
       Command::kVersion,
       "",
       "",
       "",
       "",
       "one command at a time: --version"},
      {{"pelkorn", "--format", "json"},
       Command::kPlay,
       "",
       "",
       "",
       "",
       "--format and -o go with --scores"},
  };
  for (const Case& c : cases) {
    // Brackets around each argument keep the boundaries visible in a failure message, so a value
    // with a space cannot pass for two arguments.
    std::string joined;
    for (const std::string& arg : c.argv)
      joined += "[" + arg + "]";
    SCOPED_TRACE(joined);
    CommandLine line = parseCommandLine(c.argv);
    EXPECT_EQ(line.error, c.error);
    // Rows with an error stop here, so their command and option columns are not compared. The
    // commands expected after an error are tested in OptionsCountOnlyAsWrittenWhole.
    if (*c.error != '\0')
      continue;
    EXPECT_EQ(line.command, c.command);
    EXPECT_EQ(line.start.configPath, c.configPath);
    EXPECT_EQ(line.start.dropFile, c.dropFile);
    EXPECT_EQ(line.start.line, c.line);
    EXPECT_EQ(line.start.node, c.node);
  }
}

TEST(CommandLine, TheScoresLevelComesBeforeThePath) {
  // The word after --scores is a level when it can be one and the path otherwise: "5" gives level
  // 5, while P.CFG leaves the level at all and becomes the configuration path. Once -c has given
  // the path, a following 4 is ignored as an argument of the BBS.
  struct Case {
    std::vector<std::string> argv;
    const char* level;
    const char* configPath;
  } cases[] = {
      {{"pelkorn", "--scores"}, "all", ""},
      {{"pelkorn", "--scores", "5"}, "5", ""},
      {{"pelkorn", "--scores", "all", "P.CFG"}, "all", "P.CFG"},
      {{"pelkorn", "--scores", "P.CFG"}, "all", "P.CFG"},
      // After the path a level word is one of the BBS's arguments.
      {{"pelkorn", "--scores", "-c", "P.CFG", "4"}, "all", "P.CFG"},
  };
  for (const Case& c : cases) {
    // The last argument is enough to name a row here. It needs a list that is not empty, since
    // back() on an empty vector is undefined.
    SCOPED_TRACE(c.argv.back());
    CommandLine line = parseCommandLine(c.argv);
    EXPECT_EQ(line.error, "");
    EXPECT_EQ(line.scoresLevel, c.level);
    EXPECT_EQ(line.start.configPath, c.configPath);
  }
}

TEST(CommandLine, TheLeaguesCommandsAndTables) {
  // The word league after --scores sets a flag and does not use up the level's place, so "league
  // 3" gives both the flag and level 3. The action column belongs to --league and is empty for the
  // score rows.
  struct Case {
    std::vector<std::string> argv;
    const char* error;
    const char* action;
    bool league;
    const char* level;
  } cases[] = {
      {{"pelkorn", "--league", "init"}, "", "init", false, "all"},
      {{"pelkorn", "--league", "sync", "P.CFG"}, "", "sync", false, "all"},
      {{"pelkorn", "--league"},
       "--league needs an action (init or sync)",
       "",
       false,
       "all"},
      {{"pelkorn", "--league", "merge"},
       "no league action merge (init or sync)",
       "merge",
       false,
       "all"},
      {{"pelkorn", "--league", "sync", "--scores"},
       "one command at a time: --scores",
       "sync",
       false,
       "all"},
      {{"pelkorn", "--scores", "league"}, "", "", true, "all"},
      {{"pelkorn", "--scores", "league", "3", "--format", "csv"},
       "",
       "",
       true,
       "3"},
      {{"pelkorn", "--scores", "league", "9"},
       "no level 9 (1 to 8, or all)",
       "",
       true,
       "all"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argv.back());
    CommandLine line = parseCommandLine(c.argv);
    // Unlike the first table, these rows compare their fields after an error too. A rejected
    // action such as merge is still stored, a rejected level 9 leaves the level at all, and a
    // refused second command does not disturb the action already read.
    EXPECT_EQ(line.error, c.error);
    EXPECT_EQ(line.leagueAction, c.action);
    EXPECT_EQ(line.scoresLeague, c.league);
    EXPECT_EQ(line.scoresLevel, c.level);
  }
}

// Only the forms the door has always taken are options: a long option
// spelled whole, a short one alone with its value next. Anything else is
// an unknown option, and takes no value from the argument after it.
TEST(CommandLine, OptionsCountOnlyAsWrittenWhole) {
  // An error does not end the scan. In "--conf --scores" the first argument gives the message and
  // the second still sets the command, so the sysop sees the usage for scores. The first error is
  // also the one kept: after "--" the level 9 is out of range, yet the message stays "unknown
  // option --". In "--ini /p" the unknown option claims no value, and nothing selects a command,
  // so it remains kPlay.
  struct Case {
    std::vector<std::string> argv;
    const char* error;
    Command command;  // the command whose usage line is shown
  } cases[] = {
      {{"pelkorn", "--conf", "--scores"},
       "unknown option --conf",
       Command::kScores},
      {{"pelkorn", "--chec"}, "unknown option --chec", Command::kPlay},
      {{"pelkorn", "--ini", "/p"}, "unknown option --ini", Command::kPlay},
      {{"pelkorn", "-cP.CFG", "--init", "/p"},
       "unknown option -cP.CFG",
       Command::kInit},
      {{"pelkorn", "-line", "stdio"}, "unknown option -line", Command::kPlay},
      {{"pelkorn", "-xc", "--scores"}, "unknown option -xc", Command::kScores},
      {{"pelkorn", "--", "--scores", "9"},
       "unknown option --",
       Command::kScores},
      {{"pelkorn", "--check=yes"},
       "unknown option --check=yes",
       Command::kPlay},
  };
  for (const Case& c : cases) {
    // Index 1 is the misspelt option in each row, so every list here needs at least two arguments.
    SCOPED_TRACE(c.argv[1]);
    CommandLine line = parseCommandLine(c.argv);
    EXPECT_EQ(line.error, c.error);
    EXPECT_EQ(line.command, c.command);
  }
}

// A shell that asks for POSIX option order changes nothing: options after
// the path are still read.
TEST(CommandLine, OptionsMayFollowThePathWhateverTheEnvironment) {
  // Setting the variable must succeed, or the test would pass without having tried anything;
  // ASSERT therefore ends it at once. With POSIXLY_CORRECT set, getopt-style parsers stop at the
  // first argument that is not an option, and "-l fd:7" after P.CFG would go unread.
  ASSERT_EQ(setenv("POSIXLY_CORRECT", "1", 1), 0);
  CommandLine line = parseCommandLine({"pelkorn", "P.CFG", "-l", "fd:7"});
  // Cleared straight after the parse and before the checks, because the environment belongs to the
  // whole process and later tests would see it too.
  unsetenv("POSIXLY_CORRECT");
  EXPECT_EQ(line.error, "");
  EXPECT_EQ(line.start.configPath, "P.CFG");
  EXPECT_EQ(line.start.line, "fd:7");
}

TEST(CommandLine, AWrongLineGetsOneLineOfUsage) {
  std::string text = usageLine("unknown option -x");
  // Position 0 means the message starts the text. This also rules out an empty text, for which the
  // next check would hold by accident, since both of its sides would be npos.
  EXPECT_EQ(text.find("pelkorn: unknown option -x"), 0U);
  // The first newline has to be the last character, which proves both that the text ends in one
  // and that no other comes before it.
  EXPECT_EQ(text.find('\n'), text.size() - 1);
}

TEST(CommandLine, TheUsageLineIsTheCommandsOwn) {
  // Compares the complete text, so a change to any usage line has to be made here as well. The
  // rows reach different usages: a plain start, scores twice with different errors, and init.
  struct Case {
    std::vector<std::string> argv;
    const char* line;
  } cases[] = {
      {{"pelkorn", "-x"},
       "pelkorn: unknown option -x (usage: pelkorn [-c PATH] [-d PATH] "
       "[-l LINE] [-n NODE] [--caller-name real|alias] [--charset CHARSET] "
       "[configPath]; pelkorn --help for more)\n"},
      {{"pelkorn", "--scores", "9"},
       "pelkorn: no level 9 (1 to 8, or all) (usage: pelkorn --scores "
       "[LEVEL|all] [--format FORMAT] [-o FILE] [configPath]; pelkorn --help "
       "for more)\n"},
      {{"pelkorn", "--scores", "--format", "pdf"},
       "pelkorn: unknown format pdf (ansi, ascii, utf8, json, csv, html or "
       "html-fragment) (usage: pelkorn --scores [LEVEL|all] [--format FORMAT] "
       "[-o FILE] [configPath]; pelkorn --help for more)\n"},
      {{"pelkorn", "--init"},
       "pelkorn: --init needs a value (usage: pelkorn --init FOLDER "
       "[--bbs-name NAME] [--sysop-first NAME] [--sysop-last NAME]; pelkorn "
       "--help for more)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argv.back());
    CommandLine line = parseCommandLine(c.argv);
    // The command is passed on from the failed parse, which is why parseCommandLine has to set it
    // even when it reports an error.
    EXPECT_EQ(usageLine(line.error, line.command), c.line);
  }
}

TEST(CommandLine, VersionAndHelpPrint) {
  FakePlatform platform;
  // Built by hand and not parsed, so a fault in the parser cannot make this test fail.
  CommandLine versionLine;
  versionLine.command = Command::kVersion;
  EXPECT_EQ(runSysopCommand(versionLine, platform.seams()), 0);
  EXPECT_EQ(platform.streams.output, "PELKORN OIL v1.1\n");

  // Drops the version text so that the search below sees what the help command wrote.
  platform.streams.output.clear();
  CommandLine helpLine;
  helpLine.command = Command::kHelp;
  EXPECT_EQ(runSysopCommand(helpLine, platform.seams()), 0);
  // A reference to the stream's own string, bound after the command has run, so it reads the help
  // text without copying it.
  const std::string& help = platform.streams.output;
  // Looks for the words a sysop would search for and leaves the layout free, so the help can be
  // reworded as long as each command, option, line form and environment variable listed here is
  // still mentioned.
  for (const char* text : {"pelkorn [options] [configPath]",
                           "pelkorn --check",
                           "--help",
                           "--version",
                           "-d, --dropfile",
                           "-l, --line",
                           "-n, --node",
                           "-c, --config",
                           "DOOR32.SYS",
                           "--scores",
                           "--init FOLDER",
                           "--bbs-name",
                           "json",
                           "csv",
                           "PELKORN_COM1",
                           "PELKORN_COM2",
                           "stdio",
                           "fd:N",
                           "telnet:fd:N",
                           "tcp:HOST:PORT",
                           "--caller-name real|alias",
                           "--charset cp437|utf8|ascii|auto",
                           "PELKORN_CONSOLE",
                           "PELKORN_CHARSET",
                           "utf8",
                           "cp437"}) {
    EXPECT_NE(help.find(text), std::string::npos) << text;
  }
  // The text belongs on standard output. Nothing may go to the door's console or to the error
  // stream, or a script reading the output would miss part of it.
  EXPECT_EQ(platform.console.out, "");
  EXPECT_EQ(platform.streams.error, "");
}

TEST(CommandLine, CallerNameTakesRealOrAlias) {
  // A word that is neither real nor alias, like handle here, is quoted in the error and leaves the
  // choice at kAsWritten, the same value as when the option is not given.
  struct Case {
    std::vector<std::string> argv;
    CallerName callerName;
    const char* error;
  } cases[] = {
      {{"pelkorn"}, CallerName::kAsWritten, ""},
      {{"pelkorn", "--caller-name", "real"}, CallerName::kRealName, ""},
      {{"pelkorn", "--caller-name=alias", "-l", "stdio"},
       CallerName::kAlias,
       ""},
      {{"pelkorn", "--check", "--caller-name", "alias"},
       CallerName::kAlias,
       ""},
      {{"pelkorn", "--caller-name", "handle"},
       CallerName::kAsWritten,
       "--caller-name takes real or alias, not \"handle\""},
      {{"pelkorn", "--caller-name"},
       CallerName::kAsWritten,
       "--caller-name needs a value"},
  };
  for (const Case& c : cases) {
    // The list may hold just the program name, so the size is tested before index 1 is read.
    SCOPED_TRACE(c.argv.size() > 1 ? c.argv[1] : "none");
    CommandLine line = parseCommandLine(c.argv);
    EXPECT_EQ(line.start.callerName, c.callerName);
    EXPECT_EQ(line.error, c.error);
  }
}

// The sysop's words and Synchronet's (%> gives "cp437", "utf-8" or
// "us-ascii"), in any case; nothing else.
TEST(CommandLine, CharsetTakesTheWordsOfSysopAndBbs) {
  // The charset is optional so that no choice differs from choosing cp437: a bare start gives
  // nullopt, while CP437 on the line gives kCp437. That difference lets the environment's charset
  // count when the option is absent. A word that is not accepted also leaves nullopt, next to its
  // error.
  struct Case {
    std::vector<std::string> argv;
    std::optional<CharsetChoice> charset;
    const char* error;
  } cases[] = {
      {{"pelkorn"}, std::nullopt, ""},
      {{"pelkorn", "--charset", "utf8"}, CharsetChoice::kUtf8, ""},
      {{"pelkorn", "--charset=UTF-8", "-l", "fd:5"}, CharsetChoice::kUtf8, ""},
      {{"pelkorn", "--charset", "us-ascii"}, CharsetChoice::kAscii, ""},
      {{"pelkorn", "--check", "--charset", "auto"}, CharsetChoice::kAuto, ""},
      {{"pelkorn", "--charset", "CP437", "NODE1.CFG"},
       CharsetChoice::kCp437,
       ""},
      {{"pelkorn", "--charset", "latin1"},
       std::nullopt,
       "--charset takes cp437, utf8, ascii or auto, not \"latin1\""},
      {{"pelkorn", "--charset", ""},
       std::nullopt,
       "--charset takes cp437, utf8, ascii or auto, not \"\""},
      {{"pelkorn", "--charset"}, std::nullopt, "--charset needs a value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argv.size() > 2 ? c.argv[2] : "none");
    CommandLine line = parseCommandLine(c.argv);
    EXPECT_EQ(line.start.charset, c.charset);
    EXPECT_EQ(line.error, c.error);
  }
}

TEST(CommandLine, CheckReadsTheGivenConfiguration) {
  FakePlatform platform;
  // The drop file that item 1 names, N2.SYS, is left out on purpose. The command must still return
  // 0, because a missing drop file is something the check reports and not a failure of the check
  // itself.
  platform.files.contents["NODE2.CFG"] =
      "N2.SYS\nBBS\nSam\nSysop\n0\n0\n0\n0\nno\n";
  EXPECT_EQ(
      runSysopCommand(parseCommandLine({"pelkorn", "--check", "NODE2.CFG"}),
                      platform.seams()),
      0);
  const std::string& out = platform.streams.output;
  // The newline in the search text makes the path end the line, so a reason such as "cannot be
  // read" after it would fail the test. The next search stops before the reason and accepts any
  // wording that follows.
  EXPECT_NE(out.find("Configuration file: NODE2.CFG\n"), std::string::npos);
  EXPECT_NE(out.find("Door-information file: N2.SYS is not there"),
            std::string::npos);
}

}  // namespace
