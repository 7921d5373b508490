#include "game/game_state.h"

#include <cassert>

LevelSettings levelSettings(int level) {
  assert(isLevel(level));
  bool upper = level >= 5;  // levels 5-8: hidden rocks, more pipe and dynamite
  LevelSettings settings;
  settings.dynamitePerRig = (level % 2 == 1 ? 4 : 3) + (upper ? 1 : 0);
  settings.pipePerRig = upper ? 23 : 21;
  int withinHalf = (level - 1) % 4;  // 0..3: levels 3, 4, 7, 8 are rockier
  settings.rockCount = withinHalf >= 2 ? 30 : 20;
  settings.hiddenRocks = upper;
  return settings;
}
