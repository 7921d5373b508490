// The start of a game and the dealing of a fresh random board, drawn on the
// screen cell by cell as it is dealt.
#include "game/new_game.h"

#include "door/terminal.h"
#include "game/command_loop.h"
#include "game/hazards.h"
#include "scores/score_file.h"
#include "screen/game_screen.h"

namespace {

constexpr int kOilPerBand = 90;  // caverns in rows 3-12, and again in 13-19

// Picks column and row, both again as long as the cell does not qualify.
template <typename Qualifies>
void chooseCell(Door& door, int firstRow, int lastRow, Qualifies qualifies,
                int* column, int* row) {
  do {
    *column = nextInRange(door.random, 1, kBoardColumns);
    *row = nextInRange(door.random, firstRow, lastRow);
  } while (!qualifies(door.board.cells[*column][*row]));
}

void placeOil(Door& door, int firstRow, int lastRow) {
  for (int i = 0; i < kOilPerBand; ++i) {
    int column = 0;
    int row = 0;
    chooseCell(
        door, firstRow, lastRow, [](CellCode code) { return code != cellOil; },
        &column, &row);
    door.board.cells[column][row] = cellOil;
    drawOilCavern(door, column, row);
  }
}

}  // namespace

void newGame(Door& door, int level) {
  GameState& game = door.game;
  game.level = level;
  lookupScoreRecord(door, level);
  LevelSettings settings = levelSettings(level);
  game.dynamitePerRig = settings.dynamitePerRig;
  game.pipePerRig = settings.pipePerRig;
  game.spareRigs = 5;
  game.money = 0;
  game.moneyBonuses = 0;
  clearScreen(door);
  newBoard(door);
  if (placeNewRig(door) == GameFlow::kGameOver)
    return;
  commandLoop(door);
}

void newBoard(Door& door) {
  Board& board = door.board;
  drawGround(door);
  for (int column = 1; column <= kBoardColumns; ++column) {
    board.cells[column][1] = cellSea;
    for (int row = 2; row <= kBoardRows; ++row) {
      board.cells[column][row] = cellDirt;
    }
  }
  seedFromClock(door.random, door.platform.timeOfDay());
  placeOil(door, 3, 12);
  placeOil(door, 13, kBoardRows);

  LevelSettings settings = levelSettings(door.game.level);
  for (int i = 0; i < settings.rockCount; ++i) {
    int column = 0;
    int row = 0;
    // Rocks go on dirt only, never on oil, and never in row 3.
    chooseCell(
        door, 4, kBoardRows, [](CellCode code) { return code == cellDirt; },
        &column, &row);
    if (settings.hiddenRocks) {
      board.cells[column][row] = cellHiddenRock;  // looks like dirt
    } else {
      board.cells[column][row] = cellRock;
      drawRock(door, column, row);
    }
  }
  drawBars(door);
}
