// Rigs: each rig enters play at column 12 with the level's stock, and every
// way one is lost or won goes through here.
#include "game/rigs.h"

#include "door/terminal.h"
#include "game/game_drawing.h"
#include "screen/game_screen.h"
#include "screen/rig_drawing.h"

namespace {

constexpr int kFirstRigColumn = 12;
constexpr int kFreeRigBells = 3;

}  // namespace

void awardFreeRig(Door& door, Game& game) {
  ++game.state.spareRigs;
  for (int i = 0; i < kFreeRigBells; ++i)
    ringBell(door);
}

void awardMoneyBonuses(Door& door, Game& game) {
  GameState& state = game.state;
  while (state.money / kMoneyPerFreeRig > state.moneyBonuses) {
    ++state.moneyBonuses;
    awardFreeRig(door, game);
  }
}

void updateStatusLine(Door& door, Game& game) {
  sendDrawing(door, moneyFieldText(game.state.money));
  // Between the money and the rigs, so the rigs drawn next show the new
  // count.
  awardMoneyBonuses(door, game);
  sendDrawing(door, spareRigsFieldText(game.state.spareRigs));
  drawDynamiteStatus(door, game.state);
}

GameFlow destroyRig(Door& door, Game& game) {
  GameState& state = game.state;
  int column = state.rigColumn;
  // The flare climbs the pipe and leaves each cell without it.
  for (int row = state.pipeLength; row >= 1; --row) {
    sendDrawing(door, flareText(state.rigColumn, row,
                                lookOf(game.board.cells[column][row])));
  }
  state.pipeLength = 0;  // the pipe is lost with the rig
  sendDrawing(door, wreckedDeckText(state.rigColumn));
  sendDrawing(door, gusherText(state.rigColumn));
  sendDrawing(door, gusherGoneText(state.rigColumn));
  if (!boardHasOil(game.board))
    awardFreeRig(door, game);
  return placeNewRig(door, game);
}

GameFlow placeNewRig(Door& door, Game& game) {
  GameState& state = game.state;
  // What the player typed while the last rig went down is no command.
  discardWaitingInput(door);
  sendDrawing(door, eraseRigText(state.rigColumn));
  state.rigColumn = kFirstRigColumn;
  --state.spareRigs;
  state.pipeStock = state.pipePerRig;
  state.pipeLength = 0;
  state.dynamite = state.dynamitePerRig;
  ringBell(door);
  if (state.spareRigs < 0)
    return GameFlow::kGameOver;  // no rig was left: the game ends
  sendDrawing(door, rigText(state.rigColumn));
  updateStatusLine(door, game);
  return GameFlow::kPlaying;
}
