// The --init command.
#include "visit/init_command.h"

#include "codecs/items.h"
#include "door/drop_files.h"
#include "platform/files.h"
#include "platform/standard_streams.h"

namespace {

// A name that the item reader would not give back as it is.
bool needsQuotes(const std::string& name) {
  // The test for empty has to come first, since front and back need at least one character.
  return name.empty() || name.find(',') != std::string::npos ||
         name.front() == ' ' || name.front() == '\t' || name.back() == ' ' ||
         name.back() == '\t';
}

std::string itemText(const std::string& name) {
  // A name such as Oil, Gas is written as "Oil, Gas" in quotes. Quotes inside the name are not
  // escaped, so configNameProblem must have refused them before.
  return needsQuotes(name) ? "\"" + name + "\"" : name;
}

}  // namespace

// Returns a phrase to follow the name in a message, or "" when the name will do. An empty name
// will do.
std::string configNameProblem(const std::string& name) {
  if (name.find('"') != std::string::npos)
    return "holds a double quote";
  for (char c : name) {
    // Where char is signed, bytes from 0x80 up are negative and would count as control characters;
    // the cast lets accented letters through.
    unsigned char byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f)
      return "holds a control character";
  }
  // Counts bytes, not letters, so in UTF-8 an accented letter counts more than once. A name of
  // exactly the limit passes.
  if (name.size() > kMaxItemLength)
    return "is longer than " + std::to_string(kMaxItemLength) + " bytes";
  return "";
}

std::string doorConfigText(const DoorFolderSetup& setup) {
  // Nine items, one per line, told apart by their position: the order must not change.
  return "DOOR.SYS\n" + itemText(setup.bbsName) + "\n" +
         itemText(setup.sysopFirstName) + "\n" + itemText(setup.sysopLastName) +
         "\n0\n0\n0\n0\nno\n";
}

int initDoorFolder(Files& files, StandardStreams& streams,
                   const DoorFolderSetup& setup) {
  Status made = files.makeFolder(setup.folder);
  if (!made.ok()) {
    streams.writeError("pelkorn: " + made.message() + "\n");
    return 1;
  }
  std::string path = setup.folder;
  // The folder must not be empty, or the file would land in the root folder; checkTheCommand
  // refuses an empty one.
  if (!path.ends_with('/'))
    path += '/';
  path += kConfigFileName;
  Status written = files.createNewFile(path, doorConfigText(setup));
  if (!written.ok()) {
    std::string why = written.message();
    if (written.isAlreadyThere()) {
      why = path +
            " is there already; --init leaves it as it is (edit it, or "
            "remove it first)";
    }
    streams.writeError("pelkorn: " + why + "\n");
    return 1;
  }
  std::string bbs = setup.bbsName.empty() ? "(from DOOR32.SYS)" : setup.bbsName;
  std::string sysop = setup.sysopFirstName;
  if (!setup.sysopLastName.empty())
    sysop += " " + setup.sysopLastName;
  streams.writeOutput("Made " + path + "\n  BBS: " + bbs + "\n  Sysop: " +
                      sysop + "\nStart the door in " + setup.folder +
                      " with the node's drop file,\n"
                      "  pelkorn -d DROPFILE_OR_ITS_FOLDER\n"
                      "and see what a visit there would use with\n"
                      "  pelkorn --check -d DROPFILE_OR_ITS_FOLDER\n");
  return 0;
}
