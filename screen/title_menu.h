// The title menu: the door's home screen and the hub of a visit.
#ifndef SCREEN_TITLE_MENU_H_
#define SCREEN_TITLE_MENU_H_

#include "door/door.h"

// Runs the menu as a loop: records a better score, draws itself, waits for
// a key and dispatches it. Games, the instructions and the viewer return
// here. Never returns: Q ends the visit through finishVisit.
[[noreturn]] void titleMenu(Door& door);

#endif  // SCREEN_TITLE_MENU_H_
