// The Terminal: the only road between the game and the people in front of
// it. Every text goes to the caller's serial line (in a remote run) and to
// the local console, byte for byte, in one write per channel; keys come one
// at a time from the line first, then the local keyboard.
#ifndef DOOR_TERMINAL_H_
#define DOOR_TERMINAL_H_

#include <string_view>

#include "door/door.h"

// The cursor park appended to every sendText.
constexpr std::string_view kCursorPark = "\x1b[5;3H";

// Takes at most one key into lastKey ("" when none waits); a key restarts
// the inactivity deadline.
void pollKey(Door& door);

// Polls a key, appends the cursor park to outText, mirrors it to the line
// and the console, and empties outText.
void sendText(Door& door);

// Polls a key and sends outText as a line: text CR LF CR to the line, text
// CR LF to the console. Empties outText.
void sendLine(Door& door);

// Clears both screens, runs the clock check and redraws the status bar.
void clearScreen(Door& door);

// Sounds the bell (the caller's in a remote run, else the console's) and
// waits 0.9 seconds without reading keys.
void ringBell(Door& door);

// Shows the Enter prompt on row 23 and waits for CR; other keys are thrown
// away and do not postpone the inactivity deadline.
void waitForEnter(Door& door);

// The waiting idiom: empties lastKey, then polls and checks the clock,
// blocking between polls, until a key arrives. May end the visit.
void waitForKey(Door& door);

// Primitives. writeSerial handles line faults through the error path and
// finishes the bytes not yet sent once the line is back.
void writeConsole(Door& door, std::string_view text, bool lineEnd);
void writeSerial(Door& door, std::string_view text, bool lineEnd);

// True when the Terminal also talks over the serial line.
bool isRemote(const Door& door);

#endif  // DOOR_TERMINAL_H_
