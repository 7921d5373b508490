// The drawing operations: a text from screen/ with the game's values, one
// send each.
#include "game/game_drawing.h"

#include "door/terminal.h"
#include "screen/cell_texts.h"
#include "screen/game_screen.h"
#include "screen/rig_drawing.h"

void drawMoneyField(Door& door, const GameState& state) {
  sendDrawing(door, moneyFieldText(state.money));
}

void drawRigsField(Door& door, const GameState& state) {
  sendDrawing(door, spareRigsFieldText(state.spareRigs));
}

void drawDynamiteStatus(Door& door, const GameState& state) {
  sendDrawing(door, dynamiteFieldText(state.dynamite));
  drawPipeStatus(door, state);
}

void drawPipeStatus(Door& door, const GameState& state) {
  sendDrawing(door, pipeStockFieldText(state.pipeStock));
  sendDrawing(door, timeFieldText(door.config.minutesLeft));
}

void drawBars(Door& door, const GameState& state) {
  sendDrawing(door, commandBarText());
  sendDrawing(door, levelBarText(state.level));
}

void drawSeaLine(Door& door) {
  sendDrawing(door, seaLineText());
}

void drawGround(Door& door) {
  drawSeaLine(door);
  for (int row = screenRowOf(2); row <= screenRowOf(kBoardRows); ++row) {
    sendDrawing(door, dirtRowText(row));
  }
}

void drawOilCavern(Door& door, int column, int row) {
  sendDrawing(door, oilCavernText(column, row));
}

void drawRock(Door& door, int column, int row) {
  sendDrawing(door, rockText(column, row));
}

BoardRowLooks boardRowLooks(const Board& board, int row) {
  BoardRowLooks looks{};
  for (int column = 1; column <= kBoardColumns; ++column) {
    looks[static_cast<size_t>(column - 1)] = lookOf(board.cells[column][row]);
  }
  return looks;
}

void drawBoard(Door& door, const Board& board) {
  for (int row = 2; row <= kBoardRows; ++row)
    sendDrawing(door, boardRowText(row, boardRowLooks(board, row)));
}

void drawRig(Door& door, const GameState& state) {
  sendDrawing(door, rigText(state.rigColumn));
}

void eraseRig(Door& door, const GameState& state) {
  sendDrawing(door, eraseRigText(state.rigColumn));
}

void stepRigRight(Door& door, const GameState& state) {
  sendDrawing(door, stepRigRightText(state.rigColumn));
}

void stepRigLeft(Door& door, const GameState& state) {
  sendDrawing(door, stepRigLeftText(state.rigColumn));
}

void drawPipeHead(Door& door, const GameState& state) {
  sendDrawing(door, pipeHeadText(state.rigColumn));
}

void drawRigHub(Door& door, const GameState& state) {
  sendDrawing(door, rigHubText(state.rigColumn));
}

void drawPipeSection(Door& door, const GameState& state, int row) {
  sendDrawing(door, pipeSectionText(state.rigColumn, row));
}

void restoreCentre(Door& door, const GameState& state, int row, CellCode code) {
  sendDrawing(door, restoreCentreText(state.rigColumn, row, lookOf(code)));
}

void drawPumpedCell(Door& door, const GameState& state, int column, int row) {
  sendDrawing(door, pumpedCellText(state.rigColumn, column, row));
}

void drawSmiley(Door& door, int column, int row) {
  sendDrawing(door, smileyText(column, row));
}

void drawPipeHeadRed(Door& door, const GameState& state) {
  sendDrawing(door, pipeHeadRedText(state.rigColumn));
}

void drawStick(Door& door, const GameState& state, int row) {
  sendDrawing(door, stickText(state.rigColumn, row));
}

void drawExplosion(Door& door, const GameState& state, int row) {
  sendDrawing(door, explosionFireText(state.rigColumn, row));
  sendDrawing(door, explosionClearText(state.rigColumn, row));
}

void drawFlare(Door& door, const GameState& state, int row, CellCode code) {
  sendDrawing(door, flareText(state.rigColumn, row, lookOf(code)));
}

void drawWreckedDeck(Door& door, const GameState& state) {
  sendDrawing(door, wreckedDeckText(state.rigColumn));
}

void drawGusher(Door& door, const GameState& state) {
  sendDrawing(door, gusherText(state.rigColumn));
}

void drawGusherGone(Door& door, const GameState& state) {
  sendDrawing(door, gusherGoneText(state.rigColumn));
}
