// The three instruction pages.
#ifndef HELP_INSTRUCTIONS_H_
#define HELP_INSTRUCTIONS_H_

#include "door/door.h"

// Shows the pages in turn; any key turns a page.
void showInstructions(Door& door);

#endif  // HELP_INSTRUCTIONS_H_
