// The dealing of a fresh random board, drawn on the screen cell by cell as
// it is dealt.
#include "game/new_board.h"

#include "door/terminal.h"
#include "game/game_drawing.h"
#include "screen/game_screen.h"

namespace {

constexpr int kOilPerBand = 90;  // caverns in rows 3-12, and again in 13-19

// Picks column and row, both again as long as the cell does not qualify.
template <typename Qualifies>
void chooseCell(Game& game, int firstRow, int lastRow, Qualifies qualifies,
                int* column, int* row) {
  do {
    *column = nextInRange(game.random, 1, kBoardColumns);
    *row = nextInRange(game.random, firstRow, lastRow);
  } while (!qualifies(game.board.cells[*column][*row]));
}

void placeOil(Door& door, Game& game, int firstRow, int lastRow) {
  for (int i = 0; i < kOilPerBand; ++i) {
    int column = 0;
    int row = 0;
    chooseCell(
        game, firstRow, lastRow, [](CellCode code) { return code != cellOil; },
        &column, &row);
    game.board.cells[column][row] = cellOil;
    sendDrawing(door, oilCavernText(column, row));
  }
}

}  // namespace

void newBoard(Door& door, Game& game) {
  Board& board = game.board;
  drawGround(door);
  for (int column = 1; column <= kBoardColumns; ++column) {
    board.cells[column][1] = cellSea;
    for (int row = 2; row <= kBoardRows; ++row) {
      board.cells[column][row] = cellDirt;
    }
  }
  seedFromClock(game.random, doorTime(door));
  placeOil(door, game, 3, 12);
  placeOil(door, game, 13, kBoardRows);

  LevelSettings settings = levelSettings(game.state.level);
  for (int i = 0; i < settings.rockCount; ++i) {
    int column = 0;
    int row = 0;
    // Rocks go on dirt only, never on oil, and never in row 3.
    chooseCell(
        game, 4, kBoardRows, [](CellCode code) { return code == cellDirt; },
        &column, &row);
    if (settings.hiddenRocks) {
      board.cells[column][row] = cellHiddenRock;  // looks like dirt
    } else {
      board.cells[column][row] = cellRock;
      sendDrawing(door, rockText(column, row));
    }
  }
  drawBars(door, game.state);
}
