// The item reader for the configuration and door-information files: the
// configuration's items are separated by commas and line ends, DOOR.SYS's
// by line ends alone; a quoted item may hold commas. DOOR32.SYS is read as
// numbered lines.
#ifndef CODECS_ITEMS_H_
#define CODECS_ITEMS_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Longest item kept; the rest of a longer item is skipped.
constexpr size_t kMaxItemLength = 255;

// What ends an item.
enum class ItemBreaks {
  kCommasAndLines,  // the configuration file
  kLines,           // DOOR.SYS: one item per line, a comma is part of it
};

// Reads at most `count` items from `text`. Blanks before an item and empty
// lines are skipped; an item that starts with a double quote runs to the
// next double quote (the quotes are not part of it, and anything after the
// closing quote up to the next separator is skipped); an unquoted item ends
// at a line end (CR LF, LF or CR), or a comma where `breaks` says so, and
// keeps no trailing blanks. Fewer items than `count` means the text ran out
// first.
std::vector<std::string> readItems(
    std::string_view text, size_t count,
    ItemBreaks breaks = ItemBreaks::kCommasAndLines);

// Reads at most `count` lines (CR LF, LF or CR end one), an empty line too,
// so each keeps its number: blanks at either end dropped, each cut at
// kMaxItemLength.
std::vector<std::string> readLines(std::string_view text, size_t count);

// The number a text starts with (blanks before it skipped): an optional
// sign, digits and an optional fraction; 0 when it starts with no number.
double leadingNumber(std::string_view text);

#endif  // CODECS_ITEMS_H_
