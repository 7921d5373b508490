// The program's command line: a visit for the BBS, or one of the sysop's
// commands (--check, --scores, --help, --version) that print and end.
#ifndef VISIT_COMMAND_LINE_H_
#define VISIT_COMMAND_LINE_H_

#include <string>
#include <vector>

#include "door/drop_files.h"
#include "platform/seams.h"
#include "visit/init_command.h"
#include "visit/score_command.h"

enum class Command {
  kPlay,     // a visit: the BBS started the door for a caller
  kCheck,    // print what a visit would use
  kScores,   // print the high-score tables as a bulletin
  kInit,     // make a door folder with its configuration
  kHelp,     // print the usage
  kVersion,  // print the version
  kLeague,   // --league init or sync: the league of boards
};

struct CommandLine {
  Command command = Command::kPlay;
  // The configuration path (-c, or the first argument that is no option),
  // the drop file (-d), the line (-l), the node (-n), the caller's name
  // to go by (--caller-name) and character set (--charset).
  StartOptions start;
  // --scores: the level ("1" to "8", or "all"), the format ("" picks by
  // standard output) and the file to write ("" for standard output).
  std::string scoresLevel = "all";
  std::string scoresFormat;
  std::string scoresOutput;
  // --scores: how the bulletin starts (--begin) and the web bulletin's
  // header, footer and style sheet (--html-header, --html-footer,
  // --html-style).
  BulletinLookOptions scoresLook;
  // --init: the folder and the names, from --bbs-name, --sysop-first and
  // --sysop-last.
  DoorFolderSetup init;
  // --scores league: the league's tables instead of the board's own.
  bool scoresLeague = false;
  // --league: "init" or "sync".
  std::string leagueAction;
  // Set when the line cannot be read: what is wrong, for one line of usage.
  std::string error;
};

// Reads the program's arguments, argv[0] (the program's name) first.
// Options may come anywhere:
//   -c PATH, --config PATH      the configuration file
//   -d PATH, --dropfile PATH    the drop file, or the folder holding it
//   -l LINE, --line LINE        the caller's line (stdio, fd:N, ...)
//   -n NODE, --node NODE        the node, shown to the sysop
//   --caller-name real|alias    which of the caller's names to go by
//   --charset CHARSET           the caller's character set (cp437, utf8,
//                               ascii, auto; UTF-8, US-ASCII in any case)
//   --check, --scores, --help, --version   a sysop's command
//   --league init, --league sync           the league's commands
//   --format FORMAT, -o FILE    with --scores, and
//   --begin clear|newline|none  with a text format
//   --html-header FILE, --html-footer FILE, --html-style FILE
//                               with --format html or html-fragment
//   --init FOLDER               a sysop's command, with
//   --bbs-name NAME, --sysop-first NAME, --sysop-last NAME
// A long option also takes its value as --line=stdio; it is never
// shortened, and a short option stands alone ("-cP.CFG" and "--conf" are
// unknown options). The first argument that is no option is the
// configuration path (unless -c gave one; after --scores "league" and then
// a level "1"-"8" or "all" may come first, after --league its action);
// later ones are the BBS's own arguments and are left alone. An unknown
// option, a value missing or a second command, an option of another
// command or a name that cannot be a configuration item sets `error`.
CommandLine parseCommandLine(const std::vector<std::string>& argv);

// The usage text for --help, with the environment variables the door reads.
std::string usageText();
// The one line for standard error when the command line is wrong, with
// the usage of the command it was for.
std::string usageLine(const std::string& error,
                      Command command = Command::kPlay);

// What --version prints, with its line end.
std::string versionText();

// Runs one of the sysop's commands, writing its text to standard output
// (or, for --scores -o, to its file; --init makes its folder). Reads only
// what the command reports on; opens no line and touches no console. Returns
// the exit status: 0, or 1 when --scores cannot read the scores or write its
// text, or --init cannot make its folder and file (the reason on standard
// error). REQUIRES: line.command is not kPlay, and line.error is empty.
int runSysopCommand(const CommandLine& line, const Seams& seams);

#endif  // VISIT_COMMAND_LINE_H_
