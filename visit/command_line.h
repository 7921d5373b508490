// The program's command line: a visit for the BBS, or one of the sysop's
// commands (--check, --help, --version) that print and end.
#ifndef DOOR_COMMAND_LINE_H_
#define DOOR_COMMAND_LINE_H_

#include <ostream>
#include <string>
#include <vector>

#include "platform/platform.h"

enum class Command {
  kPlay,     // a visit: the BBS started the door for a caller
  kCheck,    // print what a visit would use
  kHelp,     // print the usage
  kVersion,  // print the version
};

struct CommandLine {
  Command command = Command::kPlay;
  // The configuration file's path as given (the arguments after the
  // command joined by blanks); blank means "PELKORN.CFG".
  std::string configText;
};

// Reads the program's arguments, argv[0] (the program's name) first. After
// the name, "--check", "--help" and "--version" are commands when they come
// first; any other first argument starts the configuration path, as do the
// arguments after "--check".
CommandLine parseCommandLine(const std::vector<std::string>& argv);

// The usage text for --help, with the environment variables the door reads.
std::string usageText();

// What --version prints, with its line end.
std::string versionText();

// Runs one of the sysop's commands, writing its text to `out`. Reads only
// the two files and asks the platform only what the check reports; writes
// no file and opens no line. Returns the exit status (0).
// REQUIRES: line.command is not kPlay.
int runSysopCommand(const CommandLine& line, Platform& platform,
                    std::ostream& out);

#endif  // DOOR_COMMAND_LINE_H_
