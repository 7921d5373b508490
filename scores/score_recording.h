// Recording a better result: the caller's best money per level.
#ifndef SCORES_SCORE_RECORDING_H_
#define SCORES_SCORE_RECORDING_H_

#include "door/door.h"
#include "scores/score_file.h"

// When the money of the game in play, or last played, on `level` beats
// bestScore, raises bestScore and saves it in the caller's record. Equal
// money records nothing.
void recordScore(Door& door, ScoreState& scores, int level, long long money);

#endif  // SCORES_SCORE_RECORDING_H_
