// The program's command line and the sysop's commands.
#include "visit/command_line.h"

#include <cassert>

#include "screen/door_texts.h"
#include "visit/check_report.h"

namespace {

std::string joined(std::vector<std::string>::const_iterator first,
                   std::vector<std::string>::const_iterator last) {
  std::string text;
  for (auto it = first; it != last; ++it) {
    if (it != first)
      text += ' ';
    text += *it;
  }
  return text;
}

}  // namespace

CommandLine parseCommandLine(const std::vector<std::string>& argv) {
  CommandLine line;
  auto rest = argv.empty() ? argv.end() : argv.begin() + 1;
  if (rest != argv.end()) {
    if (*rest == "--check") {
      line.command = Command::kCheck;
      ++rest;
    } else if (*rest == "--help") {
      line.command = Command::kHelp;
    } else if (*rest == "--version") {
      line.command = Command::kVersion;
    }
  }
  if (line.command == Command::kPlay || line.command == Command::kCheck) {
    line.configText = joined(rest, argv.end());
  }
  return line;
}

std::string usageText() {
  return "Usage: pelkorn [configPath]\n"
         "       pelkorn --check [configPath]\n"
         "       pelkorn --help\n"
         "       pelkorn --version\n"
         "\n"
         "PELKORN OIL, an oil-drilling game run as a BBS door. The BBS starts\n"
         "it for a caller after writing a DOOR.SYS file; configPath is the\n"
         "door's configuration file (default PELKORN.CFG in the working\n"
         "folder), whose first item names that DOOR.SYS.\n"
         "\n"
         "  --check    print what a visit would use (the configuration items,\n"
         "             the DOOR.SYS found, port, speed, caller, minutes,\n"
         "             graphics, line and console) and exit; touches no file\n"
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
         "  PELKORN_CONSOLE\n"
         "             utf8 shows the console's code page 437 as UTF-8,\n"
         "             cp437 sends it as it is; unset, UTF-8 in a remote run\n"
         "             whose locale (LC_ALL, LC_CTYPE, LANG) is UTF-8\n";
}

std::string versionText() {
  return std::string(kVersionText) + "\n";
}

int runSysopCommand(const CommandLine& line, Platform& platform,
                    std::ostream& out) {
  switch (line.command) {
  case Command::kCheck:
    out << checkReport(platform, line.configText);
    break;
  case Command::kHelp:
    out << usageText();
    break;
  case Command::kVersion:
    out << versionText();
    break;
  case Command::kPlay:
    assert(false && "a visit is no sysop's command");
    break;
  }
  out.flush();
  return 0;
}
