// Questions asked of the board as a whole.
#include "game/board.h"

bool boardHasOil(const Board& board) {
  // Rows 1 and 2 are the sea and the unbroken dirt row; oil lies in 3-19.
  for (int column = 1; column <= kBoardColumns; ++column) {
    for (int row = 3; row <= kBoardRows; ++row) {
      if (board.cells[column][row] == cellOil)
        return true;
    }
  }
  return false;
}

bool isValidCell(CellCode code) {
  switch (code) {
  case cellDirt:
  case cellOil:
  case cellEmpty:
  case cellSea:
  case cellRock:
  case cellHiddenRock:
  case cellSmiley:
    return true;
  }
  return false;
}

CellLook lookOf(CellCode code) {
  switch (code) {
  case cellDirt:
    return CellLook::kDirt;
  case cellOil:
    return CellLook::kOil;
  case cellEmpty:
    return CellLook::kEmptied;
  case cellSea:
    return CellLook::kSea;
  case cellRock:
    return CellLook::kRock;
  case cellHiddenRock:
    return CellLook::kHiddenRock;
  case cellSmiley:
    return CellLook::kSmiley;
  }
  return CellLook::kNone;
}
