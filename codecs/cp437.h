// Code page 437, the character set of the door's texts, and its
// translations: to UTF-8 for a console or a caller's terminal that speaks
// Unicode, and to plain ASCII look-alikes for a terminal of 7 bits.
#ifndef CODECS_CP437_H_
#define CODECS_CP437_H_

#include <cstdint>
#include <string>
#include <string_view>

// The Unicode code point of the glyph that code page 437 shows for `byte`.
// Every byte has one: 1-31 and 127 are the PC's glyphs (1 is U+263A, 2 is
// U+263B, 127 is U+2302), 32-126 are ASCII, 128-255 the accented letters,
// box drawing, blocks and Greek letters. Byte 0 gives U+0000.
char32_t cp437CodePoint(uint8_t byte);

// True for the bytes that keep their control meaning on a console instead
// of showing their glyph: NUL, BEL, LF, FF, CR and ESC.
bool isCp437Control(uint8_t byte);

// Appends the UTF-8 encoding of `codePoint` (at most U+10FFFF) to *out.
void appendUtf8(char32_t codePoint, std::string* out);

// Translates code page 437 text with ANSI sequences to UTF-8: the control
// bytes of isCp437Control pass through as they are, so escape sequences and
// line ends keep working; every other byte becomes its glyph.
std::string cp437ToUtf8(std::string_view text);

// The plain ASCII character that stands in for the glyph of `byte` on a
// terminal of 7 bits: ASCII as it is, every other glyph a look-alike (the
// letters without their accents, box drawing as "+", "-", "=", "|"). The
// glyphs the game draws with get characters of their own, so no two kinds
// of cell or line look alike: full block "#", light shade ".", the rock's
// double cross "%", the smiley "@", pi "n", the left half block "!", the
// double vertical "H", double horizontal "=", the caption's ends "[" and
// "]", the rig's legs "T", mast "|", deck "^" and pipe head "+", the flare
// "~", the single horizontal "-". The kept controls of isCp437Control give
// themselves.
char cp437AsciiLookAlike(uint8_t byte);

// Translates code page 437 text with ANSI sequences to plain ASCII: the
// kept controls pass through, so escape sequences still work, and every
// other byte becomes cp437AsciiLookAlike's character, one for one.
std::string cp437ToAscii(std::string_view text);

// Translates UTF-8 text to code page 437, the way back from cp437ToUtf8
// for text from outside (another board's names): each code point that is
// a code page 437 glyph becomes its byte (U+263A gives 1, U+2302 gives
// 127), ASCII stays, and anything else, a broken sequence among it, gives
// "?".
std::string utf8ToCp437(std::string_view utf8);

#endif  // CODECS_CP437_H_
