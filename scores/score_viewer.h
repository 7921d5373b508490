// The per-level high-score viewer: every caller with a score on one level,
// best first, 15 to a page; then the caller may pick another level.
#ifndef SCORES_SCORE_VIEWER_H_
#define SCORES_SCORE_VIEWER_H_

#include "door/door.h"
#include "scores/score_file.h"

// Shows the table of level levelNumber, paged, then prompts for a level.
// A digit 1-8 sets levelNumber, clears the screen and shows that level,
// read from the file again, its ties in the order the levels shown before
// it left them; any other key returns. levelNumber keeps the last level viewed.
// The waits may end the visit (raise its ending). REQUIRES: a cleared
// screen.
void showHighScores(Door& door, ScoreState& scores);

#endif  // SCORES_SCORE_VIEWER_H_
