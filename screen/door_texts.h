// The door's own texts around the game: the sysop's status bar, the clear
// screen and the cursor park, the prompts, the messages that end a visit,
// the refusal of a day's extra play and the closing screen.
#ifndef SCREEN_DOOR_TEXTS_H_
#define SCREEN_DOOR_TEXTS_H_

#include <string>
#include <string_view>

// The product and its version, as the status bar and --version show it.
constexpr std::string_view kVersionText = "PELKORN OIL v1.1";

// Appended to every sendText: row 5, column 3.
constexpr std::string_view kCursorPark = "\x1b[5;3H";
// Resets the attributes and clears the screen.
constexpr std::string_view kClearScreenText = "\x1b[0m\x1b[2J";

// The sysop's status bar on row 25, bright white on blue from column 3 to
// 78: the caller's name at column 5, the product at 32, the node (when
// there is one, its first five characters) at 49, the speed (or "Local")
// at 60 and the minutes at 76; it ends at row 5, column 3 with a black
// background.
std::string statusBarText(const std::string& callerName,
                          const std::string& portSpeed,
                          const std::string& minutesLeft,
                          const std::string& nodeName = "");
// What the status bar sends both screens after it: the park on black.
constexpr std::string_view kParkOnBlack = "\x1b[5;3H\x1b[40m";
// The status bar's minutes field alone, leaving the cursor at row 1,
// column 1.
std::string consoleMinutesText(const std::string& minutesLeft);

// The Enter prompt on row 23, and the blanks that erase it.
constexpr std::string_view kEnterPromptText =
    "\x1b[23;27H\x1b[33;40;1mPress [\x1b[37;1mEnter\x1b[33;1m] To Continue";
std::string enterPromptEraseText();

// A caller without ANSI graphics is asked whether to go on; the line gets
// a form feed and three blanks before the cleared screen.
constexpr std::string_view kGraphicsPromptLead = "\f   ";
constexpr std::string_view kGraphicsPromptText =
    "ANSI GRAPHICS REQUIRED, CONTINUE?   [Y/n] ";

// The messages of the clock's endings, sent where the cursor stands.
constexpr std::string_view kTimeLimitText = "TIME LIMIT EXCEEDED!!!";
constexpr std::string_view kAsleepText = "USER FELL ASLEEP!  WHAT AN INSULT!";
// The console's line when the caller has gone.
std::string droppedCarrierText(const std::string& callerName);

// The console's lines when the door cannot serve the caller.
constexpr std::string_view kUnservedPortText =
    "ONLY COM1: AND COM2: ARE SUPPORTED!";
std::string lineUnopenableText(const std::string& reason);
// The one line a caller gets when the BBS's set-up leaves the door nothing
// to play on (the reason goes to the sysop's log), with its line end.
constexpr std::string_view kNotStartedText =
    "PELKORN OIL cannot start for this call. Please tell the sysop.\r\n";
// The system log's line for that refusal.
std::string notStartedLogText(const std::string& reason);

// The refusal of a caller who has used the day's plays: the words bright
// yellow from row 10, column 10, the two numbers bright white.
std::string refusalText(int playsPerDay, int visits);

// The closing screen's line on row 18: "Returning to" bright cyan, the
// BBS's name bright white, six dots bright yellow, and the colours reset,
// so the BBS (or the shell) goes on in its own.
std::string closingText(const std::string& bbsName);

#endif  // SCREEN_DOOR_TEXTS_H_
