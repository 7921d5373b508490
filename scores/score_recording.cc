// Recording a better result: only money strictly above the stored best on
// the level in play is written.
#include "scores/score_recording.h"

#include "scores/score_file.h"

void recordScore(Door& door) {
  double money = static_cast<double>(door.game.money);
  if (money > door.game.bestScore) {
    door.game.bestScore = money;
    saveBestScore(door);
  }
}
