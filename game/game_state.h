// The state of one game, the table of the eight difficulty levels, and the
// game's whole record: the board, the state and the random source.
#ifndef GAME_GAME_STATE_H_
#define GAME_GAME_STATE_H_

#include "codecs/game_limits.h"
#include "game/board.h"
#include "game/random_source.h"

// Every whole multiple of this much money earns one free rig.
constexpr long long kMoneyPerFreeRig = 200000;  // dollars

struct GameState {
  int level = 1;                  // 1-8
  long long money = 0;            // dollars, a multiple of 100
  int spareRigs = 0;              // rigs in reserve besides the one in play
  int moneyBonuses = 0;           // free rigs already given for money
  int dynamitePerRig = 0;         // sticks a new rig brings
  int pipePerRig = 0;             // sections a new rig brings
  int rigColumn = 12;             // board column 1-24 under the rig
  int pipeStock = 0;              // sections still on the rig
  int pipeLength = 0;             // sections in the ground, rows 1..pipeLength
  int dynamite = 0;               // sticks on the rig
  long long moneyBeforePump = 0;  // dollars when the current pump began
};

struct LevelSettings {
  int dynamitePerRig = 0;
  int pipePerRig = 0;
  int rockCount = 0;
  bool hiddenRocks = false;
};

// The row of the level table for level 1-8.
LevelSettings levelSettings(int level);

// What the command loop does after a command: wait for the next key, or
// return to the title menu because the game is over.
enum class GameFlow {
  kPlaying,
  kGameOver,
};

// Everything of the game in play: the board, its state, and the one source
// of chance.
struct Game {
  explicit Game(RandomSource& r) : random(r) {}

  Board board;
  GameState state;
  RandomSource& random;
};

#endif  // GAME_GAME_STATE_H_
