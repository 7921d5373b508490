// Dealing a board and starting a game: what the board holds afterwards and
// the order in which the caller sees it build up.
#include "game/board.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "game/new_board.h"
#include "game/new_game.h"
#include "tests/game/engine_fixture.h"

namespace {

using Cell = std::pair<int, int>;  // column, row

// The board cell a write starting with "\e[row;colH" addresses, for the
// cell drawings of a new board (screen row = board row + 4, screen column
// = 3 x board column + 2). {0, 0} when the write starts otherwise.
Cell cellAddressed(const std::string& write) {
  // A write for the cell at column 1, row 3 starts with "\e[7;5H": (5 - 2) / 3 gives column 1 and
  // 7 - 4 gives row 3. The remainder test turns away positions that are not the left edge of a
  // cell, such as the "\e[5;3H" of kPark.
  int screenRow = 0;
  int screenColumn = 0;
  if (std::sscanf(write.c_str(), "\x1b[%d;%dH", &screenRow, &screenColumn) !=
          2 ||
      (screenColumn - 2) % 3 != 0) {
    return {0, 0};
  }
  return {(screenColumn - 2) / 3, screenRow - 4};
}

// A text shorter than the prefix compares unequal, since compare cuts its range at the end of the
// text and position 0 is valid even in an empty string.
bool startsWith(const std::string& text, std::string_view prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

// The tail shared by the cell drawings below. It must stay defined before them, because strings in
// one source file are initialized from top to bottom.
const std::string kPark = "\x1b[5;3H";
const std::string kCavernBody = "\x1b[40;33m   " + kPark;
const std::string kRockBody = "\x1b[35;45m\xD8\xD8\xD8" + kPark;

// Scripted draws that choose the cell (column, row) with a row from
// firstRow to lastRow.
void chooseScripted(RandomSource& random, Cell cell, int firstRow,
                    int lastRow) {
  // The column's draw comes before the row's. Adding 0.5 aims at the middle of each equal share of
  // 0 to 1, so rounding cannot tip a draw into the neighbouring cell. Column 1, row 10 within rows
  // 4 to 19 becomes 0.5 / 24 and then 6.5 / 16.
  random.scripted.push_back((cell.first - 1 + 0.5) / kBoardColumns);
  random.scripted.push_back((cell.second - firstRow + 0.5) /
                            (lastRow - firstRow + 1));
}

TEST(Board, HasOilLooksOnlyAtRowsThreeToNineteen) {
  struct Case {
    const char* name;
    int column;
    int row;
    CellCode code;
    bool hasOil;
  };
  const Case cases[] = {
      {"oil in row 3", 1, 3, cellOil, true},
      {"oil in row 19, column 24", 24, 19, cellOil, true},
      {"oil in row 2 is not counted", 5, 2, cellOil, false},
      {"oil in row 1 is not counted", 5, 1, cellOil, false},
      {"only an emptied cavern", 7, 10, cellEmpty, false},
      {"only a smiley", 7, 10, cellSmiley, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a fresh board, so the oil of an earlier row cannot make a later one
    // pass.
    Board board = boardFromPicture({});
    board.cells[c.column][c.row] = c.code;
    EXPECT_EQ(boardHasOil(board), c.hasOil);
  }
}

TEST(Board, ValidCellCodes) {
  for (int code = 0; code <= 9; ++code) {
    SCOPED_TRACE(code);
    // Codes 1 to 6 and 8 are valid. The cast lets the loop try numbers that are not cell codes at
    // all.
    bool valid = code != 0 && code != 7 && code != 9;
    EXPECT_EQ(isValidCell(static_cast<CellCode>(code)), valid);
  }
}

class NewBoardTest : public EngineTest {};

TEST_F(NewBoardTest, EveryLevelDealsItsOilAndRocksInTheirBands) {
  // No draws are scripted here, so the counts below must hold for whichever cells are chosen at
  // each clock value.
  const double seeds[] = {36000, 0.25, 51234.5, 86399.9};
  for (int level = 1; level <= kLevelCount; ++level) {
    for (double seed : seeds) {
      SCOPED_TRACE("level " + std::to_string(level) + ", clock " +
                   std::to_string(seed));
      LevelSettings settings = levelSettings(level);
      useLevel(level);
      // Oil in row 2, and two emptied caverns, a smiley and a rock in row 3. A deal that kept some
      // of them would fail the counts for dirt in row 2, emptied caverns or smileys.
      game.board = boardFromPicture({"~~~~", "oooo", "  S#"});  // leftovers
      platform.clock.now = seed;
      // The checks below index writes by position, so those of the previous round must go before
      // the deal.
      platform.writes.clear();
      newBoard(door, game);

      const Board& board = game.board;
      EXPECT_EQ(countCells(board, cellSea, 1, 1), kBoardColumns);
      EXPECT_EQ(countCells(board, cellDirt, 2, 2), kBoardColumns);
      EXPECT_EQ(countCells(board, cellOil, 3, 12), 90);
      EXPECT_EQ(countCells(board, cellOil, 13, 19), 90);
      // The total equals the sum of the two bands, which proves that no oil lies outside rows 3 to
      // 19. The rocks are counted twice for the same reason.
      EXPECT_EQ(countCells(board, cellOil), 180);
      CellCode rock = settings.hiddenRocks ? cellHiddenRock : cellRock;
      CellCode otherRock = settings.hiddenRocks ? cellRock : cellHiddenRock;
      EXPECT_EQ(countCells(board, rock, 4, 19), settings.rockCount);
      EXPECT_EQ(countCells(board, rock), settings.rockCount);
      EXPECT_EQ(countCells(board, otherRock), 0);
      EXPECT_EQ(countCells(board, cellEmpty), 0);
      EXPECT_EQ(countCells(board, cellSmiley), 0);
      EXPECT_EQ(countCells(board, cellSea), kBoardColumns);
      EXPECT_EQ(countCells(board, cellDirt),
                kBoardColumns * (kBoardRows - 1) - 180 - settings.rockCount);

      // The caller sees the ground, each cavern as it is placed (upper band
      // first), each visible rock, then the two bars.
      std::vector<std::string> writes = serialWrites();
      // Hidden rocks send no write of their own. With 20 visible rocks the deal makes 19 + 180 +
      // 20 + 2 = 221 writes, with hidden ones 201. The size is asserted because the indexes below
      // depend on it.
      int visibleRocks = settings.hiddenRocks ? 0 : settings.rockCount;
      ASSERT_EQ(writes.size(), 19u + 180u + visibleRocks + 2u);
      EXPECT_TRUE(startsWith(writes[0], "\x1b[5;1H"));
      for (int row = 6; row <= 23; ++row) {
        EXPECT_TRUE(
            startsWith(writes[row - 5], "\x1b[" + std::to_string(row) + ";1H"));
      }
      std::set<Cell> caverns;
      for (int i = 0; i < 180; ++i) {
        const std::string& write = writes[19 + i];
        Cell cell = cellAddressed(write);
        EXPECT_TRUE(write.ends_with(kCavernBody)) << i;
        EXPECT_EQ(board.cells[cell.first][cell.second], cellOil) << i;
        // An equality of two conditions: the first 90 caverns must lie in rows up to 12 and the
        // other 90 below row 12.
        EXPECT_EQ(cell.second <= 12, i < 90) << i;
        caverns.insert(cell);
      }
      // A set drops duplicates, so 180 entries mean that no cavern was drawn twice.
      EXPECT_EQ(caverns.size(), 180u);
      for (int i = 0; i < visibleRocks; ++i) {
        const std::string& write = writes[199 + i];
        Cell cell = cellAddressed(write);
        EXPECT_TRUE(write.ends_with(kRockBody)) << i;
        EXPECT_EQ(board.cells[cell.first][cell.second], cellRock) << i;
      }
      EXPECT_TRUE(startsWith(writes[199 + visibleRocks], "\x1b[24;3H"));
      EXPECT_TRUE(startsWith(writes[200 + visibleRocks], "\x1b[2;1H"));
    }
  }
}

TEST_F(NewBoardTest, TakenCellsAreChosenAgainColumnAndRow) {
  useLevel(1);
  std::vector<Cell> upper;
  std::vector<Cell> lower;
  for (int i = 0; i < 90; ++i) {
    // The upper band fills from its top left, ending at column 18, row 6. The lower fills from the
    // bottom right, ending at column 7, row 16.
    upper.push_back({i % 24 + 1, 3 + i / 24});
    lower.push_back({24 - i % 24, 19 - i / 24});
  }
  std::vector<Cell> rocks;
  for (int i = 0; i < 20; ++i)
    rocks.push_back({i + 1, 10});

  for (size_t i = 0; i < upper.size(); ++i) {
    chooseScripted(random, upper[i], 3, 12);
    // This pair comes straight after the one for upper[1] and names a cell that already holds oil.
    // The deal must use up both of its draws and take a full new pair; drawing only the row again
    // would put all later draws out of step.
    if (i == 1)
      chooseScripted(random, upper[0], 3, 12);  // already oil
  }
  for (size_t i = 0; i < lower.size(); ++i) {
    if (i == 5)
      chooseScripted(random, lower[2], 13, 19);  // already oil
    chooseScripted(random, lower[i], 13, 19);
  }
  for (size_t i = 0; i < rocks.size(); ++i) {
    // Row 4 is full of oil by now, so the first rock is refused once. The later repeat of rocks[1]
    // covers a cell taken by another rock.
    if (i == 0)
      chooseScripted(random, {1, 4}, 4, 19);  // oil
    if (i == 3)
      chooseScripted(random, rocks[1], 4, 19);  // rock already
    chooseScripted(random, rocks[i], 4, 19);
  }
  newBoard(door, game);
  EXPECT_TRUE(random.scripted.empty()) << "every scripted draw is taken";

  std::vector<Cell> drawn;
  for (const std::string& write : serialWrites()) {
    // Ground rows and bars end differently, so this keeps only caverns and visible rocks, in the
    // order they were drawn. Refused cells must leave no trace in it.
    if (write.ends_with(kCavernBody) || write.ends_with(kRockBody)) {
      drawn.push_back(cellAddressed(write));
    }
  }
  std::vector<Cell> expected = upper;
  expected.insert(expected.end(), lower.begin(), lower.end());
  expected.insert(expected.end(), rocks.begin(), rocks.end());
  EXPECT_EQ(drawn, expected);
  // The first cavern is at column 1, row 3, hence screen row 7, column 5. The first rock follows
  // 19 ground writes and 180 caverns, at index 199.
  EXPECT_EQ(serialWrites()[19], "\x1b[7;5H\x1b[40;33m   \x1b[5;3H");
  EXPECT_EQ(serialWrites()[199], "\x1b[14;5H\x1b[35;45m\xD8\xD8\xD8\x1b[5;3H");
  EXPECT_EQ(
      boardPicture(game.board),
      pictureOf({"~~~~~~~~~~~~~~~~~~~~~~~~", "........................",
                 "oooooooooooooooooooooooo", "oooooooooooooooooooooooo",
                 "oooooooooooooooooooooooo", "oooooooooooooooooo......", "", "",
                 "", "####################....", "", "", "", "", "",
                 "......oooooooooooooooooo", "oooooooooooooooooooooooo",
                 "oooooooooooooooooooooooo", "oooooooooooooooooooooooo"}));
}

TEST_F(NewBoardTest, GroundComesFirstAsSeaLineAndDirtRows) {
  newBoard(door, game);
  std::vector<std::string> writes = serialWrites();
  ASSERT_GE(writes.size(), 2u);
  // The 76 characters are 24 cells of 3 plus 2 more at each side: cells span screen columns 5 to
  // 76, the ground 3 to 78. Only the sea line resets the colours before parking the cursor.
  std::string sea = "\x1b[5;1H\x1b[40m  \x1b[43;34;1m";
  for (int i = 0; i < 76; ++i)
    sea += '\xDB';
  EXPECT_EQ(writes[0], sea + "\x1b[0m" + kPark);
  std::string dirt = "\x1b[6;1H\x1b[40m  \x1b[43;33;1m";
  for (int i = 0; i < 76; ++i)
    dirt += '\xB0';
  EXPECT_EQ(writes[1], dirt + kPark);
}

class NewGameTest : public EngineTest {};

TEST_F(NewGameTest, FirstRigStandsReadyWithLeftoversCleared) {
  // Every leftover differs from the value expected afterwards, so a field that is not reset shows
  // up.
  game.state.money = 5000;
  game.state.moneyBonuses = 3;
  game.state.spareRigs = 0;
  game.state.rigColumn = 3;
  game.state.pipeLength = 7;
  scores.bestScore = 99900;
  // Q changes nothing about the rig, so the state seen afterwards is the one play began with.
  typeKeys({"Q"});
  newGame(door, game, scores, 6);

  const GameState& state = game.state;
  EXPECT_EQ(state.level, 6);
  EXPECT_EQ(state.spareRigs, 4);
  EXPECT_EQ(state.pipePerRig, 23);
  EXPECT_EQ(state.dynamitePerRig, 4);
  EXPECT_EQ(state.pipeStock, 23);
  EXPECT_EQ(state.dynamite, 4);
  EXPECT_EQ(state.pipeLength, 0);
  EXPECT_EQ(state.rigColumn, 12);
  EXPECT_EQ(state.money, 0);
  EXPECT_EQ(state.moneyBonuses, 0);
  EXPECT_EQ(scores.bestScore, 0) << "a new caller has no best on the level";
  EXPECT_EQ(countCells(game.board, cellHiddenRock), 20);
  EXPECT_EQ(bells(), 1) << "the bell of the first rig";

  // Cleared screen, board, bars, then the rig: the old one erased at its
  // column, the new one drawn over column 12.
  std::vector<std::string> writes = serialWrites();
  ASSERT_FALSE(writes.empty());
  EXPECT_EQ(writes[0], "\x1b[0m\x1b[2J\r");
  // Each search stops at writes.size() when nothing matches. Asserting only the last index is
  // enough, because the strict order ground < erase < rig then proves that the other two were
  // found as well.
  size_t ground = 0;
  while (ground < writes.size() &&
         !startsWith(writes[ground], "\x1b[5;1H\x1b[40m  "))
    ++ground;
  // The erased rig stands at the leftover column 3, whose left edge is screen column 3 x 3 = 9.
  // The new one, over column 12, starts at 36.
  size_t erase = 0;
  while (erase < writes.size() &&
         !startsWith(writes[erase], "\x1b[4;9H\x1b[40;1m"))
    ++erase;
  size_t rig = 0;
  while (rig < writes.size() &&
         !startsWith(writes[rig], "\x1b[4;36H\x1b[37;40;1m \xD1"))
    ++rig;
  ASSERT_LT(rig, writes.size());
  EXPECT_LT(ground, erase);
  EXPECT_LT(erase, rig);
}

}  // namespace
