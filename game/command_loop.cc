// The command loop: waits for one key and dispatches it by the key table of
// the current mode. The mode follows from the pipe: surface with none in the
// ground, drilling otherwise.
#include "game/command_loop.h"

#include <span>
#include <string_view>

#include "door/terminal.h"
#include "game/drilling.h"
#include "game/hazards.h"
#include "game/pumping.h"
#include "screen/game_screen.h"
#include "screen/rig_drawing.h"

namespace {

// One row of a key table: the key, when it is accepted, and what it does.
struct KeyCommand {
  std::string_view key;
  bool (*allowed)(const GameState& game);
  GameFlow (*run)(Door& door);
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

GameFlow quit(Door& door) {
  return endGame(door);
}
GameFlow newRig(Door& door) {
  return placeNewRig(door);
}
GameFlow drill(Door& door) {
  return drillSection(door);
}
GameFlow pump(Door& door) {
  return pumpOil(door);
}
GameFlow moveRight(Door& door) {
  moveRig(door, +1);
  return GameFlow::kPlaying;
}
GameFlow moveLeft(Door& door) {
  moveRig(door, -1);
  return GameFlow::kPlaying;
}
GameFlow refresh(Door& door) {
  refreshScreen(door);
  return GameFlow::kPlaying;
}
GameFlow withdraw(Door& door) {
  withdrawSection(door);
  return GameFlow::kPlaying;
}
GameFlow dynamite(Door& door) {
  dropDynamite(door);
  return GameFlow::kPlaying;
}

// With the pipe fully up: the rig may move, be given up, or start drilling.
constexpr KeyCommand kSurfaceKeys[] = {
    {"Q", always, quit, "quit"},
    {"q", always, quit, "quit"},
    {"N", always, newRig, "new rig"},
    {"n", always, newRig, "new rig"},
    {"2", pipeInStock, drill, "drill"},
    {"6", roomRight, moveRight, "rig right"},
    {"4", roomLeft, moveLeft, "rig left"},
    {"R", always, refresh, "refresh"},
    {"r", always, refresh, "refresh"},
};

// With pipe in the ground: the rig stays put.
constexpr KeyCommand kDrillingKeys[] = {
    {"Q", always, quit, "quit"},
    {"q", always, quit, "quit"},
    {"8", always, withdraw, "withdraw"},
    {"P", always, pump, "pump"},
    {" ", always, pump, "pump"},
    {"p", always, pump, "pump"},
    {"2", pipeInStock, drill, "drill"},
    {"D", dynamiteReady, dynamite, "dynamite"},
    {"d", dynamiteReady, dynamite, "dynamite"},
    {"R", always, refresh, "refresh"},
    {"r", always, refresh, "refresh"},
};

// The first row of the table with this key, or null. A key matches only as
// the exact one-character text, so extended keys never do.
const KeyCommand* findCommand(std::span<const KeyCommand> table,
                              std::string_view key) {
  for (const KeyCommand& command : table) {
    if (command.key == key)
      return &command;
  }
  return nullptr;
}

}  // namespace

void commandLoop(Door& door) {
  for (;;) {
    waitForKey(door);
    std::span<const KeyCommand> table = kDrillingKeys;
    if (door.game.pipeLength == 0)
      table = kSurfaceKeys;
    const KeyCommand* command = findCommand(table, door.term.lastKey);
    // The first row with the key decides; a refused condition is a no-op.
    if (command == nullptr || !command->allowed(door.game))
      continue;
    if (command->run(door) == GameFlow::kGameOver)
      return;
  }
}

void moveRig(Door& door, int step) {
  door.game.rigColumn += step;
  if (step > 0) {
    stepRigRight(door);
  } else {
    stepRigLeft(door);
  }
}

void refreshScreen(Door& door) {
  clearScreen(door);
  drawSeaLine(door);
  drawBoard(door);
  drawBars(door);
  GameState& game = door.game;
  while (game.pipeLength > 0) {
    --game.pipeLength;
    ++game.pipeStock;
  }
  drawRig(door);
  drawStatus(door);
}
