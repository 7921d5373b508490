// The texts that draw one board cell by its code: the whole cell (three
// columns, from the cell's left column), the cell behind a blow-out, and
// the centre (one column, where the pipe runs).
#ifndef SCREEN_CELL_TEXTS_H_
#define SCREEN_CELL_TEXTS_H_

#include <cstdint>
#include <string>

// Board geometry: board column x (1-24) takes screen columns 3x+2 to 3x+4
// and its centre, where the pipe runs, is 3x+3; board row b (1-19) is
// screen row b+4, so the sea line is row 5.
constexpr int cellLeftColumn(int column) {
  return 3 * column + 2;
}
constexpr int cellCentreColumn(int column) {
  return 3 * column + 3;
}
constexpr int screenRowOf(int boardRow) {
  return boardRow + 4;
}

// How a cell looks: one kind for each thing a board cell can hold, and
// kNone for a cell that holds nothing the screen knows.
enum class CellLook : uint8_t {
  kNone,
  kDirt,
  kOil,      // a full cavern, black
  kEmptied,  // an emptied cavern, cyan
  kSea,
  kRock,        // a visible rock formation
  kHiddenRock,  // a rock formation drawn like dirt
  kSmiley,
};

// Colour pairs several drawings share.
constexpr char kDirtColours[] = "\x1b[43;33;1m";  // bright yellow on brown
constexpr char kOilColours[] = "\x1b[40;33m";     // an oil cavern: black
constexpr char kEmptyColours[] = "\x1b[46;36m";   // an emptied cavern: cyan

// The cell as the board shows it. Dirt is bright yellow shade on brown, oil
// black, an emptied cavern cyan, rock magenta; a hidden rock is sent as
// dirt, byte for byte, so no capture of a screen can map it. The smiley is a
// blinking red smiley on white between two cyan blocks; it resets all
// attributes in its middle and switches bright on again before its last block.
// Sea cells and kNone give "" (the sea line draws row 1 as a whole).
std::string cellText(CellLook look);

// The cell as a blow-out leaves it behind, for the four kinds of cell the
// pipe runs through (dirt, oil, emptied cavern, sea); "" for the others.
std::string blowOutCellText(CellLook look);

// The centre of the cell for the same four kinds; "" for the others.
std::string centreText(CellLook look);

#endif  // SCREEN_CELL_TEXTS_H_
