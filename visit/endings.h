// Every ending of a visit, run once: recording the score, the viewer
// before the closing screen, the closing screen, the messages of the
// clock's endings.
#ifndef VISIT_ENDINGS_H_
#define VISIT_ENDINGS_H_

#include "door/ending.h"
#include "visit/visit.h"

// Runs the ending and returns the exit status (0). An ending may come to
// another while it runs (the caller hangs up during the closing screen, the
// time runs out in the viewer): that one runs next, and an ending that
// comes up a second time gives up quietly, so none can loop. File faults
// while an ending runs are given up quietly too.
int endVisit(Visit& visit, Ending ending);

// The closing screen: clears the screen (whose clock check may come to the
// time limit first) and says the caller returns to the BBS.
void showClosingScreen(Door& door);

#endif  // VISIT_ENDINGS_H_
