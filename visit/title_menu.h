// The title menu: the hub of a visit, as a loop. Games, the instructions
// and the viewer return to it; the quit key ends the visit.
#ifndef VISIT_TITLE_MENU_H_
#define VISIT_TITLE_MENU_H_

#include <string_view>

#include "visit/visit.h"

// What a key at the menu asks for. Keys are whole texts: only a single
// character matches, so a local extended key (NUL, scan code) is kIgnore.
struct MenuChoice {
  enum Kind { kIgnore, kQuit, kInstructions, kScores, kPlay };
  Kind kind = kIgnore;
  int level = 0;  // 1-8 with kPlay
};
MenuChoice menuChoice(std::string_view key);

// Runs the menu: records a better score, draws itself, waits for a key and
// dispatches it, again and again. Never returns: the quit key raises kQuit,
// and every other way out raises its own ending.
[[noreturn]] void titleMenu(Visit& visit);

#endif  // VISIT_TITLE_MENU_H_
