// The pump: a flood over the board's flow marks from the pipe's end, then
// one pass that drains and pays the oil it reached, top row first.
#include "game/pumping.h"

#include "door/terminal.h"
#include "game/rigs.h"
#include "screen/rig_drawing.h"

namespace {

constexpr double kSmileyChance = 0.01;  // per drained cell off the pipe

enum class Mark { kNone, kMarked, kSmiley };

// Marks one cell by what it holds.
Mark classify(Board& board, int column, int row) {
  switch (board.cells[column][row]) {
  case cellEmpty:
    board.flow[column][row] = flowEmpty;
    return Mark::kMarked;
  case cellOil:
    board.flow[column][row] = flowOil;
    return Mark::kMarked;
  case cellSmiley:
    return Mark::kSmiley;
  default:
    return Mark::kNone;
  }
}

bool marked(const Board& board, int column, int row) {
  return board.flow[column][row] != flowNone;
}

long long cellValue(int row) {
  return 100LL * (row - 2);
}

// The smiley face that shows up in the cell just drained.
GameFlow uncoverSmiley(Door& door, Game& game, int column, int row) {
  seedFromClock(game.random, doorTime(door));
  sendDrawing(door, smileyText(column, row));
  game.board.cells[column][row] = cellSmiley;
  game.state.money = game.state.moneyBeforePump;
  return destroyRig(door, game);
}

}  // namespace

FloodResult floodFrom(Board& board, int column, int row) {
  for (int k = 1; k <= kBoardColumns; ++k) {
    for (int r = 1; r <= kBoardRows; ++r)
      board.flow[k][r] = flowNone;
  }
  FloodResult result;
  if (classify(board, column, row) != Mark::kMarked)
    return result;

  int r = row;
  for (;;) {
    // Sweep the row both ways, so a run of caverns fills from any marked
    // cell in it.
    for (int k = 2; k <= kBoardColumns; ++k) {
      if (marked(board, k - 1, r) && classify(board, k, r) == Mark::kSmiley) {
        result.outcome = FloodOutcome::kSmiley;
        return result;
      }
    }
    for (int k = kBoardColumns - 1; k >= 1; --k) {
      if (marked(board, k + 1, r) && classify(board, k, r) == Mark::kSmiley) {
        result.outcome = FloodOutcome::kSmiley;
        return result;
      }
    }
    // Rise to the row above; row 1 is the sea, which never carries oil.
    if (r == 1)
      break;
    bool rose = false;
    for (int k = 1; k <= kBoardColumns; ++k) {
      if (!marked(board, k, r))
        continue;
      Mark mark = classify(board, k, r - 1);
      if (mark == Mark::kSmiley) {
        result.outcome = FloodOutcome::kSmiley;
        return result;
      }
      if (mark == Mark::kMarked)
        rose = true;
    }
    if (!rose)
      break;
    --r;
  }
  result.outcome = FloodOutcome::kReached;
  result.topRow = r;
  return result;
}

GameFlow pumpOil(Door& door, Game& game) {
  GameState& state = game.state;
  Board& board = game.board;
  int pipeColumn = state.rigColumn;
  int end = state.pipeLength;
  state.moneyBeforePump = state.money;

  FloodResult flood = floodFrom(board, pipeColumn, end);
  if (flood.outcome == FloodOutcome::kNoCavern)
    return GameFlow::kPlaying;
  if (flood.outcome == FloodOutcome::kSmiley)
    return destroyRig(door, game);

  for (int row = flood.topRow; row <= end; ++row) {
    for (int column = 1; column <= kBoardColumns; ++column) {
      if (board.flow[column][row] != flowOil)
        continue;
      sendDrawing(door, pumpedCellText(state.rigColumn, column, row));
      board.cells[column][row] = cellEmpty;
      state.money += cellValue(row);
      if (column != pipeColumn && row >= 4 &&
          nextUniform(game.random) < kSmileyChance) {
        return uncoverSmiley(door, game, column, row);
      }
    }
  }
  ringBell(door);
  updateStatusLine(door, game);
  return GameFlow::kPlaying;
}
