// DOOR.SYS and DOOR32.SYS, from their text to their values.
#include "codecs/drop_file.h"

#include "codecs/items.h"

namespace {

// BBSes that write the port without its colon mean the same port.
std::string withPortColon(const std::string& port) {
  // The match is exact and in upper case, so "COM1" becomes "COM1:" while "COM3" or "com1" stays
  // as it is.
  if (port == "COM0" || port == "COM1" || port == "COM2")
    return port + ":";
  return port;
}

// Compares whole text, not a number: "02" or an empty line gives kUnknown. Blanks around the digit
// do no harm, since readLines has dropped them.
CommType commTypeOf(std::string_view line) {
  if (line == "0")
    return CommType::kLocal;
  if (line == "1")
    return CommType::kSerial;
  if (line == "2")
    return CommType::kTelnet;
  return CommType::kUnknown;
}

// The alias of the longer layouts: line 36's first item, when the file has
// that line and it holds one.
bool readAlias(std::string_view text, std::string* alias) {
  // Counted with readLines because readItems skips empty lines, which would shift the count.
  std::vector<std::string> lines = readLines(text, kDoorSysAliasLine);
  if (lines.size() != kDoorSysAliasLine)
    return false;
  std::vector<std::string> item =
      readItems(lines.back(), 1, ItemBreaks::kLines);
  if (item.empty())
    return false;
  *alias = item[0];
  return true;
}

}  // namespace

bool decodeDoorSys(std::string_view text, CallerName wanted, DoorSys* file) {
  *file = DoorSys();
  file->items = readItems(text, kDoorSysItems, ItemBreaks::kLines);
  const std::vector<std::string>& items = file->items;
  if (items.size() < kDoorSysItems)
    return false;
  // The loop runs on after a hit, so the last mark wins: "NG" in item 19 and "GR" in item 21 give
  // 21.
  for (size_t n = kMarkFirstItem; n <= kMarkLastItem; ++n) {
    if (items[n - 1] == "GR" || items[n - 1] == "NG")
      file->markItem = n;
  }
  if (file->markItem == 0)  // no mark, no minutes
    return false;
  file->port = withPortColon(items[0]);
  file->speed = items[4];
  file->name = items[kDoorSysNameItem - 1];
  file->nameLine = kDoorSysNameItem;
  // A failed readAlias leaves the name untouched, so item 10 stands.
  if (wanted == CallerName::kAlias && readAlias(text, &file->name))
    file->nameLine = kDoorSysAliasLine;
  // markItem counts from 1 and is at least 18 here, so the index cannot underflow: a mark in item
  // 20 takes the minutes from items[18], which is item 19.
  file->minutes = items[file->markItem - 2];
  file->ansi = items[file->markItem - 1] == "GR";
  return true;
}

bool decodeDoor32Sys(std::string_view text, CallerName wanted,
                     Door32Sys* file) {
  *file = Door32Sys();
  file->lines = readLines(text, kDoor32Lines);
  const std::vector<std::string>& lines = file->lines;
  if (lines.size() < kDoor32Lines)
    return false;
  file->commType = commTypeOf(lines[0]);
  file->handle = lines[1];
  // The test for empty is needed because find_first_not_of finds nothing in an empty string
  // either.
  file->hasHandle = !lines[1].empty() && lines[1].find_first_not_of(
                                             "0123456789") == std::string::npos;
  file->speed = lines[2];
  file->bbsName = lines[3];
  bool realFirst = wanted == CallerName::kRealName;
  size_t first = realFirst ? 6 : 7;
  size_t second = realFirst ? 7 : 6;
  // With both names empty this settles on the second line, and the name stays empty.
  file->nameLine = lines[first - 1].empty() ? second : first;
  file->name = lines[file->nameLine - 1];
  file->minutes = lines[8];
  file->ansi = leadingNumber(lines[9]) >= 1;
  file->node = lines[10];
  return true;
}

// Text without any line has no shape, and a first line such as "COM1:" fails as kUnknown.
bool hasDoor32Shape(std::string_view text) {
  std::vector<std::string> first = readLines(text, 1);
  return !first.empty() && commTypeOf(first[0]) != CommType::kUnknown;
}
