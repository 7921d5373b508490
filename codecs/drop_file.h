// The two kinds of door-information file a BBS writes for a visit, read
// from their text: DOOR.SYS (items, one a line, the graphics mark among
// items 18 to 24) and DOOR32.SYS (eleven numbered lines). Text in, values
// out: finding the file and what start-up makes of the values are door/'s.
#ifndef CODECS_DROP_FILE_H_
#define CODECS_DROP_FILE_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Which of the caller's names the door goes by when the drop file holds
// both: one person must be one score row and one play a day, whichever
// kind of drop file the BBS writes for them.
enum class CallerName {
  kAsWritten,  // DOOR.SYS's item 10; DOOR32.SYS's alias, else the real name
  kRealName,   // the real name, else the alias
  kAlias,      // the alias, else the real name
};

// DOOR.SYS: the items the door reads, at most this many.
constexpr size_t kDoorSysItems = 24;
constexpr size_t kDoorSysNameItem = 10;
// The alias of DOOR.SYS's longer layouts (31 and 52 lines), counted as a
// line: the fields before it are often left empty.
constexpr size_t kDoorSysAliasLine = 36;
// The graphics mark ("GR" or "NG") is looked for in items 18 to 24; the
// minutes left are the item before it.
constexpr size_t kMarkFirstItem = 18;
constexpr size_t kMarkLastItem = 24;

struct DoorSys {
  std::vector<std::string> items;  // the items read, at most 24
  // The item of the graphics mark: the last of items 18 to 24 that is
  // "GR" or "NG" (upper case); 0 for none.
  size_t markItem = 0;
  std::string port;     // item 1; "COM0", "COM1" and "COM2" get their colon
  std::string speed;    // item 5
  std::string name;     // as written: control bytes and all
  size_t nameLine = 0;  // 10, or 36 for the alias
  std::string minutes;  // the item before the mark
  bool ansi = false;    // the mark is GR
};

// Reads a DOOR.SYS: one item per line (a comma belongs to its line; see
// codecs/items.h). The name is item 10, or with kAlias line 36's first item
// when the file has that line and it holds one. True when all 24 items and
// the mark are there; otherwise only `items` and `markItem` are set.
bool decodeDoorSys(std::string_view text, CallerName wanted, DoorSys* file);

// DOOR32.SYS's lines: 1 the comm type (0 local, 1 serial, 2 telnet), 2 the
// handle the door inherits, 3 the speed, 4 what the BBS calls itself (most
// write their software's name and version), 5 the user's record, 6 the real
// name, 7 the alias, 8 the security level, 9 the minutes left, 10 the
// emulation (0 ASCII, 1 ANSI and up), 11 the node.
constexpr size_t kDoor32Lines = 11;

enum class CommType {
  kLocal,    // "0": a local call, no line
  kSerial,   // "1": a line the BBS holds, by its handle
  kTelnet,   // "2": a telnet connection, by its handle
  kUnknown,  // anything else
};

struct Door32Sys {
  std::vector<std::string> lines;  // the lines read, at most 11
  CommType commType = CommType::kUnknown;
  std::string handle;      // line 2 as written
  bool hasHandle = false;  // line 2 is a number: digits and nothing else
  std::string speed;       // line 3
  std::string bbsName;     // line 4
  std::string name;        // as written: control bytes and all
  size_t nameLine = 0;     // 6 (the real name) or 7 (the alias)
  std::string minutes;     // line 9
  bool ansi = false;       // line 10's emulation is 1 or more
  std::string node;        // line 11, as written
};

// Reads a DOOR32.SYS. The name is the alias (line 7), or with kRealName the
// real name (line 6); the other one when that line is empty. True when all
// 11 lines are there; otherwise only `lines` is set.
bool decodeDoor32Sys(std::string_view text, CallerName wanted, Door32Sys* file);

// Whether a text has a DOOR32.SYS's shape: its first line is the comm type
// "0", "1" or "2", where a DOOR.SYS has its port.
bool hasDoor32Shape(std::string_view text);

#endif  // CODECS_DROP_FILE_H_
