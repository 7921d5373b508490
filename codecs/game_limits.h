// The sizes every part of the door shares: the difficulty levels a game is
// played on and a score is kept for, and the board's cells. Written once
// here, below every folder that counts levels or cells.
#ifndef CODECS_GAME_LIMITS_H_
#define CODECS_GAME_LIMITS_H_

// The levels are numbered 1 to kLevelCount; the score file keeps a best
// score for each, the title menu and the viewer take its digit.
constexpr int kLevelCount = 8;

// True for a level number 1 to kLevelCount.
constexpr bool isLevel(int level) {
  return level >= 1 && level <= kLevelCount;
}

// The board: this many columns of cells, and rows from the sea (row 1)
// down; both counted from 1.
constexpr int kBoardColumns = 24;
constexpr int kBoardRows = 19;

#endif  // CODECS_GAME_LIMITS_H_
