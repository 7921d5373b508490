// Board pictures: characters to cell codes and back.
#include "tests/support/board_picture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The two tables run in parallel: the character at position i of kCodes stands for kCellOfChar[i],
// so both need the same length and order. For example '#' is at position 4, which holds cellRock.
constexpr std::string_view kCodes = "~.o #hS";
constexpr CellCode kCellOfChar[] = {cellSea,   cellDirt, cellOil,
                                    cellEmpty, cellRock, cellHiddenRock,
                                    cellSmiley};

char charOf(CellCode code) {
  for (size_t i = 0; i < kCodes.size(); ++i) {
    if (kCellOfChar[i] == code)
      return kCodes[i];
  }
  return '?';
}

}  // namespace

CellCode cellFromChar(char c) {
  size_t at = kCodes.find(c);
  if (at == std::string_view::npos) {
    ADD_FAILURE() << "unknown cell '" << c << "'";
    return cellDirt;
  }
  return kCellOfChar[at];
}

Board boardFromPicture(std::initializer_list<std::string_view> rows) {
  Board board;
  EXPECT_LE(rows.size(), static_cast<size_t>(kBoardRows)) << "too many rows";
  const std::string_view* given = rows.begin();
  for (int row = 1; row <= kBoardRows; ++row) {
    std::string_view line;
    if (static_cast<size_t>(row) <= rows.size())
      line = given[row - 1];
    // A failed EXPECT does not stop the build of the board; characters past kBoardColumns are
    // never read.
    EXPECT_LE(line.size(), static_cast<size_t>(kBoardColumns))
        << "row " << row << " is too long";
    for (int column = 1; column <= kBoardColumns; ++column) {
      CellCode code = row == 1 ? cellSea : cellDirt;
      if (static_cast<size_t>(column) <= line.size()) {
        // cellFromChar knows only the character, so the trace adds its place to the failure
        // message.
        SCOPED_TRACE("row " + std::to_string(row) + ", column " +
                     std::to_string(column));
        code = cellFromChar(line[column - 1]);
      }
      // Cells are indexed column first and from 1, while the picture counts from 0: line[0] of row
      // 2 lands in cells[1][2].
      board.cells[column][row] = code;
    }
  }
  return board;
}

std::string boardPicture(const Board& board) {
  std::string picture;
  for (int row = 1; row <= kBoardRows; ++row) {
    if (row > 1)
      picture += '\n';
    for (int column = 1; column <= kBoardColumns; ++column) {
      picture += charOf(board.cells[column][row]);
    }
  }
  return picture;
}

std::string pictureOf(std::initializer_list<std::string_view> rows) {
  return boardPicture(boardFromPicture(rows));
}

int countCells(const Board& board, CellCode code, int firstRow, int lastRow) {
  int count = 0;
  for (int column = 1; column <= kBoardColumns; ++column) {
    // Both ends are included, so firstRow equal to lastRow counts one row, and a firstRow above
    // lastRow gives 0.
    for (int row = firstRow; row <= lastRow; ++row) {
      if (board.cells[column][row] == code)
        ++count;
    }
  }
  return count;
}
