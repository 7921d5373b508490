// Pumping: the flood that finds the caverns joined to the pipe's end, and
// the draining and paying of their oil by depth.
#ifndef GAME_PUMPING_H_
#define GAME_PUMPING_H_

#include "door/door.h"
#include "game/board.h"
#include "game/game_state.h"

// How a flood from the pipe's end came out.
enum class FloodOutcome {
  kNoCavern,  // the pipe ends in dirt or the sea: nothing to pump
  kSmiley,    // the flood reached a smiley face: the rig blows up
  kReached,   // the caverns are marked in board.flow
};

struct FloodResult {
  FloodOutcome outcome = FloodOutcome::kNoCavern;
  int topRow = 0;  // with kReached, the marks lie in rows topRow..start row
};

// Marks in board.flow every cavern reached from (column, row) by steps
// right, left and up through caverns (never down, never diagonally): each
// row is swept rightward, then leftward, then the flow rises to the row
// above. Oil is marked flowOil, emptied caverns flowEmpty. Stops at the
// first smiley face it meets, before anything else is looked at. Changes no
// cell.
FloodResult floodFrom(Board& board, int column, int row);

// The pump command: drains and pays every oil cavern the flood reaches from
// the pipe's end, row by row from the top, 100 dollars per row below row 2.
// A smiley face met by the flood or showing up in a drained cell (chance
// 0.01 outside the pipe's column, rows 4-19) blows the rig up and takes the
// pump's pay back. Does nothing at all when the pipe ends in dirt or sea.
GameFlow pumpOil(Door& door, Game& game);

#endif  // GAME_PUMPING_H_
