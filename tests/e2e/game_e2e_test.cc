// End-to-end tests of a game as the caller plays it: the title menu, the
// game screen of a level, the rig moving, the pipe going down and coming up,
// and a pump that pays for the oil it drains.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/e2e/e2e_support.h"

namespace {

constexpr char32_t kFullBlock = U'\u2588';  // █
constexpr char32_t kDeckLeg = U'\u2564';    // ╤
constexpr char32_t kDeckPlank = U'\u2550';  // ═
constexpr char32_t kDeckHub = U'\u2569';    // ╩
constexpr char32_t kPipeHead = U'\u256C';   // ╬
constexpr char32_t kPipe = U'\u2551';       // ║
constexpr char32_t kMast = U'\u2502';       // │

// The rig at rest over board column x: row 4 from screen column 3x holds a
// blank, ╤ ═ ╩ ╩ ╤ and a blank; row 3 a blank, the mast and a blank from
// column 3x + 2.
void expectRigAt(const EmulatedScreen& screen, int boardColumn) {
  SCOPED_TRACE("rig over board column " + std::to_string(boardColumn));
  int c = 3 * boardColumn;
  const char32_t deck[] = {U' ',     kDeckLeg, kDeckPlank, kDeckHub,
                           kDeckHub, kDeckLeg, U' '};
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(screen.cell(4, c + i), deck[i])
        << "row 4, column " << c + i << "\n"
        << screen.dump();
  }
  EXPECT_EQ(screen.cell(3, c + 2), U' ');
  EXPECT_EQ(screen.cell(3, c + 3), kMast) << screen.dump();
  EXPECT_EQ(screen.cell(3, c + 4), U' ');
}

TEST(GameE2e, LevelThreeShowsTheLevelBarTheSeaAndTheRig) {
  DoorRun run;
  ASSERT_TRUE(run.started());
  ASSERT_TRUE(waitForTitleMenu(run)) << run.caller.dump();
  EXPECT_EQ(run.caller.text(8, 28, 23), "Select Difficulty Level")
      << run.caller.dump();
  EXPECT_EQ(run.caller.text(12, 30, 20), "[3]  -  Intermediate");

  ASSERT_EQ(pressKey(run, "3"), Answer::kDrawn) << run.caller.dump();
  // The level bar: "╡ LEVEL 3 ╞" in columns 34 to 44 between rules of ═.
  EXPECT_EQ(run.caller.text(2, 34, 11), "\u2561 LEVEL 3 \u255E")
      << run.caller.dump();
  EXPECT_EQ(run.caller.cell(2, 3), kDeckPlank);
  EXPECT_EQ(run.caller.cell(2, 78), kDeckPlank);
  EXPECT_EQ(levelShown(run.caller), 3);
  // The sea line: black in columns 1-2, full blocks from 3 to 78.
  EXPECT_EQ(run.caller.text(5, 1, 2), "  ");
  for (int column = 3; column <= 78; ++column) {
    ASSERT_EQ(run.caller.cell(5, column), kFullBlock)
        << "row 5, column " << column << "\n"
        << run.caller.dump();
  }
  // The first rig over board column 12: its deck in columns 36 to 42.
  expectRigAt(run.caller, 12);
  EXPECT_EQ(rigColumnShown(run.caller), 12);
  // Status: 4 spare rigs, 4 sticks, 21 sections, no money yet.
  EXPECT_EQ(run.caller.text(1, 3, 5), "\u03C0\u03C0\u03C0\u03C0 ");
  EXPECT_EQ(run.caller.text(1, 19, 5), "\u258C\u258C\u258C\u258C ");
  EXPECT_EQ(pipeStockShown(run.caller), 21);
  EXPECT_EQ(run.caller.text(1, 66, 3), "$ 0");
  EXPECT_EQ(moneyShown(run.caller), 0);
  EXPECT_EQ(run.caller.text(24, 3, 8), " [Q]uit ");
  // Every underground cell is drawn as something the game deals.
  int oil = 0;
  for (int row = 2; row <= 19; ++row) {
    for (int column = 1; column <= 24; ++column) {
      SeenCell cell = seenCell(run.caller, column, row);
      ASSERT_TRUE(cell == SeenCell::kDirt || cell == SeenCell::kOil ||
                  cell == SeenCell::kRock)
          << "board column " << column << ", row " << row << "\n"
          << run.caller.dump();
      if (cell == SeenCell::kOil)
        ++oil;
      if (row == 2) {
        EXPECT_EQ(cell, SeenCell::kDirt);
      }
    }
  }
  EXPECT_EQ(oil, 180);  // every board holds 180 oil cells
  // The sysop sees the same game on the console.
  for (int row = 1; row <= 24; ++row) {
    EXPECT_EQ(run.console.row(row), run.caller.row(row)) << "row " << row;
  }

  // "6" moves the rig one board column, three screen columns, right.
  ASSERT_EQ(pressKey(run, "6"), Answer::kDrawn);
  expectRigAt(run.caller, 13);
  EXPECT_EQ(run.caller.text(4, 36, 3), "   ") << run.caller.dump();
  EXPECT_EQ(run.caller.text(3, 36, 4), "    ");
  // "4" takes it back.
  ASSERT_EQ(pressKey(run, "4"), Answer::kDrawn);
  expectRigAt(run.caller, 12);
  EXPECT_EQ(run.caller.text(4, 43, 3), "   ") << run.caller.dump();
  EXPECT_EQ(run.caller.text(3, 41, 3), "   ");
}

TEST(GameE2e, RigStopsAtTheLeftEdge) {
  DoorRun run;
  ASSERT_TRUE(run.started());
  ASSERT_TRUE(waitForTitleMenu(run)) << run.caller.dump();
  ASSERT_EQ(pressKey(run, "1"), Answer::kDrawn);
  EXPECT_EQ(levelShown(run.caller), 1);
  for (int column = 11; column >= 1; --column) {
    ASSERT_EQ(pressKey(run, "4"), Answer::kDrawn) << column;
    ASSERT_EQ(rigColumnShown(run.caller), column) << run.caller.dump();
  }
  // Over column 1 a further "4" is ignored: nothing is drawn.
  EXPECT_EQ(pressKey(run, "4"), Answer::kNothing);
  expectRigAt(run.caller, 1);
}

TEST(GameE2e, DrillingDownToOilAndPumpingPaysForTheCavern) {
  DoorRun run;
  ASSERT_TRUE(run.started());
  ASSERT_TRUE(waitForTitleMenu(run)) << run.caller.dump();
  ASSERT_EQ(pressKey(run, "3"), Answer::kDrawn);
  // The shallowest oil: in row 3 a pump meets no smiley face, so the pay
  // is exactly what the screen shows.
  std::optional<OilTarget> target = shallowestOil(run.caller, 12);
  ASSERT_TRUE(target) << run.caller.dump();
  ASSERT_EQ(target->row, 3) << run.caller.dump();
  ASSERT_GT(target->pay, 0);

  // Take the rig there and drill one section at a time.
  while (rigColumnShown(run.caller) != target->column) {
    bool right = rigColumnShown(run.caller) < target->column;
    ASSERT_EQ(pressKey(run, right ? "6" : "4"), Answer::kDrawn);
  }
  int pipeColumn = 3 * target->column + 3;
  for (int section = 1; section <= target->row; ++section) {
    ASSERT_EQ(pressKey(run, "2"), Answer::kDrawn) << section;
    EXPECT_EQ(pipeStockShown(run.caller), 21 - section);
    // The pipe head on the deck and the new section in its row.
    EXPECT_EQ(run.caller.cell(4, pipeColumn), kPipeHead) << run.caller.dump();
    EXPECT_EQ(run.caller.cell(section + 4, pipeColumn), kPipe)
        << run.caller.dump();
  }
  EXPECT_EQ(moneyShown(run.caller), 0);

  ASSERT_EQ(pressKey(run, "P"), Answer::kDrawn);
  std::optional<long long> money = moneyShown(run.caller);
  ASSERT_TRUE(money) << run.caller.dump();
  EXPECT_EQ(*money, target->pay) << run.caller.dump();
  EXPECT_GT(*money, 0);
  EXPECT_EQ(*money % 100, 0);
  // The drained cells are emptied caverns now; the pipe still stands in
  // its cell, whose sides are cyan.
  EXPECT_EQ(seenCell(run.caller, target->column, target->row),
            SeenCell::kEmptied);
  EXPECT_EQ(run.caller.cell(target->row + 4, pipeColumn), kPipe);
  EXPECT_EQ(payShown(run.caller, target->column, target->row), 0)
      << run.caller.dump();
  // A second pump finds only emptied caverns: it pays nothing.
  ASSERT_EQ(pressKey(run, "P"), Answer::kDrawn);
  EXPECT_EQ(moneyShown(run.caller), money);

  // "8" pulls the pipe up again, a section at a time.
  for (int section = target->row; section >= 1; --section) {
    ASSERT_EQ(pressKey(run, "8"), Answer::kDrawn) << section;
    EXPECT_NE(run.caller.cell(section + 4, pipeColumn), kPipe)
        << run.caller.dump();
  }
  EXPECT_EQ(pipeStockShown(run.caller), 21);
  expectRigAt(run.caller, target->column);
  // With the pipe up the rig can move again.
  int next = target->column == 24 ? 23 : target->column + 1;
  ASSERT_EQ(pressKey(run, next > target->column ? "6" : "4"), Answer::kDrawn);
  EXPECT_EQ(rigColumnShown(run.caller), next);
}

TEST(GameE2e, ArrowKeysAsTerminalsSendThemWorkTheRig) {
  DoorRun run;
  ASSERT_TRUE(run.started());
  ASSERT_TRUE(waitForTitleMenu(run)) << run.caller.dump();
  ASSERT_EQ(pressKey(run, "3"), Answer::kDrawn);
  std::optional<OilTarget> target = shallowestOil(run.caller, 12);
  ASSERT_TRUE(target) << run.caller.dump();
  ASSERT_EQ(target->row, 3) << run.caller.dump();

  // At the surface the right arrow moves the rig one column.
  int column = target->column;
  ASSERT_EQ(pressKey(run, "\x1b[C"), Answer::kDrawn) << run.caller.dump();
  EXPECT_EQ(rigColumnShown(run.caller), 13);
  // A lone ESC does nothing, and the next key works.
  EXPECT_EQ(pressKey(run, "\x1b"), Answer::kNothing) << run.caller.dump();
  ASSERT_EQ(pressKey(run, "\x1bOD"), Answer::kDrawn) << run.caller.dump();
  EXPECT_EQ(rigColumnShown(run.caller), 12);
  while (rigColumnShown(run.caller) != column) {
    bool right = rigColumnShown(run.caller) < column;
    ASSERT_EQ(pressKey(run, right ? "\x1b[C" : "\x1b[D"), Answer::kDrawn)
        << run.caller.dump();
  }

  // The down arrow drills to the oil in row 3, deep enough for dynamite.
  for (int section = 1; section <= 3; ++section) {
    ASSERT_EQ(pressKey(run, "\x1b[B"), Answer::kDrawn) << section;
    EXPECT_EQ(pipeStockShown(run.caller), 21 - section);
  }
  // The left arrow ends in "D", but drops no stick: nothing happens.
  std::string sticks = run.caller.text(1, 19, 5);
  EXPECT_EQ(sticks, "\u258C\u258C\u258C\u258C ");
  std::string screenBefore = run.caller.dump();
  EXPECT_EQ(pressKey(run, "\x1b[D"), Answer::kNothing) << run.caller.dump();
  EXPECT_EQ(run.caller.dump(), screenBefore);

  // The up arrow withdraws one section.
  ASSERT_EQ(pressKey(run, "\x1b[A"), Answer::kDrawn) << run.caller.dump();
  EXPECT_EQ(pipeStockShown(run.caller), 19);
  // An arrow whose bytes come in two reads is still one key.
  OutputMark mark = markOutput(run);
  run.sendCaller("\x1b[");
  run.pump(5);
  run.sendCaller("A");
  ASSERT_EQ(waitForAnswer(run, mark), Answer::kDrawn) << run.caller.dump();
  EXPECT_EQ(pipeStockShown(run.caller), 20);
  EXPECT_EQ(run.caller.text(1, 19, 5), sticks);
  // And nothing of it was taken for a key of its own: the next up arrow
  // brings the last section up.
  ASSERT_EQ(pressKey(run, "\x1b[A"), Answer::kDrawn) << run.caller.dump();
  EXPECT_EQ(pipeStockShown(run.caller), 21);
  expectRigAt(run.caller, column);
}

TEST(GameE2e, DeepOilPaysByItsDepth) {
  DoorRun run;
  ASSERT_TRUE(run.started());
  ASSERT_TRUE(waitForTitleMenu(run)) << run.caller.dump();
  // A pump below row 3 may meet a smiley face (one chance in a hundred per
  // cell): the money then stays as it was and the rig is lost. Such a game
  // is given up and another one dealt.
  bool paid = false;
  for (int attempt = 1; attempt <= 4 && !paid; ++attempt) {
    SCOPED_TRACE("game " + std::to_string(attempt));
    ASSERT_EQ(pressKey(run, "1"), Answer::kDrawn) << run.caller.dump();
    std::optional<OilTarget> target = richestOil(run.caller, 13);
    ASSERT_TRUE(target) << run.caller.dump();
    std::string why;
    ASSERT_TRUE(drillAndPump(run, *target, &why)) << why;
    std::optional<long long> money = moneyShown(run.caller);
    ASSERT_TRUE(money) << run.caller.dump();
    if (*money == target->pay) {
      paid = true;
      // At row 13 or deeper one cell alone is worth 1,100 or more.
      EXPECT_GE(*money, 100LL * (target->row - 2));
      EXPECT_EQ(*money % 100, 0);
      break;
    }
    // Only a smiley face may take the pay away, and it takes all of it.
    EXPECT_EQ(*money, 0) << run.caller.dump();
    ASSERT_EQ(pressKey(run, "Q"), Answer::kDrawn);
    ASSERT_TRUE(run.caller.contains("Select Difficulty Level"));
  }
  EXPECT_TRUE(paid);
}

}  // namespace
