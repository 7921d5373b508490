// The sysop's --init: a door folder with its configuration, made without
// an editor and never over what is there.
#ifndef VISIT_INIT_COMMAND_H_
#define VISIT_INIT_COMMAND_H_

#include <string>

class Files;
class StandardStreams;

// What --init writes, from its options.
struct DoorFolderSetup {
  std::string folder;                    // made when missing
  std::string bbsName;                   // "": DOOR32.SYS's line 4 names it
  std::string sysopFirstName = "Sysop";  // the title screen's sysop
  std::string sysopLastName;
};

// Why `name` cannot be a configuration item as it is (a double quote, a
// control character, more than the reader keeps); "" when it can.
std::string configNameProblem(const std::string& name);

// The nine items of the configuration, one a line: the drop file
// DOOR.SYS in the working folder (a BBS's -d replaces it), the three
// names, items 5 to 8 as 0 and "no" speed override. A name that the
// reader would change (empty, holding a comma, blanks at an end) is
// written in double quotes.
// REQUIRES: configNameProblem gives "" for each name.
std::string doorConfigText(const DoorFolderSetup& setup);

// Makes the folder (and any above it that are missing) and its PELKORN.CFG, and
// says on standard output what was made and how a BBS starts the door
// there. Returns 0, or 1 with the reason on standard error when the folder
// cannot be made or the file written; a PELKORN.CFG (or anything of that
// name) already there is left as it is.
int initDoorFolder(Files& files, StandardStreams& streams,
                   const DoorFolderSetup& setup);

#endif  // VISIT_INIT_COMMAND_H_
