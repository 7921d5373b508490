// Recording a better result: only money strictly above the stored best on
// the level in play is written.
#include "scores/score_recording.h"

void recordScore(Door& door, ScoreState& scores, int level, long long money) {
  auto dollars = static_cast<double>(money);
  if (dollars > scores.bestScore) {
    scores.bestScore = dollars;
    saveBestScore(door, scores, level);
  }
}
