// The command loop: waits for one key and dispatches it by the key table of
// the current mode. The mode follows from the pipe: surface with none in the
// ground, drilling otherwise.
#include "game/command_loop.h"

#include <span>
#include <string_view>

#include "codecs/key_decoder.h"
#include "door/key_table.h"
#include "door/terminal.h"
#include "game/drilling.h"
#include "game/game_drawing.h"
#include "game/hazards.h"
#include "game/pumping.h"
#include "game/rigs.h"
#include "screen/game_screen.h"
#include "screen/rig_drawing.h"

namespace {

// What a key stands for in a game: when it is accepted, and what it does.
struct GameCommand {
  bool (*allowed)(const GameState& game);
  GameFlow (*run)(Door& door, Game& game);
  std::string_view name;
};

bool always(const GameState& /*game*/) {
  return true;
}
bool pipeInStock(const GameState& game) {
  return game.pipeStock >= 1;
}
bool roomRight(const GameState& game) {
  return game.rigColumn < kBoardColumns;
}
bool roomLeft(const GameState& game) {
  return game.rigColumn > 1;
}
bool dynamiteReady(const GameState& game) {
  return game.pipeLength >= 3 && game.dynamite >= 1;
}

GameFlow quit(Door& /*door*/, Game& /*game*/) {
  return GameFlow::kGameOver;
}
GameFlow newRig(Door& door, Game& game) {
  return placeNewRig(door, game);
}
GameFlow drill(Door& door, Game& game) {
  return drillSection(door, game);
}
GameFlow pump(Door& door, Game& game) {
  return pumpOil(door, game);
}
GameFlow moveRight(Door& door, Game& game) {
  moveRig(door, game, +1);
  return GameFlow::kPlaying;
}
GameFlow moveLeft(Door& door, Game& game) {
  moveRig(door, game, -1);
  return GameFlow::kPlaying;
}
GameFlow refresh(Door& door, Game& game) {
  refreshScreen(door, game);
  return GameFlow::kPlaying;
}
GameFlow withdraw(Door& door, Game& game) {
  withdrawSection(door, game);
  return GameFlow::kPlaying;
}
GameFlow dynamite(Door& door, Game& game) {
  dropDynamite(door, game);
  return GameFlow::kPlaying;
}

// With the pipe fully up: the rig may move, be given up, or start drilling.
constexpr KeyRow<GameCommand> kSurfaceKeys[] = {
    {'Q', {always, quit, "quit"}},
    {'q', {always, quit, "quit"}},
    {'N', {always, newRig, "new rig"}},
    {'n', {always, newRig, "new rig"}},
    {'2', {pipeInStock, drill, "drill"}},
    {'6', {roomRight, moveRight, "rig right"}},
    {'4', {roomLeft, moveLeft, "rig left"}},
    {'R', {always, refresh, "refresh"}},
    {'r', {always, refresh, "refresh"}},
};

// With pipe in the ground: the rig stays put.
constexpr KeyRow<GameCommand> kDrillingKeys[] = {
    {'Q', {always, quit, "quit"}},
    {'q', {always, quit, "quit"}},
    {'8', {always, withdraw, "withdraw"}},
    {'P', {always, pump, "pump"}},
    {' ', {always, pump, "pump"}},
    {'p', {always, pump, "pump"}},
    {'2', {pipeInStock, drill, "drill"}},
    {'D', {dynamiteReady, dynamite, "dynamite"}},
    {'d', {dynamiteReady, dynamite, "dynamite"}},
    {'R', {always, refresh, "refresh"}},
    {'r', {always, refresh, "refresh"}},
};

// The number pad's own keys for the arrows, from the line and the local
// keyboard alike: up withdraws (8), down drills (2), left and right move
// the rig (4, 6). Any other key as it is.
std::string_view numberPadKey(std::string_view key) {
  if (key.size() != 2 || key[0] != '\0')
    return key;
  switch (static_cast<uint8_t>(key[1])) {
  case kScanUp:
    return "8";
  case kScanDown:
    return "2";
  case kScanLeft:
    return "4";
  case kScanRight:
    return "6";
  default:
    return key;
  }
}

}  // namespace

void commandLoop(Door& door, Game& game) {
  for (;;) {
    waitForKey(door);
    std::span<const KeyRow<GameCommand>> table = kDrillingKeys;
    if (game.state.pipeLength == 0)
      table = kSurfaceKeys;
    const GameCommand* command =
        findKey(table, numberPadKey(door.term.lastKey));
    // The first row with the key decides; a refused condition is a no-op.
    if (command == nullptr || !command->allowed(game.state))
      continue;
    if (command->run(door, game) == GameFlow::kGameOver)
      return;
  }
}

void moveRig(Door& door, Game& game, int step) {
  game.state.rigColumn += step;
  if (step > 0) {
    sendDrawing(door, stepRigRightText(game.state.rigColumn));
  } else {
    sendDrawing(door, stepRigLeftText(game.state.rigColumn));
  }
}

void refreshScreen(Door& door, Game& game) {
  clearScreen(door);
  sendDrawing(door, seaLineText());
  drawBoard(door, game.board);
  drawBars(door, game.state);
  GameState& state = game.state;
  while (state.pipeLength > 0) {
    --state.pipeLength;
    ++state.pipeStock;
  }
  sendDrawing(door, rigText(state.rigColumn));
  updateStatusLine(door, game);
}
