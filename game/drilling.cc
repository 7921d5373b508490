// Lowering and withdrawing the pipe in the rig's column.
#include "game/drilling.h"

#include "door/terminal.h"
#include "game/new_game.h"
#include "game/pumping.h"
#include "screen/game_screen.h"
#include "screen/rig_drawing.h"

namespace {

constexpr double kGasChance =
    0.06;  // per drilling attempt into an emptied cavern

}  // namespace

GameFlow drillSection(Door& door) {
  GameState& game = door.game;
  if (game.pipeLength == 0)
    drawPipeHead(door);
  int target = game.pipeLength + 1;
  --game.pipeStock;
  drawPipeStatus(door);

  if (target > kBoardRows) {  // the pipe already reaches the bottom row
    ringBell(door);
    return GameFlow::kPlaying;
  }
  CellCode code = door.board.cells[game.rigColumn][target];
  if (code == cellRock || code == cellHiddenRock || code == cellSmiley) {
    ringBell(door);  // the section is ground up
    return GameFlow::kPlaying;
  }
  // Gas gathers only below row 3; the chance is drawn only for such a cell.
  if (code == cellEmpty && target >= 4 &&
      nextUniform(door.random) < kGasChance) {
    blast(door, target);
    return destroyRig(door);
  }
  drawPipeSection(door, target);
  ++game.pipeLength;
  return GameFlow::kPlaying;
}

void withdrawSection(Door& door) {
  GameState& game = door.game;
  --game.pipeLength;
  int freed = game.pipeLength + 1;
  restoreCentre(door, freed, door.board.cells[game.rigColumn][freed]);
  ++game.pipeStock;
  drawPipeStatus(door);
  if (game.pipeLength >= 1)
    return;

  drawRigHub(door);
  if (boardHasOil(door.board))
    return;
  // The board has been cleared of oil: a free rig and a fresh board.
  ++game.spareRigs;
  for (int i = 0; i < 3; ++i)
    ringBell(door);
  drawStatus(door);
  newBoard(door);
}
