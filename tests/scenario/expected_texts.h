// The texts a caller receives during a game, written out once for the
// scenario tests: every position, colour and glyph as the caller's screen
// gets it. Glyphs are their code page 437 bytes.
#ifndef TESTS_SCENARIO_EXPECTED_TEXTS_H_
#define TESTS_SCENARIO_EXPECTED_TEXTS_H_

#include <string>

namespace caller_texts {

inline constexpr char kPark[] = "\x1b[5;3H";  // after every drawing
inline constexpr char kBell[] = "\a\r";       // the bell and the line end

// ---- Pieces ------------------------------------------------------------

inline std::string at(int row, int column) {
  return "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
}

inline std::string copies(int count, char glyph) {
  return count > 0 ? std::string(static_cast<size_t>(count), glyph) : "";
}

// ---- Clearing the screen -----------------------------------------------

// The clear itself (with the line's CR), then the one send of the status
// bar that reaches the caller: black background, cursor at 5,3.
inline constexpr char kClear[] = "\x1b[0m\x1b[2J\r";
inline constexpr char kStatusBarSend[] = "\x1b[5;3H\x1b[40m\x1b[5;3H";

// ---- Status line -------------------------------------------------------

inline std::string spareRigsField(int rigs) {
  return "\x1b[1;3H\x1b[40;37;1m" + copies(rigs, '\xE3') + " ";
}
inline std::string dynamiteField(int sticks) {
  return "\x1b[1;19H\x1b[40;31;1m" + copies(sticks, '\xDD') + " ";
}
inline std::string pipeStockField(int sections) {
  return "\x1b[1;34H\x1b[40;33m" + copies(sections, '\xBA') + " ";
}
// Money as a sign position (a blank) and the digits.
inline std::string moneyField(long long dollars) {
  return "\x1b[1;66H\x1b[40;32;1m$ " + std::to_string(dollars);
}
// The minutes in columns 76-78, blanks after them up to three characters.
inline std::string timeField(int minutes) {
  std::string digits = std::to_string(minutes);
  return "\x1b[24;76H\x1b[44;37;1m" + digits +
         std::string(digits.size() < 3 ? 3 - digits.size() : 0, ' ');
}

// ---- Bars, sea and dirt ------------------------------------------------

inline const std::string kCommandBar =
    "\x1b[24;3H\x1b[37;44;1m [Q]uit  [N]ew Oil Rig  [P]ump  [D]ynamite  "
    "2,4,6,8=Rig  [R]efresh  Time=   \x1b[1;1H";

inline std::string levelBar(int level) {
  return "\x1b[2;1H\x1b[36;40m  " + copies(31, '\xCD') + "\xB5 LEVEL " +
         std::to_string(level) + " \xC6" + copies(34, '\xCD');
}

inline const std::string kSeaLine =
    "\x1b[5;1H\x1b[40m  \x1b[43;34;1m" + copies(76, '\xDB') + "\x1b[0m";

inline std::string dirtRow(int screenRow) {
  return "\x1b[" + std::to_string(screenRow) + ";1H\x1b[40m  \x1b[43;33;1m" +
         copies(76, '\xB0');
}

// A cavern or a rock as the deal draws it, at board column x, board row b.
inline std::string oilCavern(int x, int b) {
  return at(b + 4, 3 * x + 2) + "\x1b[40;33m   ";
}
inline std::string rock(int x, int b) {
  return at(b + 4, 3 * x + 2) + "\x1b[35;45m\xD8\xD8\xD8";
}

// ---- The rig, by its left edge c (3 x rigColumn) ----------------------

inline std::string rig(int c) {
  return "\x1b[4;" + std::to_string(c) +
         "H\x1b[37;40;1m \xD1\x1b[1A \xB3 \x1b[1B\x1b[3D\xCD\xCA\xCA\xD1 ";
}
inline std::string eraseRig(int c) {
  return "\x1b[4;" + std::to_string(c) +
         "H\x1b[40;1m  \x1b[1A  \x1b[1B\x1b[3D     ";
}
inline std::string rigStepLeft(int c) {
  return "\x1b[4;" + std::to_string(c) +
         "H\x1b[37;40;1m \xD1\x1b[1A \xB3   \x1b[1B\x1b[5D\xCD\xCA\xCA\xD1   ";
}

// ---- The pipe column p (3 x rigColumn + 3) ----------------------------

inline std::string pipeHead(int p) {
  return "\x1b[4;" + std::to_string(p) + "H\x1b[37;40;1m\xCE";
}
inline std::string pipeHeadRed(int p) {
  return "\x1b[4;" + std::to_string(p) + "H\x1b[31;40;1m\xCE";
}
inline std::string rigHub(int p) {
  return "\x1b[4;" + std::to_string(p) + "H\x1b[37;40;1m\xCA";
}
inline std::string pipeSection(int screenRow, int p) {
  return at(screenRow, p) + "\x1b[47;37m\xBA";
}
inline std::string seaCentre(int screenRow, int p) {
  return at(screenRow, p) + "\x1b[43;34m\xDB";
}
inline std::string oilCentre(int screenRow, int p) {
  return at(screenRow, p) + "\x1b[40;33m ";
}
inline std::string stick(int screenRow, int p) {
  return at(screenRow, p) + "\x1b[31m\xDB";
}

// ---- Pumping -----------------------------------------------------------

// A drained cell at board column x, board row b, away from the pipe.
inline std::string pumpedCell(int x, int b) {
  return at(b + 4, 3 * x + 2) + "\x1b[46;36m\xDB\xDB\xDB";
}
// A drained cell in the pipe's column: the pipe's character stays.
inline std::string pumpedPipeCell(int x, int b) {
  return at(b + 4, 3 * x + 2) + "\x1b[46;36m\xDB\x1b[1C\x1b[46;36m\xDB";
}
inline std::string smiley(int x, int b) {
  return at(b + 4, 3 * x + 3) + "\x1b[47;31;5m\x02\x1b[33;1;0m";
}

// ---- Explosions and the blow-out, in the pipe column p ----------------

inline std::string explosionFire(int screenRow, int p) {
  return at(screenRow, p - 1) + "\x1b[41;31;1mXXX\x1b[1A\x1b[3DXXX";
}
inline std::string explosionClear(int screenRow, int p) {
  return at(screenRow, p - 1) +
         "\x1b[46;36;1m\xDB\xDB\xDB\x1b[1A\x1b[3D\xDB\xDB\xDB";
}

// The cells the flare leaves behind, by what they hold.
inline constexpr char kBehindDirt[] = "\x1b[43;33;1m\xB0\xB0\xB0";
inline constexpr char kBehindOil[] = "\x1b[40;33m   ";
inline constexpr char kBehindEmpty[] = "\x1b[46;36;1m\xDB\xDB\xDB";
inline constexpr char kBehindSea[] = "\x1b[43;34m\xDB\xDB\xDB";

inline std::string flare(int screenRow, int p, const std::string& behind) {
  return at(screenRow, p - 1) + behind +
         "\x1b[1A\x1b[3D\x1b[47;31m\xF0\xBA\xF0";
}
inline std::string wreckedDeck(int c) {
  return "\x1b[4;" + std::to_string(c + 1) + "H\x1b[31;40;1m\\\\*//";
}
inline std::string gusher(int c) {
  return "\x1b[3;" + std::to_string(c) + "H\\\\\\|///";
}
inline std::string gusherGone(int c) {
  return "\x1b[3;" + std::to_string(c) + "H\x1b[37;40;1m       ";
}

}  // namespace caller_texts

#endif  // TESTS_SCENARIO_EXPECTED_TEXTS_H_
