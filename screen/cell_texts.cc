// Cell texts by cell code.
#include "screen/cell_texts.h"

#include "screen/ansi.h"
#include "screen/glyphs.h"

namespace {

// The sea as a cell: blue blocks on brown.
constexpr char kSeaColours[] = "\x1b[43;34m";

}  // namespace

std::string cellText(CellCode code) {
  switch (code) {
  case cellDirt:
    return kDirtColours + repeat(kLightShade, 3);
  case cellOil:
    return kOilColours + repeat(' ', 3);
  case cellEmpty:
    return kEmptyColours + repeat(kFullBlock, 3);
  case cellRock:
    return "\x1b[45;35m" + repeat(kRock, 3);
  case cellHiddenRock:
    return "\x1b[43;33m" + repeat(kLightShade, 3);
  case cellSmiley:
    return kEmptyColours + std::string(1, kFullBlock) + "\x1b[47;31;5m" +
           kSmiley + "\x1b[0m" + "\x1b[46;36;1m" + kFullBlock;
  case cellSea:
    break;
  }
  return {};
}

std::string blowOutCellText(CellCode code) {
  switch (code) {
  case cellDirt:
    return kDirtColours + repeat(kLightShade, 3);
  case cellOil:
    return kOilColours + repeat(' ', 3);
  case cellEmpty:
    return "\x1b[46;36;1m" + repeat(kFullBlock, 3);
  case cellSea:
    return kSeaColours + repeat(kFullBlock, 3);
  case cellRock:
  case cellHiddenRock:
  case cellSmiley:
    break;
  }
  return {};
}

std::string centreText(CellCode code) {
  switch (code) {
  case cellDirt:
    return kDirtColours + std::string(1, kLightShade);
  case cellOil:
    return kOilColours + std::string(" ");
  case cellEmpty:
    return kEmptyColours + std::string(1, kFullBlock);
  case cellSea:
    return kSeaColours + std::string(1, kFullBlock);
  case cellRock:
  case cellHiddenRock:
  case cellSmiley:
    break;
  }
  return {};
}
