// The start of a game: its level's stock, the first board and rig, then
// the command loop.
#include "game/new_game.h"

#include "door/terminal.h"
#include "game/command_loop.h"
#include "game/new_board.h"
#include "game/rigs.h"

void newGame(Door& door, Game& game, ScoreState& scores, int level) {
  GameState& state = game.state;
  state.level = level;
  lookupScoreRecord(door, scores, level);
  LevelSettings settings = levelSettings(level);
  state.dynamitePerRig = settings.dynamitePerRig;
  state.pipePerRig = settings.pipePerRig;
  state.spareRigs = 5;
  state.money = 0;
  state.moneyBonuses = 0;
  clearScreen(door);
  newBoard(door, game);
  if (placeNewRig(door, game) == GameFlow::kGameOver)
    return;
  commandLoop(door, game);
}
