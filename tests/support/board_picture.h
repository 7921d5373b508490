// Boards drawn as pictures for tests: one character per cell, one string per
// board row, row 1 first. '~' sea, '.' dirt, 'o' oil, ' ' emptied cavern,
// '#' rock, 'h' hidden rock, 'S' smiley face.
#ifndef TESTS_SUPPORT_BOARD_PICTURE_H_
#define TESTS_SUPPORT_BOARD_PICTURE_H_

#include <initializer_list>
#include <string>
#include <string_view>

#include "game/board.h"

// Builds a board from rows 1, 2, ... of a picture. Rows left out are dirt;
// a short row is filled up with sea (row 1) or dirt (the others). Flow
// marks are all flowNone. An unknown character fails the current test.
Board boardFromPicture(std::initializer_list<std::string_view> rows);

// The code a picture character stands for. An unknown character fails the
// current test and gives dirt.
CellCode cellFromChar(char c);

// The board's 19 rows as a picture, 24 characters each, rows joined by
// newlines. A code without a character shows as '?'.
std::string boardPicture(const Board& board);

// The picture the rows stand for, normalised as boardFromPicture fills it,
// so a test compares a whole board with EXPECT_EQ.
std::string pictureOf(std::initializer_list<std::string_view> rows);

// How many cells of rows firstRow..lastRow hold the code.
int countCells(const Board& board, CellCode code, int firstRow = 1,
               int lastRow = kBoardRows);

#endif  // TESTS_SUPPORT_BOARD_PICTURE_H_
