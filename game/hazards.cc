// Explosions, dynamite, the loss of a rig, the next rig and the end of a
// game. Everything here happens in the rig's column.
#include "game/hazards.h"

#include "door/terminal.h"
#include "game/pumping.h"
#include "screen/game_screen.h"
#include "screen/rig_drawing.h"

namespace {

constexpr int kFirstRigColumn = 12;
constexpr int kLocalKeysDiscarded = 10;

// A falling stick passes through the sea and caverns and stops on the rest.
bool stopsStick(CellCode code) {
  return code != cellOil && code != cellEmpty && code != cellSea;
}

// Throws away what the player typed while the last rig went down.
void discardWaitingInput(Door& door) {
  if (isRemote(door)) {
    size_t waiting = 0;
    while (door.platform.serialBytesWaiting(&waiting) == LineStatus::kOk &&
           waiting > 0) {
      pollKey(door);
    }
  } else {
    for (int i = 0; i < kLocalKeysDiscarded; ++i) {
      pollKey(door);
      if (door.term.lastKey.empty())
        break;  // nothing more is waiting
    }
  }
}

}  // namespace

void blast(Door& door, int row) {
  int column = door.game.rigColumn;
  drawExplosion(door, row);
  door.board.cells[column][row] = cellEmpty;
  door.board.cells[column][row - 1] = cellEmpty;
}

void dropDynamite(Door& door) {
  GameState& game = door.game;
  const Board& board = door.board;
  int column = game.rigColumn;
  drawPipeHeadRed(door);
  drawPipeHead(door);

  // The stick enters the pipe in the sea row and falls until it stops.
  int row = 1;
  drawStick(door, row);
  for (;;) {
    if (row == kBoardRows) {
      // The bottom row stops every stick; a pipe reaching it is shortened
      // first, so the blast below takes its last two sections.
      if (game.pipeLength == kBoardRows)
        game.pipeLength = kBoardRows - 1;
      break;
    }
    if (row > game.pipeLength && stopsStick(board.cells[column][row]))
      break;
    if (row <= game.pipeLength) {
      drawPipeSection(door, row);
    } else {
      restoreCentre(door, row, board.cells[column][row]);
    }
    ++row;
    drawStick(door, row);
  }

  blast(door, row);
  if (row == game.pipeLength + 1)
    --game.pipeLength;  // the end section is lost
  --game.dynamite;
  drawDynamiteStatus(door);
}

GameFlow destroyRig(Door& door) {
  GameState& game = door.game;
  int column = game.rigColumn;
  // The flare climbs the pipe and leaves each cell without it.
  for (int row = game.pipeLength; row >= 1; --row) {
    drawFlare(door, row, door.board.cells[column][row]);
  }
  game.pipeLength = 0;  // the pipe is lost with the rig
  drawWreckedDeck(door);
  drawGusher(door);
  drawGusherGone(door);
  if (!boardHasOil(door.board)) {
    ++game.spareRigs;
    for (int i = 0; i < 3; ++i)
      ringBell(door);
  }
  return placeNewRig(door);
}

GameFlow placeNewRig(Door& door) {
  GameState& game = door.game;
  discardWaitingInput(door);
  eraseRig(door);
  game.rigColumn = kFirstRigColumn;
  --game.spareRigs;
  game.pipeStock = game.pipePerRig;
  game.pipeLength = 0;
  game.dynamite = game.dynamitePerRig;
  ringBell(door);
  if (game.spareRigs < 0)
    return endGame(door);
  drawRig(door);
  drawStatus(door);
  return GameFlow::kPlaying;
}

GameFlow endGame(Door& /*door*/) {
  return GameFlow::kGameOver;
}
