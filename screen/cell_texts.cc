// Cell texts by cell code.
#include "screen/cell_texts.h"

#include "screen/ansi.h"
#include "screen/glyphs.h"

namespace {

// The sea as a cell: blue blocks on brown.
constexpr char kSeaColours[] = "\x1b[43;34m";

}  // namespace

// Each text names its colours before its glyphs, and the terminal keeps them for what follows.
// Dirt switches bright on; oil and emptied cells name no brightness, so they take whatever the
// text sent before them left.
std::string cellText(CellLook look) {
  switch (look) {
  case CellLook::kDirt:
    return kDirtColours + repeat(kLightShade, 3);
  case CellLook::kOil:
    return kOilColours + repeat(' ', 3);
  case CellLook::kEmptied:
    return kEmptyColours + repeat(kFullBlock, 3);
  case CellLook::kRock:
    return "\x1b[45;35m" + repeat(kRock, 3);
  case CellLook::kHiddenRock:
    // Exactly dirt's text: nothing on the line may tell them apart.
    return kDirtColours + repeat(kLightShade, 3);
  case CellLook::kSmiley:
    // Block, smiley and block fill the cell's three columns. Blink lasts until a 0, so without the
    // reset the last block and later texts would blink too.
    return kEmptyColours + std::string(1, kFullBlock) + "\x1b[47;31;5m" +
           kSmiley + "\x1b[0m" + "\x1b[46;36;1m" + kFullBlock;
  case CellLook::kSea:
  case CellLook::kNone:
    break;
  }
  return {};
}

std::string blowOutCellText(CellLook look) {
  switch (look) {
  case CellLook::kDirt:
    return kDirtColours + repeat(kLightShade, 3);
  case CellLook::kOil:
    return kOilColours + repeat(' ', 3);
  case CellLook::kEmptied:
    // Names bright itself, so these blocks look the same whatever brightness was in force, unlike
    // the emptied cell of cellText.
    return "\x1b[46;36;1m" + repeat(kFullBlock, 3);
  case CellLook::kSea:
    return kSeaColours + repeat(kFullBlock, 3);
  case CellLook::kRock:
  case CellLook::kHiddenRock:
  case CellLook::kSmiley:
  case CellLook::kNone:
    break;
  }
  return {};
}

std::string centreText(CellLook look) {
  switch (look) {
  case CellLook::kDirt:
    return kDirtColours + std::string(1, kLightShade);
  case CellLook::kOil:
    return kOilColours + std::string(" ");
  case CellLook::kEmptied:
    return kEmptyColours + std::string(1, kFullBlock);
  case CellLook::kSea:
    // No brightness is named here, so the block takes the one in force.
    return kSeaColours + std::string(1, kFullBlock);
  case CellLook::kRock:
  case CellLook::kHiddenRock:
  case CellLook::kSmiley:
  case CellLook::kNone:
    break;
  }
  return {};
}
