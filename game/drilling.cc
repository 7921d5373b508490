// Lowering and withdrawing the pipe in the rig's column.
#include "game/drilling.h"

#include "door/terminal.h"
#include "game/game_drawing.h"
#include "game/hazards.h"
#include "game/new_board.h"
#include "game/rigs.h"
#include "screen/rig_drawing.h"

namespace {

// Per drilling attempt into an emptied cavern of rows 4-19.
constexpr double kGasChance = 0.06;

}  // namespace

GameFlow drillSection(Door& door, Game& game) {
  GameState& state = game.state;
  if (state.pipeLength == 0)
    sendDrawing(door, pipeHeadText(state.rigColumn));
  int target = state.pipeLength + 1;
  --state.pipeStock;
  drawPipeStatus(door, state);

  if (target > kBoardRows) {  // the pipe already reaches the bottom row
    ringBell(door);
    return GameFlow::kPlaying;
  }
  CellCode code = game.board.cells[state.rigColumn][target];
  if (code == cellRock || code == cellHiddenRock || code == cellSmiley) {
    ringBell(door);  // the section is ground up
    return GameFlow::kPlaying;
  }
  // Gas gathers only below row 3; the chance is drawn only for such a cell.
  if (code == cellEmpty && target >= 4 &&
      nextUniform(game.random) < kGasChance) {
    blast(door, game, target);
    return destroyRig(door, game);
  }
  sendDrawing(door, pipeSectionText(state.rigColumn, target));
  ++state.pipeLength;
  return GameFlow::kPlaying;
}

void withdrawSection(Door& door, Game& game) {
  GameState& state = game.state;
  --state.pipeLength;
  int freed = state.pipeLength + 1;
  sendDrawing(door, restoreCentreText(
                        state.rigColumn, freed,
                        lookOf(game.board.cells[state.rigColumn][freed])));
  ++state.pipeStock;
  drawPipeStatus(door, state);
  if (state.pipeLength >= 1)
    return;

  sendDrawing(door, rigHubText(state.rigColumn));
  if (boardHasOil(game.board))
    return;
  // The board has been cleared of oil: a free rig and a fresh board.
  awardFreeRig(door, game);
  updateStatusLine(door, game);
  newBoard(door, game);
}
