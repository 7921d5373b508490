// The Terminal: the only road between the game and the people in front of
// it. Every text goes to the caller's serial line (in a remote run) and to
// the local console, byte for byte, in one write per channel; keys come one
// at a time from the line first, then the local keyboard.
#ifndef DOOR_TERMINAL_H_
#define DOOR_TERMINAL_H_

#include <string>

#include "door/channels.h"
#include "door/door.h"

// Takes at most one key into lastKey ("" when none waits); a key restarts
// the inactivity deadline.
void pollKey(Door& door);

// Polls a key, appends the cursor park to outText, mirrors it to the line
// and the console, and empties outText.
void sendText(Door& door);

// outText becomes text, then sendText: one drawing.
void sendDrawing(Door& door, std::string text);

// Polls a key and sends outText as a line: text CR LF CR to the line, text
// CR LF to the console. Empties outText.
void sendLine(Door& door);

// Clears both screens, runs the clock check (which gives the console its
// minutes field straight after the clear) and redraws the status bar.
void clearScreen(Door& door);

// Draws the sysop's status bar on row 25 of the console, then sends the
// park on black to both screens.
void drawStatusBar(Door& door);

// Sounds the bell (the caller's in a remote run, else the console's) and
// waits 0.9 seconds without reading keys.
void ringBell(Door& door);

// Shows the Enter prompt on row 23 and waits for CR; other keys are thrown
// away and do not postpone the inactivity deadline.
void waitForEnter(Door& door);

// The waiting idiom: empties lastKey, then polls and checks the clock,
// blocking between polls, until a key arrives. May end the visit.
void waitForKey(Door& door);

// Throws away what the caller typed meanwhile: in a remote run every key
// waiting on the line, one poll each, but no more than one read of the
// line holds (a flood goes on arriving); in a local run up to ten keys.
void discardWaitingInput(Door& door);

// The time of day in seconds since midnight, for a seed of the game's
// random source.
double doorTime(const Door& door);

#endif  // DOOR_TERMINAL_H_
