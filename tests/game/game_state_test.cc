// The table of the eight difficulty levels.
#include "game/game_state.h"

#include <gtest/gtest.h>

namespace {

// Holds levelSettings to one fixed row for each level. The size check uses ASSERT and comes first,
// so changing kLevelCount without changing the rows stops the test before the loop. SCOPED_TRACE
// names the level in a failure message.
TEST(LevelTable, EachLevelsDynamitePipeAndRocks) {
  struct Row {
    int level;
    int dynamite;
    int pipe;
    int rocks;
    bool hidden;
  } rows[] = {
      {1, 4, 21, 20, false}, {2, 3, 21, 20, false}, {3, 4, 21, 30, false},
      {4, 3, 21, 30, false}, {5, 5, 23, 20, true},  {6, 4, 23, 20, true},
      {7, 5, 23, 30, true},  {8, 4, 23, 30, true},
  };
  ASSERT_EQ(std::size(rows), static_cast<size_t>(kLevelCount));
  for (const Row& row : rows) {
    SCOPED_TRACE(row.level);
    LevelSettings settings = levelSettings(row.level);
    EXPECT_EQ(settings.dynamitePerRig, row.dynamite);
    EXPECT_EQ(settings.pipePerRig, row.pipe);
    EXPECT_EQ(settings.rockCount, row.rocks);
    EXPECT_EQ(settings.hiddenRocks, row.hidden);
  }
}

}  // namespace
