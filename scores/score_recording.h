// Recording a better result: the caller's best money per level.
#ifndef SCORES_SCORE_RECORDING_H_
#define SCORES_SCORE_RECORDING_H_

#include "door/door.h"

// When money beats bestScore, raises bestScore and saves it in the caller's
// record. Equal money records nothing.
void recordScore(Door& door);

#endif  // SCORES_SCORE_RECORDING_H_
