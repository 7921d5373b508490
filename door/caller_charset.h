// The caller's character set: what the sysop or the BBS chose, and, when
// the choice is auto, working it out from the caller's terminal before the
// first screen, fast and without a trace on the caller's screen.
#ifndef DOOR_CALLER_CHARSET_H_
#define DOOR_CALLER_CHARSET_H_

#include <string>

#include "codecs/charset.h"
#include "door/door.h"
#include "door/drop_files.h"

// A visit's choice: --charset, else PELKORN_CHARSET when it names a
// character set, else code page 437. An environment value that names none
// is left aside and kept in `ignored`, for the sysop's check.
CharsetSetting charsetSettingOf(const StartOptions& options);

// Where the choice came from, as the sysop's check and the log say it:
// "--charset", "PELKORN_CHARSET" or "the default".
std::string charsetSourceText(const CharsetSetting& setting);

// Whether auto may send the cursor probe on a line setting: on every line
// the door holds itself (a device, fd:N, tcp:, and telnet on any of them
// or on standard input and output), not on plain "stdio", where a BBS is
// in between: its own translation would answer for the caller.
bool probesOnLine(const std::string& lineSetting);

// Settles term.lineCharset for the visit, before the first screen, from
// door.config.charset, and returns how it was found, for the sysop:
// "--charset" and the like for a choice, else what auto found. Auto:
//   - a local run keeps code page 437 (the console is the caller's);
//   - on a telnet line the client's terminal type is asked for and waited
//     for up to kTerminalTypeSeconds; a type of charsetOfTerminalType
//     decides;
//   - else, on a line of probesOnLine and for a caller with ANSI graphics,
//     the cursor probe goes out and its answer is waited for up to
//     kCharsetProbeSeconds: its column decides (charsetOfProbeColumn), no
//     answer means code page 437; the probe's traces are then erased;
//   - else code page 437.
// The answers never become keys, and keys typed meanwhile are dropped, as
// keys before the first screen always are. A hang-up or a signal of the
// BBS meanwhile raises its ending.
std::string settleCharset(Door& door);

// The system log's line of a visit whose character set auto worked out.
std::string charsetLogText(const Door& door, const std::string& how);

#endif  // DOOR_CALLER_CHARSET_H_
