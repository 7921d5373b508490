// Explosions and dynamite. Everything here happens in the rig's column.
#include "game/hazards.h"

#include "door/terminal.h"
#include "game/game_drawing.h"
#include "screen/rig_drawing.h"

namespace {

// A falling stick passes through the sea and caverns and stops on the rest.
bool stopsStick(CellCode code) {
  return code != cellOil && code != cellEmpty && code != cellSea;
}

}  // namespace

void blast(Door& door, Game& game, int row) {
  int column = game.state.rigColumn;
  sendDrawing(door, explosionFireText(game.state.rigColumn, row));
  sendDrawing(door, explosionClearText(game.state.rigColumn, row));
  game.board.cells[column][row] = cellEmpty;
  game.board.cells[column][row - 1] = cellEmpty;
}

void dropDynamite(Door& door, Game& game) {
  GameState& state = game.state;
  const Board& board = game.board;
  int column = state.rigColumn;
  sendDrawing(door, pipeHeadRedText(state.rigColumn));
  sendDrawing(door, pipeHeadText(state.rigColumn));

  // The stick enters the pipe in the sea row and falls until it stops.
  int row = 1;
  sendDrawing(door, stickText(state.rigColumn, row));
  for (;;) {
    if (row == kBoardRows) {
      // The bottom row stops every stick; a pipe reaching it is shortened
      // first, so the blast below takes its last two sections.
      if (state.pipeLength == kBoardRows)
        state.pipeLength = kBoardRows - 1;
      break;
    }
    if (row > state.pipeLength && stopsStick(board.cells[column][row]))
      break;
    if (row <= state.pipeLength) {
      sendDrawing(door, pipeSectionText(state.rigColumn, row));
    } else {
      sendDrawing(door, restoreCentreText(state.rigColumn, row,
                                          lookOf(board.cells[column][row])));
    }
    ++row;
    sendDrawing(door, stickText(state.rigColumn, row));
  }

  blast(door, game, row);
  if (row == state.pipeLength + 1)
    --state.pipeLength;  // the end section is lost
  --state.dynamite;
  drawDynamiteStatus(door, state);
}
