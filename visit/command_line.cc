// The program's command line and the sysop's commands.
#include "visit/command_line.h"

#include <getopt.h>

#include <cassert>
#include <string_view>

#include "door/key_table.h"
#include "platform/standard_streams.h"
#include "screen/door_texts.h"
#include "screen/score_bulletin.h"
#include "visit/check_report.h"
#include "visit/league_command.h"
#include "visit/score_command.h"

namespace {

// What getopt_long gives back: a short option's letter, one of these for
// a long option that has none, and kPlainArgument for an argument that is
// no option.
enum OptionCode : int {
  // With a leading "-" in the short options, getopt_long returns 1 for an argument that is no
  // option, so this value is fixed by the library.
  kPlainArgument = 1,
  // Starts above every value a char can hold, so a code for a long option cannot collide with a
  // short option's letter or with the '?' and ':' that getopt_long returns for errors.
  kCallerNameOption = 256,
  kCharsetOption,
  kFormatOption,
  kBeginOption,
  kHtmlHeaderOption,
  kHtmlFooterOption,
  kHtmlStyleOption,
  kInitOption,
  kBbsNameOption,
  kSysopFirstOption,
  kSysopLastOption,
  kCheckOption,
  kScoresOption,
  kHelpOption,
  kVersionOption,
  kLeagueOption,
};

// "-": every argument comes back in its order, a plain one as
// kPlainArgument, so options may come anywhere and the first plain
// argument is known; ":": a missing value is told from an unknown option.
constexpr char kShortOptions[] = "-:c:d:l:n:o:";

// A long option with a short twin carries the twin's letter as its code, so one case in takeOption
// serves both spellings. getopt_long stops at the entry of nulls, which has to stay last. An
// option added here needs a case in takeOption, or it is told as unknown.
constexpr option kLongOptions[] = {
    {"config", required_argument, nullptr, 'c'},
    {"dropfile", required_argument, nullptr, 'd'},
    {"line", required_argument, nullptr, 'l'},
    {"node", required_argument, nullptr, 'n'},
    {"output", required_argument, nullptr, 'o'},
    {"caller-name", required_argument, nullptr, kCallerNameOption},
    {"charset", required_argument, nullptr, kCharsetOption},
    {"format", required_argument, nullptr, kFormatOption},
    {"begin", required_argument, nullptr, kBeginOption},
    {"html-header", required_argument, nullptr, kHtmlHeaderOption},
    {"html-footer", required_argument, nullptr, kHtmlFooterOption},
    {"html-style", required_argument, nullptr, kHtmlStyleOption},
    {"init", required_argument, nullptr, kInitOption},
    {"bbs-name", required_argument, nullptr, kBbsNameOption},
    {"sysop-first", required_argument, nullptr, kSysopFirstOption},
    {"sysop-last", required_argument, nullptr, kSysopLastOption},
    {"check", no_argument, nullptr, kCheckOption},
    {"scores", no_argument, nullptr, kScoresOption},
    {"help", no_argument, nullptr, kHelpOption},
    {"version", no_argument, nullptr, kVersionOption},
    {"league", no_argument, nullptr, kLeagueOption},
    {nullptr, 0, nullptr, 0},
};

// The command line as it is read, argument by argument.
struct Reading {
  CommandLine line;
  // Set by -c or by the first plain argument taken as a path. From then on takePlainArgument
  // ignores what it is given, while options are still read.
  bool configGiven = false;
  // Set once --scores has its level, so that a further plain argument is taken as the
  // configuration path.
  bool levelGiven = false;
  bool commandGiven = false;
  // Kept apart from the names themselves because a name may be given empty: --bbs-name "" without
  // --init is still told as misplaced.
  bool initOptions = false;

  // The first thing wrong is the one told.
  void fail(const std::string& why) {
    // Reading goes on after an error, so later checks may fail as a consequence of the first.
    // Their messages are dropped here, and callers need not test for an earlier failure.
    if (line.error.empty())
      line.error = why;
  }
};

// Tells a level from a configuration path when a plain argument follows --scores.
bool isLevelWord(std::string_view text) {
  return text == "all" || findKey(kLevelKeys, text) != nullptr;
}

// Whether the option of `code` stands as the door has always taken it: a
// long one spelled whole ("--line" or "--line=..."), not shortened; a short
// one alone ("-l"), its value the next argument.
bool writtenWhole(std::string_view arg, int code) {
  // A short option with its value attached, such as "-lstdio", is longer than two characters and
  // so is refused.
  if (!arg.starts_with("--"))
    return arg.size() == 2;
  // For "--line=stdio" the '=' is at 6, so four characters are taken: "line". Without a '=' the
  // count is huge and substr stops at the end of the argument.
  std::string_view name = arg.substr(2, arg.find('=') - 2);
  for (const option& known : kLongOptions) {
    // getopt_long accepts an unambiguous beginning of a name, so "--conf" arrives with the code
    // 'c'. Comparing it with the full name "config" is what refuses it. The null test skips the
    // closing entry of the table, which this loop visits too.
    if (known.name != nullptr && known.val == code)
      return name == known.name;
  }
  return false;
}

// Notes the command and refuses a second one, even the same one again. The later command still
// replaces the earlier: "--scores --check" fails naming --check and leaves kCheck as the command.
void takeCommand(Reading& r, Command command, const std::string& arg) {
  if (r.commandGiven)
    r.fail("one command at a time: " + arg);
  r.line.command = command;
  r.commandGiven = true;
}

// The words are matched exactly, in lower case. On another word the caller name already in the
// options stays as it was.
void takeCallerName(Reading& r, const std::string& value) {
  if (value == "real") {
    r.line.start.callerName = CallerName::kRealName;
  } else if (value == "alias") {
    r.line.start.callerName = CallerName::kAlias;
  } else {
    r.fail("--caller-name takes real or alias, not \"" + value + "\"");
  }
}

// Parses into a local first, so the charset already in the options is replaced only by a word that
// was understood.
void takeCharset(Reading& r, const std::string& value) {
  CharsetChoice choice;
  if (parseCharsetChoice(value, &choice)) {
    r.line.start.charset = choice;
  } else {
    r.fail("--charset takes cp437, utf8, ascii or auto, not \"" + value + "\"");
  }
}

// An option and its value ("" for none); `arg` as it was written.
void takeOption(Reading& r, int code, const std::string& value,
                const std::string& arg) {
  CommandLine& line = r.line;
  // Most values are stored unchecked, since an option may come before the command it belongs to;
  // checkTheCommand judges them once the whole line is known. An option given twice keeps its last
  // value.
  switch (code) {
  case 'c':
    // Replaces a path that a plain argument gave earlier: "A.CFG -c B.CFG" uses B.CFG. In the
    // other order A.CFG is ignored as an argument of the BBS.
    line.start.configPath = value;
    r.configGiven = true;
    break;
  case 'd':
    line.start.dropFile = value;
    break;
  case 'l':
    line.start.line = value;
    break;
  case 'n':
    line.start.node = value;
    break;
  case 'o':
    line.scoresOutput = value;
    break;
  case kFormatOption:
    line.scoresFormat = value;
    break;
  case kBeginOption:
    line.scoresLook.begin = value;
    break;
  case kHtmlHeaderOption:
    line.scoresLook.headerPath = value;
    break;
  case kHtmlFooterOption:
    line.scoresLook.footerPath = value;
    break;
  case kHtmlStyleOption:
    line.scoresLook.stylePath = value;
    break;
  case kCallerNameOption:
    takeCallerName(r, value);
    break;
  case kCharsetOption:
    takeCharset(r, value);
    break;
  case kInitOption:  // a command with its folder as the value
    // The folder may be empty here, when the value was missing or given as "". The command is
    // recorded all the same, so the usage line shown is the one for --init.
    line.init.folder = value;
    takeCommand(r, Command::kInit, "--init");
    break;
  case kBbsNameOption:
    line.init.bbsName = value;
    r.initOptions = true;
    break;
  case kSysopFirstOption:
    line.init.sysopFirstName = value;
    r.initOptions = true;
    break;
  case kSysopLastOption:
    line.init.sysopLastName = value;
    r.initOptions = true;
    break;
  case kCheckOption:
    takeCommand(r, Command::kCheck, arg);
    break;
  case kScoresOption:
    takeCommand(r, Command::kScores, arg);
    break;
  case kHelpOption:
    takeCommand(r, Command::kHelp, arg);
    break;
  case kVersionOption:
    takeCommand(r, Command::kVersion, arg);
    break;
  case kLeagueOption:
    takeCommand(r, Command::kLeague, arg);
    break;
  default:
    r.fail("unknown option " + arg);
  }
}

// A plain argument: the league's action after --league, "league" and a
// level after --scores, else the configuration path. The BBS's own
// arguments after the path stay unread.
void takePlainArgument(Reading& r, const std::string& arg) {
  CommandLine& line = r.line;
  // This test comes first, so once a path is known even "league" or a level is left unread.
  if (r.configGiven)
    return;
  // The action counts only when --league came before it. In "init --league" the word init is taken
  // as the configuration path, and checkTheCommand then asks for an action.
  if (line.command == Command::kLeague && line.leagueAction.empty()) {
    if (arg != "init" && arg != "sync")
      r.fail("no league action " + arg + " (init or sync)");
    // Stored even when unknown, so the next plain argument is taken as the path and not as a
    // second try at the action.
    line.leagueAction = arg;
    return;
  }
  // "--scores league 3 P.CFG" passes here three times: league sets scoresLeague, 3 becomes the
  // level, and P.CFG falls through to the path. The order matters: after a level, "league" is
  // taken as a path.
  if (line.command == Command::kScores && !r.levelGiven) {
    if (arg == "league" && !line.scoresLeague) {
      line.scoresLeague = true;
      return;
    }
    if (isLevelWord(arg)) {
      line.scoresLevel = arg;
      r.levelGiven = true;
      return;
    }
    // A number that is no level is told as a mistake rather than looked for as a file. A
    // configuration file whose name is all digits can still be given with -c.
    if (arg.find_first_not_of("0123456789") == std::string::npos) {
      r.fail("no level " + arg + " (1 to 8, or all)");
      return;
    }
  }
  // Reached by the first plain argument that no command claimed. Setting configGiven closes the
  // door on the ones after it.
  line.start.configPath = arg;
  r.configGiven = true;
}

// What the whole line must keep: each option with its command, and what a
// command needs.
void checkTheCommand(Reading& r) {
  // Runs after the last argument because options may stand before their command. The checks go on
  // past a failure, so their order decides which of several mistakes is told.
  CommandLine& line = r.line;
  if (line.command == Command::kLeague && line.leagueAction.empty())
    r.fail("--league needs an action (init or sync)");
  const BulletinLookOptions& look = line.scoresLook;
  // The three HTML options are gathered in one flag because it is tested twice: against the
  // command here, and against the format further down.
  bool htmlOptions = !look.headerPath.empty() || !look.footerPath.empty() ||
                     !look.stylePath.empty();
  bool scoresOptions = !line.scoresFormat.empty() || !line.scoresOutput.empty();
  if (scoresOptions && line.command != Command::kScores)
    r.fail("--format and -o go with --scores");
  if ((htmlOptions || !look.begin.empty()) && line.command != Command::kScores)
    r.fail(
        "--begin and --html-header, --html-footer, --html-style go with "
        "--scores");
  if (r.initOptions && line.command != Command::kInit)
    r.fail("--bbs-name, --sysop-first and --sysop-last go with --init");
  if (line.command == Command::kInit) {
    // Catches an empty folder given as a value. When --init had no value at all, the message from
    // parseCommandLine came first and stands.
    if (line.init.folder.empty())
      r.fail("--init needs a folder");
    // The names become items of the configuration file, and doorConfigText writes them without
    // further checks, so a name that cannot be an item has to be stopped here. An empty name
    // passes.
    for (const std::string* name :
         {&line.init.bbsName, &line.init.sysopFirstName,
          &line.init.sysopLastName}) {
      std::string problem = configNameProblem(*name);
      if (!problem.empty())
        r.fail("the name " + *name + " " + problem);
    }
  }
  // No format named: ansi or utf8, a text bulletin.
  BulletinFormat format = BulletinFormat::kAnsi;
  // An unnamed format leaves kAnsi standing, which lets --begin through and refuses the HTML
  // options: "--scores --html-style S.CSS" needs a --format html or html-fragment beside it.
  if (!line.scoresFormat.empty() &&
      !bulletinFormatNamed(line.scoresFormat, &format)) {
    r.fail("unknown format " + line.scoresFormat +
           " (ansi, ascii, utf8, json, csv, html or html-fragment)");
  }
  // Parsed just to check the word; the result is dropped, and the word itself stays in scoresLook.
  BulletinStart start;
  if (!look.begin.empty() && !bulletinStartNamed(look.begin, &start))
    r.fail("--begin takes clear, newline or none, not \"" + look.begin + "\"");
  if (!look.begin.empty() && !isTextBulletin(format))
    r.fail("--begin goes with the ansi, ascii and utf8 formats");
  bool html = format == BulletinFormat::kHtml ||
              format == BulletinFormat::kHtmlFragment;
  if (htmlOptions && !html) {
    r.fail(
        "--html-header, --html-footer and --html-style go with --format "
        "html or html-fragment");
  }
}

}  // namespace

// Each turn of the loop notes the argument as it was written, lets getopt_long classify it, and
// hands it to takePlainArgument or takeOption. checkTheCommand then judges the whole. The getopt
// state is global to the process, so two calls must not run at the same time.
CommandLine parseCommandLine(const std::vector<std::string>& argv) {
  Reading r;
  // getopt_long reads a C argument vector: it is given copies.
  std::vector<std::string> args = argv;
  // Gives getopt_long a program name to skip. With argc at 1 the loop finds nothing to read and
  // ends, and argv, which is empty, is not indexed.
  if (args.empty())
    args.emplace_back("pelkorn");
  std::vector<char*> pointers;
  // The pointers lead into the strings of args, so args must not grow or change from here on.
  for (std::string& arg : args)
    pointers.push_back(arg.data());
  pointers.push_back(nullptr);
  const int argc = static_cast<int>(args.size());
  opterr = 0;  // the door tells what is wrong itself
  // Zero makes the GNU getopt_long set itself up anew, which a second call in the same process
  // needs. It then begins at argument 1, which is why the loop reads an optind of 0 as 1.
  optind = 0;  // a fresh scan
  for (;;) {
    // The argument getopt_long reads now, kept as it was written: getopt
    // may change its copy.
    int at = optind == 0 ? 1 : optind;
    std::string arg = at < argc ? argv[static_cast<size_t>(at)] : "";
    int code = getopt_long(argc, pointers.data(), kShortOptions, kLongOptions,
                           nullptr);
    if (code == -1 && at < argc && arg == "--") {
      // getopt_long's end of the options is no option of the door's: what
      // follows is read as ever.
      r.fail("unknown option --");
      // Going on lets a command after the "--" still be seen, so the usage line fits it.
      continue;
    }
    if (code == -1)
      break;
    if (code == kPlainArgument) {
      takePlainArgument(r, optarg);
    } else if (code == '?' || !writtenWhole(arg, code == ':' ? optopt : code)) {
      // The spelling is tested before the missing value: a final "--conf" comes back as ':' but is
      // told as an unknown option, not as one that needs a value.
      r.fail("unknown option " + arg);
      // A value taken from the next argument is given back: it is read as
      // an argument of its own, as it always was.
      if (optarg != nullptr && at + 1 < argc &&
          optarg == pointers[static_cast<size_t>(at + 1)]) {
        // In "--conf P.CFG" getopt_long has moved past P.CFG; stepping back makes it a plain
        // argument. The pointers are compared, not the text, so in "--conf=P.CFG", where the value
        // lies inside the option's own argument, nothing is given back.
        optind = at + 1;
      }
    } else if (code == ':') {
      // Told before takeOption runs, so that a complaint about the empty value, as --caller-name
      // would make, does not take its place.
      r.fail(arg + " needs a value");
      takeOption(r, optopt, "", arg);  // --init is still the command
    } else {
      takeOption(r, code, optarg != nullptr ? optarg : "", arg);
    }
  }
  // The line is returned with whatever was read even when error is set, so that the command is
  // there for usageLine. Test error before using the rest.
  checkTheCommand(r);
  return r.line;
}

// Nothing ties this text to kLongOptions or to the defaults in the code: a change there has to be
// made here by hand, and in usageLine where the option is shown.
std::string usageText() {
  return "Usage: pelkorn [options] [configPath]\n"
         "       pelkorn --check [options] [configPath]\n"
         "       pelkorn --scores [LEVEL|all] [--format FORMAT] [-o FILE] "
         "[configPath]\n"
         "                      [--begin clear|newline|none]\n"
         "                      [--html-header FILE] [--html-footer FILE]\n"
         "                      [--html-style FILE]\n"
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
         "  --charset cp437|utf8|ascii|auto\n"
         "                       what the caller's terminal shows: code page\n"
         "                       437 (the default), UTF-8, plain ASCII, or\n"
         "                       auto: found from the telnet terminal type\n"
         "                       or a cursor probe on a line the door holds\n"
         "                       itself; UTF-8 and US-ASCII, in any case,\n"
         "                       also do (Synchronet's %>)\n"
         "\n"
         "Commands:\n"
         "  --check    print what a visit would use (the configuration items,\n"
         "             the drop file found, port, speed, caller, minutes,\n"
         "             graphics, line, console and data files) and exit;\n"
         "             touches no file\n"
         "  --scores   print the high scores of a level (1 to 8) or of all\n"
         "             as a bulletin; --format ansi, ascii, utf8, json,\n"
         "             csv, html (a web page) or html-fragment (for a page\n"
         "             of the sysop's; default utf8 on a terminal, ansi\n"
         "             otherwise); -o FILE writes the file instead, whole\n"
         "             or not at all; --begin clear|newline|none: how a\n"
         "             text bulletin starts (default a clear for ansi, a\n"
         "             newline for ascii and utf8); --html-header FILE,\n"
         "             --html-footer FILE: the sysop's HTML around the\n"
         "             tables; --html-style FILE: the style sheet in place\n"
         "             of the default\n"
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
         "             (LC_ALL, LC_CTYPE, LANG) is UTF-8\n"
         "  PELKORN_CHARSET\n"
         "             the caller's character set when --charset gives\n"
         "             none, in the same words\n";
}

// Commands other than --scores and --init get the usage of a visit, --league among them. The error
// is put in as it stands, so it should be a phrase without a line end.
std::string usageLine(const std::string& error, Command command) {
  std::string usage =
      "pelkorn [-c PATH] [-d PATH] [-l LINE] [-n NODE] "
      "[--caller-name real|alias] [--charset CHARSET] [configPath]";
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
  // Commands that do their own output return their own exit status from the switch. The others
  // leave their text and break, to share the one write and the status 0 at the end.
  switch (line.command) {
  case Command::kCheck:
    text = checkReport(seams, line.start);
    break;
  case Command::kScores:
    if (line.scoresLeague) {
      return printLeagueBulletin(seams, line.scoresLevel, line.scoresFormat,
                                 line.scoresOutput, line.start,
                                 line.scoresLook);
    }
    return printScoreBulletin(seams, line.scoresLevel, line.scoresFormat,
                              line.scoresOutput, line.start, line.scoresLook);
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
