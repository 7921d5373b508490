// The underground board: 24 columns by 19 rows of cells, and the scratch
// grid of the pumping flood. Row 1 is the sea; rows 2 to 19 are underground.
#ifndef GAME_BOARD_H_
#define GAME_BOARD_H_

#include <cstdint>

#include "codecs/game_limits.h"
#include "screen/cell_texts.h"

// What one cell holds. Codes 0 and 7 are unused.
enum CellCode : uint8_t {
  cellDirt = 1,
  cellOil = 2,    // a full cavern, drawn black
  cellEmpty = 3,  // an emptied cavern, drawn cyan
  cellSea = 4,
  cellRock = 5,        // a visible rock formation
  cellHiddenRock = 6,  // a rock formation drawn like dirt
  cellSmiley = 8,
};

// Marks of the pumping flood.
enum FlowMark : uint8_t {
  flowNone = 0,
  flowEmpty = 1,  // an emptied cavern the flood reached
  flowOil = 2,    // an oil cavern the flood reached
};

// Both grids are indexed [column][row], 1-based; index 0 is a spare border.
struct Board {
  CellCode cells[kBoardColumns + 1][kBoardRows + 1] = {};
  FlowMark flow[kBoardColumns + 1][kBoardRows + 1] = {};
};

// True when any cell of rows 3 to 19 still holds oil.
bool boardHasOil(const Board& board);

// True for the codes a cell may hold.
bool isValidCell(CellCode code);

// How the screen draws a cell of this code; kNone for a code no cell holds.
CellLook lookOf(CellCode code);

#endif  // GAME_BOARD_H_
