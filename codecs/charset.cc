// The character sets' names, the terminal types the door knows, and the
// probe's reading.
#include "codecs/charset.h"

#include <array>
#include <cctype>

#include "codecs/cp437.h"

namespace {

// Both lookups lower only the caller's word, never the table's, so every entry in the two tables
// must be written in lower case or it can't match.
std::string lowerCase(std::string_view text) {
  std::string lower(text);
  // std::tolower is undefined for negative values other than EOF, and bytes from 0x80 up may be
  // negative as plain char, hence the cast to unsigned char first.
  for (char& c : lower)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

struct ChoiceWord {
  std::string_view word;
  CharsetChoice choice;
};
constexpr std::array<ChoiceWord, 6> kChoiceWords = {{
    {"cp437", CharsetChoice::kCp437},
    {"utf8", CharsetChoice::kUtf8},
    {"utf-8", CharsetChoice::kUtf8},
    {"ascii", CharsetChoice::kAscii},
    {"us-ascii", CharsetChoice::kAscii},
    {"auto", CharsetChoice::kAuto},
}};

// A terminal type the door knows: the name itself, or with `prefix` any
// name that starts with it ("xterm-256color").
struct TerminalType {
  std::string_view name;
  bool prefix;
  Charset charset;
};
// "ansi" matches whole, so "ansi-mono" finds nothing here; as a prefix it would claim every name
// that starts with it.
constexpr std::array<TerminalType, 22> kTerminalTypes = {{
    // The BBS terminals, with the PC's font.
    {"syncterm", false, Charset::kCp437},
    {"ansi-bbs", false, Charset::kCp437},
    {"ansi", false, Charset::kCp437},
    {"pcansi", false, Charset::kCp437},
    {"pc-ansi", false, Charset::kCp437},
    {"qansi", false, Charset::kCp437},
    {"scoansi", false, Charset::kCp437},
    {"cterm", false, Charset::kCp437},
    {"ansi-256color", true, Charset::kCp437},
    // The Unix terminals, which speak UTF-8 today.
    {"xterm", true, Charset::kUtf8},
    {"linux", false, Charset::kUtf8},
    {"screen", true, Charset::kUtf8},
    {"tmux", true, Charset::kUtf8},
    {"rxvt-unicode", true, Charset::kUtf8},
    {"putty", true, Charset::kUtf8},
    {"konsole", true, Charset::kUtf8},
    {"gnome", true, Charset::kUtf8},
    {"vte", true, Charset::kUtf8},
    {"alacritty", false, Charset::kUtf8},
    {"kitty", true, Charset::kUtf8},
    {"foot", true, Charset::kUtf8},
    {"wezterm", false, Charset::kUtf8},
}};

}  // namespace

// On false, *choice is left as it was, so a default the caller put there survives.
bool parseCharsetChoice(std::string_view word, CharsetChoice* choice) {
  std::string lower = lowerCase(word);
  for (const ChoiceWord& w : kChoiceWords) {
    if (w.word == lower) {
      *choice = w.choice;
      return true;
    }
  }
  return false;
}

std::string_view charsetName(Charset charset) {
  switch (charset) {
  // Code page 437 leaves the switch for the return below, which also answers a value outside the
  // enum.
  case Charset::kCp437:
    break;
  case Charset::kUtf8:
    return "utf8";
  case Charset::kAscii:
    return "ascii";
  }
  return "cp437";
}

std::string_view charsetChoiceName(CharsetChoice choice) {
  switch (choice) {
  case CharsetChoice::kCp437:
    break;
  case CharsetChoice::kUtf8:
    return charsetName(Charset::kUtf8);
  case CharsetChoice::kAscii:
    return charsetName(Charset::kAscii);
  case CharsetChoice::kAuto:
    return "auto";
  }
  return charsetName(Charset::kCp437);
}

// ASCII keeps the length, one byte for one; UTF-8 can lengthen the text, as byte 0xB0 becomes the
// three bytes E2 96 91.
std::string textInCharset(std::string_view cp437, Charset charset) {
  switch (charset) {
  case Charset::kCp437:
    break;
  case Charset::kUtf8:
    return cp437ToUtf8(cp437);
  case Charset::kAscii:
    return cp437ToAscii(cp437);
  }
  return std::string(cp437);
}

std::optional<Charset> charsetOfTerminalType(std::string_view type) {
  std::string lower = lowerCase(type);
  for (const TerminalType& t : kTerminalTypes) {
    // "XTERM-256color" is lowered, then starts with "xterm", so it gives UTF-8.
    if (t.prefix ? lower.starts_with(t.name) : lower == t.name)
      return t.charset;
  }
  return std::nullopt;
}

Charset charsetOfProbeColumn(int column) {
  // The probe's carriage return starts it at column 1. Three glyphs drawn leave the cursor at
  // column 4, so code page 437; nothing drawn leaves it at 1, so UTF-8. Column 2, a space drawn
  // one cell wide, still counts as UTF-8.
  return column < 3 ? Charset::kUtf8 : Charset::kCp437;
}
