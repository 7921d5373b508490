// DOOR.SYS and DOOR32.SYS read from their text: which item or line gives
// each value, the mark's window, the alias, and files too short to use.
#include "codecs/drop_file.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// A 24-line DOOR.SYS with CR LF line ends, changed where `changes` says
// (line number to text); lines past 24 are added in order.
std::string doorSys(const std::map<int, std::string>& changes = {}) {
  std::map<int, std::string> lines = {
      {1, "COM1:"},       {2, "2400"},        {3, "8"},     {4, "1"},
      {5, "19200"},       {6, "Y"},           {7, "Y"},     {8, "Y"},
      {9, "Y"},           {10, "JOE CALLER"}, {11, "TOWN"}, {12, "555-0100"},
      {13, "555-0199"},   {14, "-"},          {15, "100"},  {16, "12"},
      {17, "12-01-2026"}, {18, "3600"},       {19, "60"},   {20, "GR"},
      {21, "24"},         {22, "Y"},          {23, "1"},    {24, "1"}};
  for (const auto& [n, text] : changes)
    lines[n] = text;
  std::string file;
  // The map gives its lines in ascending order, but the numbers themselves are not written: a gap
  // leaves no blank line, and what follows it moves up.
  for (const auto& [n, text] : lines)
    file += text + "\r\n";
  return file;
}

// Lines 25 to 35 filled, and line 36 as given: DOOR.SYS's longer layouts.
std::map<int, std::string> withLine36(const std::string& alias) {
  std::map<int, std::string> lines;
  for (int n = 25; n <= 35; ++n)
    lines[n] = "X";
  lines[36] = alias;
  return lines;
}

TEST(DoorSysFile, EachValueComesFromItsItem) {
  struct Case {
    const char* name;
    std::map<int, std::string> changes;
    CallerName wanted;
    const char* port;
    const char* caller;
    size_t nameLine;
    size_t markItem;
    const char* minutes;
    bool ansi;
  } cases[] = {
      {"as BBSes write it",
       {},
       CallerName::kAsWritten,
       "COM1:",
       "JOE CALLER",
       10,
       20,
       "60",
       true},
      {"a port without its colon",
       {{1, "COM2"}},
       CallerName::kAsWritten,
       "COM2:",
       "JOE CALLER",
       10,
       20,
       "60",
       true},
      {"another port as written",
       {{1, "COM5"}},
       CallerName::kAsWritten,
       "COM5",
       "JOE CALLER",
       10,
       20,
       "60",
       true},
      {"the last mark of the window wins",
       {{22, "30"}, {23, "NG"}},
       CallerName::kAsWritten,
       "COM1:",
       "JOE CALLER",
       10,
       23,
       "30",
       false},
      {"a mark at item 18",
       {{17, "15"}, {18, "NG"}, {20, "X"}},
       CallerName::kAsWritten,
       "COM1:",
       "JOE CALLER",
       10,
       18,
       "15",
       false},
      {"a mark at item 24",
       {{20, "X"}, {23, "9"}, {24, "GR"}},
       CallerName::kAsWritten,
       "COM1:",
       "JOE CALLER",
       10,
       24,
       "9",
       true},
      {"a comma belongs to its line",
       {{10, "Driller, Ada"}},
       CallerName::kAsWritten,
       "COM1:",
       "Driller, Ada",
       10,
       20,
       "60",
       true},
      {"the alias of line 36", withLine36("Ada"), CallerName::kAlias,
       "COM1:", "Ada", 36, 20, "60", true},
      {"the alias only when asked", withLine36("Ada"), CallerName::kAsWritten,
       "COM1:", "JOE CALLER", 10, 20, "60", true},
      {"an empty line 36", withLine36(""), CallerName::kAlias,
       "COM1:", "JOE CALLER", 10, 20, "60", true},
      {"no line 36",
       {},
       CallerName::kAlias,
       "COM1:",
       "JOE CALLER",
       10,
       20,
       "60",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DoorSys file;
    ASSERT_TRUE(decodeDoorSys(doorSys(c.changes), c.wanted, &file));
    // This holds for the texts of 36 lines too: the alias is not counted among the items.
    EXPECT_EQ(file.items.size(), 24u);
    EXPECT_EQ(file.port, c.port);
    EXPECT_EQ(file.speed, "19200");
    EXPECT_EQ(file.name, c.caller);
    EXPECT_EQ(file.nameLine, c.nameLine);
    EXPECT_EQ(file.markItem, c.markItem);
    EXPECT_EQ(file.minutes, c.minutes);
    EXPECT_EQ(file.ansi, c.ansi);
  }
}

TEST(DoorSysFile, AFileWithoutItsItemsOrItsMarkIsNotUsed) {
  struct Case {
    const char* name;
    std::string text;
    size_t items;
  } cases[] = {
      {"23 items", doorSys().substr(0, doorSys().rfind("1\r\n")), 23},
      {"empty lines are no items", doorSys({{12, ""}, {13, ""}}), 22},
      {"a mark in lower case", doorSys({{20, "gr"}}), 24},
      {"a mark past the window", doorSys({{20, "X"}, {25, "GR"}}), 24},
      {"a mark before the window", doorSys({{20, "X"}, {17, "NG"}}), 24},
      {"nothing", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DoorSys file;
    EXPECT_FALSE(decodeDoorSys(c.text, CallerName::kAsWritten, &file));
    // A failed decode still hands back the items it read, while the mark stays 0, which is no
    // item's number, and the name stays empty.
    EXPECT_EQ(file.items.size(), c.items);
    EXPECT_EQ(file.markItem, 0u);
    EXPECT_EQ(file.name, "");
  }
}

// An empty entry still writes its line end, so the lines after it keep their numbers.
std::string door32(const std::vector<std::string>& lines) {
  std::string file;
  for (const std::string& line : lines)
    file += line + "\r\n";
  return file;
}

TEST(Door32SysFile, EachValueComesFromItsLine) {
  const std::vector<std::string> mystic = {
      "2",  "7", "38400", "Mystic BBS v1.12", "12", "Ada Driller", "Ada", "20",
      "60", "1", "3"};
  struct Case {
    const char* name;
    std::map<size_t, std::string> changes;  // line number to text
    CallerName wanted;
    CommType commType;
    // The whole text has to be a number: "7a" gives false although it starts with a digit, while
    // the "0" of a local call counts as a handle.
    bool hasHandle;
    const char* caller;
    size_t nameLine;
    bool ansi;
  } cases[] = {
      {"telnet, the alias",
       {},
       CallerName::kAsWritten,
       CommType::kTelnet,
       true,
       "Ada",
       7,
       true},
      {"the real name asked for",
       {},
       CallerName::kRealName,
       CommType::kTelnet,
       true,
       "Ada Driller",
       6,
       true},
      {"no alias",
       {{7, ""}},
       CallerName::kAlias,
       CommType::kTelnet,
       true,
       "Ada Driller",
       6,
       true},
      {"no real name",
       {{6, ""}},
       CallerName::kRealName,
       CommType::kTelnet,
       true,
       "Ada",
       7,
       true},
      {"a serial line, ASCII",
       {{1, "1"}, {10, "0"}},
       CallerName::kAsWritten,
       CommType::kSerial,
       true,
       "Ada",
       7,
       false},
      {"emulation 2 and up is ANSI",
       {{10, "4"}},
       CallerName::kAsWritten,
       CommType::kTelnet,
       true,
       "Ada",
       7,
       true},
      {"a local call",
       {{1, "0"}, {2, "0"}},
       CallerName::kAsWritten,
       CommType::kLocal,
       true,
       "Ada",
       7,
       true},
      {"a comm type it does not know",
       {{1, "COM1:"}},
       CallerName::kAsWritten,
       CommType::kUnknown,
       true,
       "Ada",
       7,
       true},
      {"no handle",
       {{2, ""}},
       CallerName::kAsWritten,
       CommType::kTelnet,
       false,
       "Ada",
       7,
       true},
      {"a handle that is no number",
       {{2, "7a"}},
       CallerName::kAsWritten,
       CommType::kTelnet,
       false,
       "Ada",
       7,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> lines = mystic;
    for (const auto& [n, text] : c.changes)
      lines[n - 1] = text;
    Door32Sys file;
    // An unknown comm type or a missing handle does not fail the decode; commType and hasHandle
    // report them instead.
    ASSERT_TRUE(decodeDoor32Sys(door32(lines), c.wanted, &file));
    EXPECT_EQ(file.lines, lines);
    EXPECT_EQ(file.commType, c.commType);
    EXPECT_EQ(file.handle, lines[1]);
    EXPECT_EQ(file.hasHandle, c.hasHandle);
    EXPECT_EQ(file.speed, "38400");
    EXPECT_EQ(file.bbsName, "Mystic BBS v1.12");
    EXPECT_EQ(file.name, c.caller);
    EXPECT_EQ(file.nameLine, c.nameLine);
    EXPECT_EQ(file.minutes, "60");
    EXPECT_EQ(file.ansi, c.ansi);
    EXPECT_EQ(file.node, "3");
  }
}

TEST(Door32SysFile, TenLinesAreNotEnough) {
  Door32Sys file;
  EXPECT_FALSE(decodeDoor32Sys(
      door32({"2", "7", "0", "BBS", "2", "Ann", "Ann", "10", "40", "1"}),
      CallerName::kAsWritten, &file));
  EXPECT_EQ(file.lines.size(), 10u);
  EXPECT_EQ(file.name, "");
  // An empty line keeps its number.
  EXPECT_TRUE(decodeDoor32Sys(
      door32({"2", "7", "0", "", "2", "Ann", "", "10", "40", "1", ""}),
      CallerName::kAsWritten, &file));
  EXPECT_EQ(file.name, "Ann");
  EXPECT_EQ(file.nameLine, 6u);
  EXPECT_EQ(file.minutes, "40");
}

// The first line has to be 0, 1 or 2 and nothing else once the blanks around it are gone, so "20"
// does not pass on its first digit. An empty first line is not skipped to reach a 2 below it.
TEST(Door32SysFile, ItsShapeIsACommTypeOnTheFirstLine) {
  struct Case {
    const char* text;
    bool door32;
  } cases[] = {
      {"2\r\n7\r\n", true}, {"0\n", true},     {" 1 \r\n", true},
      {"COM1:\r\n", false}, {"3\r\n", false},  {"\r\n2\r\n", false},
      {"", false},          {"20\r\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(hasDoor32Shape(c.text), c.door32);
  }
}

}  // namespace
