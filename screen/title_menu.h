// The title menu: the door's home screen and the hub of a visit.
#ifndef SCREEN_TITLE_MENU_H_
#define SCREEN_TITLE_MENU_H_

#include <string>
#include <string_view>
#include <vector>

#include "door/door.h"

// Runs the menu as a loop: records a better score, draws itself, waits for
// a key and dispatches it. Games, the instructions and the viewer return
// here. Never returns: Q ends the visit through finishVisit.
[[noreturn]] void titleMenu(Door& door);

// What a key at the menu asks for. Keys are whole texts: only a single
// character matches, so a local extended key (NUL, scan code) is kIgnore.
struct MenuChoice {
  enum Kind { kIgnore, kQuit, kInstructions, kScores, kPlay };
  Kind kind = kIgnore;
  int level = 0;  // 1-8 with kPlay
};
MenuChoice menuChoice(std::string_view key);

// The menu's 14 texts in the order they are sent, one send each: title and
// credits, the eight levels, the prompt, the minutes left and the sysop.
std::vector<std::string> titleMenuTexts(const DoorConfig& config);

// The sysop line's column for a name of nameLength characters (first name,
// blank, last name): the floor of 33 - nameLength / 2, negative for names
// over 66 characters.
int sysopLineColumn(int nameLength);
// The column as the sysop line's cursor sequence writes it: the last two
// characters of its numberText (" 9" for 9, "-1" for -1, "10" for -10).
std::string sysopColumnText(int column);

#endif  // SCREEN_TITLE_MENU_H_
