// A small model of the caller's 80 by 25 screen for the screen tests: it
// plays the cursor, attribute and clear sequences the game sends and keeps
// every cell's byte and colours, so a test can ask what a text leaves where.
#ifndef TESTS_SCREEN_SCREEN_MODEL_H_
#define TESTS_SCREEN_SCREEN_MODEL_H_

#include <string>
#include <string_view>
#include <vector>

// Plays bytes onto a grid of cells: feed() gives plain bytes to put(), which stores them at the
// cursor, and escape sequences to act(), which moves the cursor, clears the grid or changes the
// current attributes. Cursor and attributes last from one feed() to the next, so the order of
// texts matters. Trouble only raises badSequence or wroteOffScreen, which stay set, so a test has
// to check them itself.
struct ModelAttributes {
  int foreground = 37;
  int background = 40;
  bool bright = false;
  bool blink = false;
  bool operator==(const ModelAttributes&) const = default;
};

struct ModelCell {
  char glyph = ' ';
  ModelAttributes look;
  bool written = false;  // touched by a visible character
  // The written mark takes part, so a printed blank is not equal to an untouched cell even in the
  // same colours.
  bool operator==(const ModelCell&) const = default;
};

class ScreenModel {
 public:
  static constexpr int kRows = 25;
  static constexpr int kColumns = 80;

  // Plays bytes. Unknown sequences fail the parse by setting badSequence.
  void feed(std::string_view bytes) {
    for (size_t i = 0; i < bytes.size(); ++i) {
      char byte = bytes[i];
      if (byte != '\x1b') {
        put(byte);
        continue;
      }
      // A sequence must be complete within one call, as no part of it is kept for the next; the
      // remaining bytes are dropped.
      if (i + 1 >= bytes.size() || bytes[i + 1] != '[') {
        badSequence = true;
        return;
      }
      size_t end = i + 2;
      // With '-' accepted, a negative position still parses, and the next character printed there
      // raises wroteOffScreen.
      while (end < bytes.size() && ((bytes[end] >= '0' && bytes[end] <= '9') ||
                                    bytes[end] == ';' || bytes[end] == '-')) {
        ++end;
      }
      if (end >= bytes.size()) {
        badSequence = true;
        return;
      }
      act(bytes.substr(i + 2, end - i - 2), bytes[end]);
      i = end;
    }
  }

  // Rows and columns count from 1 and must lie on the screen. Row 4, column 36 is index 3 * 80 +
  // 35 = 275.
  const ModelCell& at(int row, int column) const {
    return cells_[static_cast<size_t>(row - 1) * kColumns +
                  static_cast<size_t>(column - 1)];
  }
  // The glyphs of row from column first to last.
  std::string text(int row, int first, int last) const {
    std::string out;
    for (int column = first; column <= last; ++column) {
      out += at(row, column).glyph;
    }
    return out;
  }
  // The columns of row that a visible character has touched.
  int writtenCount(int row) const {
    int count = 0;
    for (int column = 1; column <= kColumns; ++column) {
      count += at(row, column).written ? 1 : 0;
    }
    return count;
  }

  int cursorRow = 1;
  int cursorColumn = 1;
  ModelAttributes current;
  bool badSequence = false;
  bool wroteOffScreen = false;

 private:
  static std::vector<int> numbers(std::string_view params) {
    std::vector<int> out;
    std::string part;
    for (size_t i = 0; i <= params.size(); ++i) {
      // The pass at params.size() closes the last number, so "4;3" gives 4 and 3, and empty
      // parameters give a single 0.
      if (i == params.size() || params[i] == ';') {
        out.push_back(part.empty() ? 0 : std::stoi(part));
        part.clear();
      } else {
        part += params[i];
      }
    }
    return out;
  }

  void act(std::string_view params, char final) {
    std::vector<int> n = numbers(params);
    // A relative move with a zero or absent count goes one step.
    int first = n.empty() || n[0] == 0 ? 1 : n[0];
    switch (final) {
    case 'H':
      cursorRow = n.size() > 0 ? n[0] : 1;
      cursorColumn = n.size() > 1 ? n[1] : 1;
      break;
    case 'A':
      cursorRow -= first;
      break;
    case 'B':
      cursorRow += first;
      break;
    case 'C':
      cursorColumn += first;
      break;
    case 'D':
      cursorColumn -= first;
      break;
    case 'J':
      cells_.assign(cells_.size(), ModelCell{});
      break;
    case 'm':
      for (int p : n)
        attribute(p);
      break;
    default:
      badSequence = true;
    }
  }

  void attribute(int p) {
    // Codes apply in order, so 33;1;0 ends at the defaults. Only 0 turns bright or blink off.
    if (p == 0) {
      current = ModelAttributes{};
    } else if (p == 1) {
      current.bright = true;
    } else if (p == 5) {
      current.blink = true;
    } else if (p >= 30 && p <= 37) {
      current.foreground = p;
    } else if (p >= 40 && p <= 47) {
      current.background = p;
    } else {
      badSequence = true;
    }
  }

  void put(char byte) {
    // Nothing wraps: a byte in column 80 leaves the cursor at 81, and the next one is flagged and
    // dropped.
    if (cursorRow < 1 || cursorRow > kRows || cursorColumn < 1 ||
        cursorColumn > kColumns) {
      wroteOffScreen = true;
      return;
    }
    ModelCell& cell = cells_[static_cast<size_t>(cursorRow - 1) * kColumns +
                             static_cast<size_t>(cursorColumn - 1)];
    cell.glyph = byte;
    cell.look = current;
    cell.written = true;
    ++cursorColumn;
  }

  std::vector<ModelCell> cells_ =
      std::vector<ModelCell>(static_cast<size_t>(kRows) * kColumns);
};

#endif  // TESTS_SCREEN_SCREEN_MODEL_H_
