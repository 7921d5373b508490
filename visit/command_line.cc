// The program's command line and the sysop's commands.
#include "visit/command_line.h"

#include <array>
#include <cassert>
#include <optional>
#include <string_view>

#include "platform/standard_streams.h"
#include "screen/door_texts.h"
#include "screen/score_bulletin.h"
#include "visit/check_report.h"
#include "visit/league_command.h"
#include "visit/score_command.h"

namespace {

struct OptionName {
  std::string_view shortName;
  std::string_view longName;
};

constexpr OptionName kConfig = {"-c", "--config"};
constexpr OptionName kDropFile = {"-d", "--dropfile"};
constexpr OptionName kLine = {"-l", "--line"};
constexpr OptionName kNode = {"-n", "--node"};
constexpr OptionName kCallerName = {"", "--caller-name"};
constexpr OptionName kFormat = {"", "--format"};
constexpr OptionName kOutput = {"-o", "--output"};
constexpr OptionName kInit = {"", "--init"};
constexpr OptionName kBbsName = {"", "--bbs-name"};
constexpr OptionName kSysopFirst = {"", "--sysop-first"};
constexpr OptionName kSysopLast = {"", "--sysop-last"};

struct CommandName {
  std::string_view name;
  Command command;
};
constexpr std::array<CommandName, 5> kCommands = {{
    {"--check", Command::kCheck},
    {"--scores", Command::kScores},
    {"--help", Command::kHelp},
    {"--version", Command::kVersion},
    {"--league", Command::kLeague},
}};

bool isLevelWord(std::string_view text) {
  return text == "all" ||
         (text.size() == 1 && text[0] >= '1' && text[0] <= '8');
}

}  // namespace

CommandLine parseCommandLine(const std::vector<std::string>& argv) {
  CommandLine line;
  bool configGiven = false;
  bool levelGiven = false;
  bool commandGiven = false;
  bool initOptions = false;
  auto fail = [&](const std::string& why) {
    if (line.error.empty())
      line.error = why;
  };
  for (size_t i = 1; i < argv.size(); ++i) {
    std::string_view arg = argv[i];
    // A long option's value may follow "=".
    std::optional<std::string> inlineValue;
    std::string_view name = arg;
    if (arg.starts_with("--") && arg.find('=') != std::string_view::npos) {
      name = arg.substr(0, arg.find('='));
      inlineValue = std::string(arg.substr(arg.find('=') + 1));
    }
    auto value = [&](const OptionName& option, std::string* into) -> bool {
      if (name != option.longName &&
          (option.shortName.empty() || name != option.shortName)) {
        return false;
      }
      if (inlineValue) {
        *into = *inlineValue;
      } else if (i + 1 < argv.size()) {
        *into = argv[++i];
      } else {
        fail(std::string(name) + " needs a value");
      }
      return true;
    };
    // --init is a command with its folder as the value.
    if (value(kInit, &line.init.folder)) {
      if (commandGiven)
        fail("one command at a time: --init");
      line.command = Command::kInit;
      commandGiven = true;
      continue;
    }
    if (value(kBbsName, &line.init.bbsName) ||
        value(kSysopFirst, &line.init.sysopFirstName) ||
        value(kSysopLast, &line.init.sysopLastName)) {
      initOptions = true;
      continue;
    }
    std::string configPath;
    if (value(kConfig, &configPath)) {
      line.start.configPath = configPath;
      configGiven = true;
      continue;
    }
    std::string callerName;
    if (value(kCallerName, &callerName)) {
      if (callerName == "real") {
        line.start.callerName = CallerName::kRealName;
      } else if (callerName == "alias") {
        line.start.callerName = CallerName::kAlias;
      } else {
        fail("--caller-name takes real or alias, not \"" + callerName + "\"");
      }
      continue;
    }
    if (value(kDropFile, &line.start.dropFile) ||
        value(kLine, &line.start.line) || value(kNode, &line.start.node) ||
        value(kFormat, &line.scoresFormat) ||
        value(kOutput, &line.scoresOutput)) {
      continue;
    }
    bool isCommand = false;
    for (const CommandName& command : kCommands) {
      if (arg == command.name) {
        if (commandGiven)
          fail("one command at a time: " + std::string(arg));
        line.command = command.command;
        commandGiven = isCommand = true;
      }
    }
    if (isCommand)
      continue;
    if (arg.size() > 1 && arg[0] == '-') {
      fail("unknown option " + std::string(arg));
      continue;
    }
    // The first plain argument: a level after --scores, else the
    // configuration path. The BBS's own arguments after it stay unread.
    if (line.command == Command::kLeague && line.leagueAction.empty() &&
        !configGiven) {
      if (arg != "init" && arg != "sync")
        fail("no league action " + std::string(arg) + " (init or sync)");
      line.leagueAction = std::string(arg);
      continue;
    }
    if (line.command == Command::kScores && arg == "league" &&
        !line.scoresLeague && !levelGiven && !configGiven) {
      line.scoresLeague = true;
      continue;
    }
    if (line.command == Command::kScores && !levelGiven && !configGiven) {
      if (isLevelWord(arg)) {
        line.scoresLevel = std::string(arg);
        levelGiven = true;
        continue;
      }
      if (arg.find_first_not_of("0123456789") == std::string_view::npos) {
        fail("no level " + std::string(arg) + " (1 to 8, or all)");
        continue;
      }
    }
    if (!configGiven) {
      line.start.configPath = std::string(arg);
      configGiven = true;
    }
  }
  if (line.command == Command::kLeague && line.leagueAction.empty())
    fail("--league needs an action (init or sync)");
  bool scoresOptions = !line.scoresFormat.empty() || !line.scoresOutput.empty();
  if (scoresOptions && line.command != Command::kScores)
    fail("--format and -o go with --scores");
  if (initOptions && line.command != Command::kInit)
    fail("--bbs-name, --sysop-first and --sysop-last go with --init");
  if (line.command == Command::kInit) {
    if (line.init.folder.empty())
      fail("--init needs a folder");
    for (const std::string* name :
         {&line.init.bbsName, &line.init.sysopFirstName,
          &line.init.sysopLastName}) {
      std::string problem = configNameProblem(*name);
      if (!problem.empty())
        fail("the name " + *name + " " + problem);
    }
  }
  BulletinFormat format;
  if (!line.scoresFormat.empty() &&
      !bulletinFormatNamed(line.scoresFormat, &format)) {
    fail("unknown format " + line.scoresFormat +
         " (ansi, ascii, utf8, json or csv)");
  }
  return line;
}

std::string usageText() {
  return "Usage: pelkorn [options] [configPath]\n"
         "       pelkorn --check [options] [configPath]\n"
         "       pelkorn --scores [LEVEL|all] [--format FORMAT] [-o FILE] "
         "[configPath]\n"
         "       pelkorn --init FOLDER [--bbs-name NAME] [--sysop-first NAME]\n"
         "                     [--sysop-last NAME]\n"
         "       pelkorn --scores league [LEVEL|all] [--format FORMAT] "
         "[-o FILE]\n"
         "       pelkorn --league init|sync\n"
         "       pelkorn --help\n"
         "       pelkorn --version\n"
         "\n"
         "PELKORN OIL, an oil-drilling game run as a BBS door. The BBS starts\n"
         "it for a caller after writing a DOOR.SYS or DOOR32.SYS file;\n"
         "configPath is the door's configuration file (default PELKORN.CFG\n"
         "in the working folder), whose first item names that file.\n"
         "Arguments after configPath (a BBS's own) are left alone.\n"
         "\n"
         "Options:\n"
         "  -c, --config PATH    the configuration file\n"
         "  -d, --dropfile PATH  the DOOR.SYS or DOOR32.SYS, or its folder,\n"
         "                       in place of the configuration's item 1\n"
         "  -l, --line LINE      where the caller is, over whatever the drop\n"
         "                       file says of the line: a device, stdio,\n"
         "                       fd:N, tcp:HOST:PORT, or telnet:stdio,\n"
         "                       telnet:fd:N, telnet:tcp:HOST:PORT\n"
         "  -n, --node NODE      the node, shown on the status bar\n"
         "  --caller-name real|alias\n"
         "                       which of the caller's names the door goes\n"
         "                       by when the drop file has both (DOOR.SYS\n"
         "                       lines 10 and 36, DOOR32.SYS lines 6 and 7)\n"
         "\n"
         "Commands:\n"
         "  --check    print what a visit would use (the configuration items,\n"
         "             the drop file found, port, speed, caller, minutes,\n"
         "             graphics, line, console and data files) and exit;\n"
         "             touches no file\n"
         "  --scores   print the high scores of a level (1 to 8) or of all\n"
         "             as a bulletin; --format ansi, ascii, utf8, json or\n"
         "             csv (default utf8 on a terminal, ansi otherwise);\n"
         "             -o FILE writes the file instead, whole or not at all\n"
         "  --init     make FOLDER (when missing) with a PELKORN.CFG for the\n"
         "             BBS's and the sysop's names (default: the BBS's from\n"
         "             DOOR32.SYS, sysop Sysop); never replaces one\n"
         "  --scores league\n"
         "             the same for the league's tables of this week, each\n"
         "             row with the caller's board\n"
         "  --league init\n"
         "             make this board's key (LEAGUE.KEY) and a LEAGUE.CFG\n"
         "             to fill in, and print the line for the coordinator\n"
         "  --league sync\n"
         "             send this board's scores to the league's boards,\n"
         "             take the packets the mailer brought, keep the merged\n"
         "             tables (LEAGUE.DAT); exits with 1 on any fault\n"
         "  --help     print this text and exit\n"
         "  --version  print the version and exit\n"
         "\n"
         "Environment:\n"
         "  PELKORN_COM1, PELKORN_COM2\n"
         "             where the caller on COM1: or COM2: is reached\n"
         "             (default /dev/ttyS0 and /dev/ttyS1):\n"
         "               a device path   a serial port or a pseudo-terminal\n"
         "               stdio           standard input and output\n"
         "               fd:N            the open descriptor N\n"
         "               telnet:fd:N     descriptor N, a telnet connection\n"
         "               telnet:stdio    standard input and output, telnet\n"
         "               tcp:HOST:PORT   a connection the door makes to the\n"
         "                               BBS (HOST an address or localhost);\n"
         "                               telnet:tcp:HOST:PORT with telnet\n"
         "             A PELKORN_COM1 that is set wins over DOOR32.SYS's comm\n"
         "             type and handle, as --line does.\n"
         "  PELKORN_CONSOLE\n"
         "             utf8 shows the console's code page 437 as UTF-8,\n"
         "             cp437 sends it as it is; either writes the console of\n"
         "             a remote run also when standard output is no\n"
         "             terminal. Unset, UTF-8 in a remote run whose locale\n"
         "             (LC_ALL, LC_CTYPE, LANG) is UTF-8\n";
}

std::string usageLine(const std::string& error, Command command) {
  std::string usage =
      "pelkorn [-c PATH] [-d PATH] [-l LINE] [-n NODE] "
      "[--caller-name real|alias] [configPath]";
  if (command == Command::kScores) {
    usage =
        "pelkorn --scores [LEVEL|all] [--format FORMAT] [-o FILE] "
        "[configPath]";
  } else if (command == Command::kInit) {
    usage =
        "pelkorn --init FOLDER [--bbs-name NAME] [--sysop-first NAME] "
        "[--sysop-last NAME]";
  }
  return "pelkorn: " + error + " (usage: " + usage +
         "; pelkorn --help for more)\n";
}

std::string versionText() {
  return std::string(kVersionText) + "\n";
}

int runSysopCommand(const CommandLine& line, const Seams& seams) {
  std::string text;
  switch (line.command) {
  case Command::kCheck:
    text = checkReport(seams, line.start);
    break;
  case Command::kScores:
    if (line.scoresLeague) {
      return printLeagueBulletin(seams, line.scoresLevel, line.scoresFormat,
                                 line.scoresOutput, line.start);
    }
    return printScoreBulletin(seams, line.scoresLevel, line.scoresFormat,
                              line.scoresOutput, line.start);
  case Command::kInit:
    return initDoorFolder(seams.files, seams.streams, line.init);
  case Command::kLeague:
    return runLeagueCommand(seams, line.leagueAction);
  case Command::kHelp:
    text = usageText();
    break;
  case Command::kVersion:
    text = versionText();
    break;
  case Command::kPlay:
    assert(false && "a visit is no sysop's command");
    break;
  }
  seams.streams.writeOutput(text);
  return 0;
}
