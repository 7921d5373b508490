// The ANSI vocabulary of every screen text: cursor addressing, relative
// moves, attributes, and the number texts the positions are written with.
//
// Sequences we send (ESC is \x1b; all parameters decimal):
//   ESC [ row ; col H   move the cursor to row, column (1-based); cursorTo
//   ESC [ 1 A           cursor up one row                 kCursorUp
//   ESC [ 1 B           cursor down one row               kCursorDown
//   ESC [ 1 C           cursor right one column           kCursorRight
//   ESC [ 2 D / 3 D / 5 D  cursor left 2, 3 or 5 columns  kCursorLeft2/3/5
//   ESC [ 2 J           clear the screen (the Terminal's clearScreen)
//   ESC [ p ; p ... m   set attributes, applied left to right; attributes
//     0 reset all   1 bright   5 blink
//     foreground 31 red  32 green  33 yellow (brown unless bright)
//                34 blue 35 magenta 36 cyan  37 white (grey unless bright)
//     background 40 black 41 red 43 brown 44 blue 45 magenta 46 cyan
//                47 white
//   So "ESC[33;1;0m" leaves everything reset.
//
// Attributes carry over: a sequence changes only what it names, and the
// terminal keeps the rest across texts until a 0. Texts therefore go out
// byte for byte and in their fixed order; several name a colour pair
// without 1 and rely on bright being on already.
//
// After every sendText the cursor rests at row 5, column 3, so each drawing
// starts with an absolute position.
#ifndef SCREEN_ANSI_H_
#define SCREEN_ANSI_H_

#include <string>
#include <string_view>

// Character arrays rather than string_views, so they join std::strings
// with "+".
constexpr char kCursorUp[] = "\x1b[1A";
constexpr char kCursorDown[] = "\x1b[1B";
constexpr char kCursorRight[] = "\x1b[1C";
constexpr char kCursorLeft2[] = "\x1b[2D";
constexpr char kCursorLeft3[] = "\x1b[3D";
constexpr char kCursorLeft5[] = "\x1b[5D";

// The decimal text of value with one leading sign position: a blank for 0
// and positive values, "-" for negative ones (7 gives " 7", -7 gives "-7").
std::string numberText(long long value);

// numberText without its first character: the bare digits of a
// non-negative value (a negative value loses its "-" too).
std::string digitText(long long value);

// "ESC[" row ";" column "H", both as digitText, nothing between.
std::string cursorTo(int row, int column);

// count copies of glyph; the empty text when count is below 1.
std::string repeat(char glyph, int count);

// What fieldText does with a text longer than its field.
enum class FieldFit {
  kLongerStays,  // written whole: a number of more digits than its field
  kCut,          // cut to the field: a name in a file's fixed field
};

// The text in a field of `width` columns: followed by blanks up to the
// width, so a shorter value clears what a longer one left; a longer text
// stays whole or is cut, as `fit` says.
std::string fieldText(std::string_view text, size_t width,
                      FieldFit fit = FieldFit::kLongerStays);

// The text with every control byte (0 to 31, and 127) shown as "?", so a
// name from outside the door cannot reach a terminal as an escape sequence
// or a control. Code page 437 letters and glyphs (128 to 255) stay.
std::string printableText(std::string_view text);

#endif  // SCREEN_ANSI_H_
