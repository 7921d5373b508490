// The character sets a caller's terminal may speak, the words a sysop or a
// BBS names them by, and how the door tells which one a terminal speaks
// when it is left to find out: by the terminal type a telnet client gives,
// else by where a cursor probe leaves the cursor.
#ifndef CODECS_CHARSET_H_
#define CODECS_CHARSET_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// What the caller's terminal shows the door's code page 437 texts in.
enum class Charset : uint8_t {
  kCp437,  // the texts as they are: a BBS terminal with the PC's font
  kUtf8,   // every glyph as its Unicode character, in UTF-8
  kAscii,  // every glyph as a plain ASCII look-alike
};

// What the sysop or the BBS asks for: a character set, or kAuto to work
// it out from the caller's terminal.
enum class CharsetChoice : uint8_t { kCp437, kUtf8, kAscii, kAuto };

// The choice a word names: "cp437", "utf8", "ascii" or "auto", and the
// words a BBS gives for them ("UTF-8", "US-ASCII"), in any letter case.
// False for any other word.
bool parseCharsetChoice(std::string_view word, CharsetChoice* choice);

// The names the door shows: "cp437", "utf8", "ascii" (and "auto").
std::string_view charsetName(Charset charset);
std::string_view charsetChoiceName(CharsetChoice choice);

// The door's texts as the caller's terminal takes them: as they are for
// code page 437, else translated byte for byte (cp437ToUtf8,
// cp437ToAscii), escape sequences and line ends untouched.
std::string textInCharset(std::string_view cp437, Charset charset);

// The character set a telnet terminal type names, in any letter case:
// code page 437 for the BBS terminals ("syncterm", "ansi-bbs", "ansi",
// "pcansi", "pc-ansi", "qansi", "scoansi", "cterm", "ansi-256color..."),
// UTF-8 for the Unix terminals ("xterm...", "linux", "screen...",
// "tmux...", "rxvt-unicode...", "putty...", "konsole...", "gnome...",
// "vte...", "alacritty", "kitty...", "foot...", "wezterm"), where "..."
// is any ending; nullopt for any other name ("vt100", "dumb", "unknown"),
// which leaves it to the cursor probe.
std::optional<Charset> charsetOfTerminalType(std::string_view type);
// The longest wait for a telnet client's terminal type, in seconds, from
// the door's request: a client that names none by then leaves it to the
// cursor probe.
constexpr double kTerminalTypeSeconds = 1.0;

// The cursor probe: a carriage return, the UTF-8 form of a zero-width
// no-break space, and a request for the cursor's position. A terminal
// that speaks UTF-8 shows nothing for the space; one that shows code page
// 437 draws its three bytes, as three glyphs.
constexpr std::string_view kCharsetProbe = "\r\xEF\xBB\xBF\x1b[6n";
// What takes the probe's traces off the caller's screen again: a terminal
// that drew the three glyphs gets blanks over them, and the cursor goes
// back to the start of the row, where the probe left it.
constexpr std::string_view kCharsetProbeErase = "\r   \r";
// The longest wait for the answer, in seconds: a terminal that gives none
// by then is taken for code page 437.
constexpr double kCharsetProbeSeconds = 1.0;

// What a cursor column (1 for the first) after the probe says: still left
// of column 3, the space was not drawn, so the terminal speaks UTF-8; else
// it drew the glyphs of code page 437.
Charset charsetOfProbeColumn(int column);

#endif  // CODECS_CHARSET_H_
