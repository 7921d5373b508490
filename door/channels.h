// The two channels of a visit, the caller's line and the sysop's console,
// at the level of single writes and keys: every byte out goes through
// writeSerial or writeConsole, every key in through takeInputKey. A line
// fault is handled here, the one place that retries; a caller who is gone
// or a signal of the BBS raises the ending.
#ifndef DOOR_CHANNELS_H_
#define DOOR_CHANNELS_H_

#include <string>
#include <string_view>

#include "door/door.h"

struct TerminalAnswers;

// True when the Terminal also talks over the serial line.
bool isRemote(const Door& door);

// Writes text to the console, with the console's line end (CR LF) after
// it when lineEnd is set.
void writeConsole(Door& door, std::string_view text, bool lineEnd);

// Writes text to the line in the caller's character set (term.lineCharset:
// code page 437 as it is, else translated, escape sequences untouched),
// with the line's end (CR) after it when lineEnd is set; nothing once the
// caller is gone. A stalled modem is waited for
// (waitForClearToSend) and the bytes not yet sent follow; a carrier that
// drops, a line that keeps failing or a signal raises the ending.
void writeSerial(Door& door, std::string_view text, bool lineEnd);

// Waits for clear-to-send to come back after a line fault, up to 60
// seconds, waking for signals. Returns once it is back; raises
// kCallerGone when the carrier drops meanwhile or the modem never
// recovers.
void waitForClearToSend(Door& door);

// Takes one key without touching lastKey or the inactivity deadline: the
// line's keys first, then the local keyboard; "" when none waits. A key is
// one byte, or NUL + PC scan code for a cursor or function key, from
// either side. A local caller whose keyboard closes is a caller gone.
std::string takeInputKey(Door& door);

// The same for the line alone: "" when no key waits there, or in a local
// run.
std::string takeLineKey(Door& door);

// What the caller's terminal has answered so far (Line::readAnswers), a
// line fault handled as a key read's is; keys typed meanwhile are
// dropped. Nothing in a local run.
void takeLineAnswers(Door& door, TerminalAnswers* answers);

// Waits up to `seconds` for a key on the line or the keyboard (see
// Clock::waitForInput). On a line with modem lines the carrier is
// looked at before every wait, and a wait lasts a second at most: a
// carrier that has stayed low for kCarrierTimeoutSeconds is a caller gone
// (kCallerGone), also on a line that never hangs up.
void waitForInput(Door& door, double seconds);

// Raises kCallerGone when the caller's line shows the caller gone, without
// taking a key: a line that has hung up, or a device's carrier low for
// kCarrierTimeoutSeconds, counted as the key waits count it. Nothing in a
// local run.
void watchCarrier(Door& door);

// Acts on a signal of the BBS or the system: a hang-up is a caller gone,
// SIGTERM or SIGINT ends the visit at once (kTerminated).
void actOnSignals(Door& door);

#endif  // DOOR_CHANNELS_H_
