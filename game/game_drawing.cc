// The drawings of several texts: texts from screen/ with the game's values,
// one send each.
#include "game/game_drawing.h"

#include "door/terminal.h"

void drawDynamiteStatus(Door& door, const GameState& state) {
  sendDrawing(door, dynamiteFieldText(state.dynamite));
  drawPipeStatus(door, state);
}

void drawPipeStatus(Door& door, const GameState& state) {
  sendDrawing(door, pipeStockFieldText(state.pipeStock));
  // The minutes come from door.config as they stand, so each change of pipe stock also brings the
  // time field up to date.
  sendDrawing(door, timeFieldText(door.config.minutesLeft));
}

void drawBars(Door& door, const GameState& state) {
  sendDrawing(door, commandBarText());
  sendDrawing(door, levelBarText(state.level));
}

void drawGround(Door& door) {
  sendDrawing(door, seaLineText());
  // dirtRowText takes screen rows, unlike boardRowText in drawBoard, so the board's bounds 2 and
  // kBoardRows are converted first.
  for (int row = screenRowOf(2); row <= screenRowOf(kBoardRows); ++row) {
    sendDrawing(door, dirtRowText(row));
  }
}

BoardRowLooks boardRowLooks(const Board& board, int row) {
  BoardRowLooks looks{};
  for (int column = 1; column <= kBoardColumns; ++column) {
    // Board columns count from 1 and looks from 0: column 1 fills looks[0], column 24 looks[23].
    looks[static_cast<size_t>(column - 1)] = lookOf(board.cells[column][row]);
  }
  return looks;
}

void drawBoard(Door& door, const Board& board) {
  // Row 1 is left out because refreshScreen sends the sea line itself beforehand.
  for (int row = 2; row <= kBoardRows; ++row)
    sendDrawing(door, boardRowText(row, boardRowLooks(board, row)));
}
