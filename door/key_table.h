// Key tables: what a key stands for on one screen, written as a constant
// table of rows and looked up by the key's text (Terminal's lastKey). The
// game's commands, the title menu and the viewer's level prompt all
// dispatch this way.
#ifndef DOOR_KEY_TABLE_H_
#define DOOR_KEY_TABLE_H_

#include <array>
#include <cstddef>
#include <iterator>
#include <string_view>

#include "codecs/game_limits.h"

// One row: a key, and what it stands for on its screen.
template <typename Meaning>
struct KeyRow {
  char key = '\0';
  Meaning meaning{};
};

// The meaning of the first row of `rows` (an array of KeyRow) whose key is
// `key`, or nullptr. Only a key of one character matches, so an extended
// key (NUL and a scan code) or no key ("") never does.
template <typename Rows>
constexpr auto findKey(const Rows& rows, std::string_view key)
    -> decltype(&std::data(rows)->meaning) {
  if (key.size() != 1)
    return nullptr;
  for (const auto& row : rows) {
    if (row.key == key[0])
      return &row.meaning;
  }
  return nullptr;
}

// The level keys: the digit '1' stands for level 1, and so on to the last
// level.
static_assert(kLevelCount <= 9, "a level is picked by one digit");
constexpr std::array<KeyRow<int>, kLevelCount> kLevelKeys = [] {
  std::array<KeyRow<int>, kLevelCount> rows{};
  for (int level = 1; level <= kLevelCount; ++level) {
    rows[static_cast<size_t>(level - 1)] = {static_cast<char>('0' + level),
                                            level};
  }
  return rows;
}();

#endif  // DOOR_KEY_TABLE_H_
