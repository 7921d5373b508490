// Lowering and withdrawing pipe: what a section costs, where it may go, the
// gas that may explode in an emptied cavern, and the reward for pulling the
// pipe up from a board without oil.
#include "game/drilling.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/game/engine_fixture.h"

namespace {

class DrillingTest : public EngineTest {
 protected:
  // A rig over column 12 with the pipe down to `pipeLength`.
  void pipeDownTo(int pipeLength, int pipeStock = 10) {
    game.state.rigColumn = 12;
    game.state.pipeLength = pipeLength;
    game.state.pipeStock = pipeStock;
  }
};

TEST_F(DrillingTest, FirstSectionFromTheSurfaceLandsInTheSea) {
  useBoard({});
  pipeDownTo(0, 5);
  EXPECT_EQ(drillSection(door, game), GameFlow::kPlaying);
  EXPECT_EQ(game.state.pipeLength, 1);
  EXPECT_EQ(game.state.pipeStock, 4);
  EXPECT_EQ(bells(), 0);
  std::vector<std::string> writes = serialWrites();
  ASSERT_EQ(writes.size(), 4u);
  EXPECT_EQ(writes[0], "\x1b[4;39H\x1b[37;40;1m\xCE\x1b[5;3H");  // pipe head
  EXPECT_EQ(writes[1], "\x1b[1;34H\x1b[40;33m\xBA\xBA\xBA\xBA \x1b[5;3H");
  EXPECT_EQ(writes[2].rfind("\x1b[24;76H", 0), 0u);            // minutes left
  EXPECT_EQ(writes[3], "\x1b[5;39H\x1b[47;37m\xBA\x1b[5;3H");  // in the sea
}

TEST_F(DrillingTest, FurtherSectionsGoIntoDirtAndThroughOilLeavingIt) {
  useBoard({"", "", "...........o"});
  pipeDownTo(1);
  drillSection(door, game);
  drillSection(door, game);
  EXPECT_EQ(game.state.pipeLength, 3);
  EXPECT_EQ(game.state.pipeStock, 8);
  EXPECT_EQ(game.board.cells[12][3], cellOil) << "drilling does not pump";
  EXPECT_TRUE(sent("\x1b[6;39H\x1b[47;37m\xBA"));
  EXPECT_TRUE(sent("\x1b[7;39H\x1b[47;37m\xBA"));
  EXPECT_FALSE(sent("\x1b[4;39H"))
      << "the pipe head is drawn only from the surface";
}

TEST_F(DrillingTest, SectionIsGroundUpOnRockSmileyAndBelowTheBottom) {
  struct Case {
    const char* name;
    int pipeLength;
    int column12Row;  // the row that holds the obstacle, 0 for none
    CellCode obstacle;
  };
  const Case cases[] = {
      {"rock", 6, 7, cellRock},
      {"hidden rock", 4, 5, cellHiddenRock},
      {"smiley face", 18, 19, cellSmiley},
      {"the pipe already reaches row 19", 19, 0, cellDirt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform.line.out.clear();
    useBoard({});
    if (c.column12Row != 0)
      game.board.cells[12][c.column12Row] = c.obstacle;
    std::string board = boardPicture(game.board);
    pipeDownTo(c.pipeLength, 3);
    random.scripted = {0.0};  // a gas draw would be taken from here

    drillSection(door, game);
    drillSection(door, game);
    EXPECT_EQ(game.state.pipeLength, c.pipeLength);
    EXPECT_EQ(game.state.pipeStock, 1) << "each attempt costs a section";
    EXPECT_EQ(bells(), 2) << "one bell per attempt";
    EXPECT_EQ(boardPicture(game.board), board);
    EXPECT_EQ(random.scripted.size(), 1u) << "no chance is drawn";
    EXPECT_FALSE(sent("\x1b[47;37m\xBA")) << "no section is drawn";
  }
}

TEST_F(DrillingTest, GasExplodesOnlyInEmptiedCavernsBelowRowThree) {
  struct Case {
    const char* name;
    int pipeLength;  // the emptied cavern is the row below
    double draw;     // the scripted chance, or -1 when none may be drawn
    bool explodes;
  };
  const Case cases[] = {
      {"row 3 never, even with a draw of 0", 2, -1, false},
      {"row 4 with a draw just below 0.06", 3, 0.0599, true},
      {"row 4 with a draw of 0.06", 3, 0.06, false},
      {"row 12 with a draw of 0", 11, 0.0, true},
      {"row 19 with a draw of 0.05", 18, 0.05, true},
      {"row 19 with a draw of 0.9", 18, 0.9, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform.line.out.clear();
    useBoard({"", "", "o"});  // oil left elsewhere: no free rig
    int target = c.pipeLength + 1;
    game.board.cells[12][target] = cellEmpty;
    game.state.spareRigs = 2;
    game.state.dynamite = 1;
    pipeDownTo(c.pipeLength, 10);
    random.scripted.clear();
    if (c.draw >= 0)
      random.scripted.push_back(c.draw);
    random.scripted.push_back(0.25);  // a marker: must stay untaken

    EXPECT_EQ(drillSection(door, game), GameFlow::kPlaying);
    ASSERT_EQ(random.scripted.size(), 1u);
    EXPECT_EQ(random.scripted.front(), 0.25);
    if (c.explodes) {
      // Both the target and the pipe's end cell are blasted; the next rig
      // stands at the surface with a full stock.
      EXPECT_EQ(game.board.cells[12][target], cellEmpty);
      EXPECT_EQ(game.board.cells[12][target - 1], cellEmpty);
      EXPECT_EQ(game.state.spareRigs, 1);
      EXPECT_EQ(game.state.pipeLength, 0);
      EXPECT_EQ(game.state.pipeStock, 21);
      EXPECT_EQ(game.state.dynamite, 4);
      EXPECT_EQ(bells(), 1) << "the bell of the next rig";
      EXPECT_TRUE(sent("\x1b[41;31;1mXXX"));
    } else {
      EXPECT_EQ(game.state.pipeLength, target);
      EXPECT_EQ(game.state.pipeStock, 9);
      EXPECT_EQ(game.state.spareRigs, 2);
      EXPECT_EQ(bells(), 0);
      EXPECT_EQ(game.board.cells[12][target - 1], cellDirt);
    }
  }
}

TEST_F(DrillingTest, GasOnTheLastRigEndsTheGameAfterTheBlowOut) {
  useBoard({"", "", "o", ".........", "...........  "});  // (12,5) emptied
  game.state.spareRigs = 0;
  pipeDownTo(4);
  random.scripted = {0.01};
  EXPECT_EQ(drillSection(door, game), GameFlow::kGameOver);
  EXPECT_EQ(game.state.spareRigs, -1);
  EXPECT_TRUE(sent("\x1b[4;37H\x1b[31;40;1m\\\\*//")) << "the wrecked deck";
  EXPECT_EQ(bells(), 1) << "the bell before the game ends";
  EXPECT_FALSE(sent("\x1b[4;36H\x1b[37;40;1m \xD1")) << "no rig is drawn";
}

TEST_F(DrillingTest, WithdrawingRestoresTheCellCentreByItsCode) {
  useBoard({"", "", "...........o", "...........  "});
  pipeDownTo(4, 2);
  withdrawSection(door, game);  // row 4: emptied cavern
  withdrawSection(door, game);  // row 3: oil
  withdrawSection(door, game);  // row 2: dirt
  EXPECT_EQ(game.state.pipeLength, 1);
  EXPECT_EQ(game.state.pipeStock, 5);
  EXPECT_TRUE(sent("\x1b[8;39H\x1b[46;36m\xDB\x1b[5;3H"));
  EXPECT_TRUE(sent("\x1b[7;39H\x1b[40;33m \x1b[5;3H"));
  EXPECT_TRUE(sent("\x1b[6;39H\x1b[43;33;1m\xB0\x1b[5;3H"));
  EXPECT_FALSE(sent("\x1b[4;39H")) << "the hub stays a pipe head";
  EXPECT_EQ(bells(), 0);
}

TEST_F(DrillingTest, LastSectionUpOnABoardWithOilOnlyShowsTheHub) {
  useBoard({"", "", "o"});
  std::string board = boardPicture(game.board);
  game.state.spareRigs = 2;
  pipeDownTo(1, 0);
  withdrawSection(door, game);
  EXPECT_EQ(game.state.pipeLength, 0);
  EXPECT_EQ(game.state.pipeStock, 1);
  EXPECT_EQ(game.state.spareRigs, 2);
  EXPECT_EQ(bells(), 0);
  EXPECT_EQ(boardPicture(game.board), board);
  std::vector<std::string> writes = serialWrites();
  ASSERT_FALSE(writes.empty());
  EXPECT_EQ(writes.back(), "\x1b[4;39H\x1b[37;40;1m\xCA\x1b[5;3H");
}

TEST_F(DrillingTest, PipeUpFromABoardWithoutOilGivesARigAndANewBoardOnce) {
  useBoard({"", "", "  ", "...S", "", "", "", "", "", "", "", "", "####"});
  game.state.spareRigs = 2;
  game.state.rigColumn = 7;
  game.state.pipeLength = 2;
  game.state.pipeStock = 8;
  game.state.dynamite = 1;
  withdrawSection(door, game);
  EXPECT_EQ(bells(), 0) << "pipe is still down";
  withdrawSection(door, game);

  EXPECT_EQ(game.state.spareRigs, 3);
  EXPECT_EQ(bells(), 3);
  EXPECT_EQ(countCells(game.board, cellOil), 180) << "a new board is dealt";
  EXPECT_EQ(countCells(game.board, cellSmiley), 0);
  EXPECT_EQ(game.state.rigColumn, 7) << "the rig keeps its column";
  EXPECT_EQ(game.state.pipeStock, 10);
  EXPECT_EQ(game.state.dynamite, 1);
  EXPECT_EQ(game.state.pipeLength, 0);
  // The status line (money first) comes before the new ground.
  size_t money = platform.line.out.find("\x1b[1;66H");
  size_t ground = platform.line.out.find("\x1b[5;1H\x1b[40m  ");
  ASSERT_NE(money, std::string::npos);
  ASSERT_NE(ground, std::string::npos);
  EXPECT_LT(money, ground);
  EXPECT_LT(platform.line.out.find("\a"), money) << "bells first";

  // Down and up again at once: the fresh board has oil, so nothing more.
  platform.line.out.clear();
  drillSection(door, game);
  withdrawSection(door, game);
  EXPECT_EQ(game.state.spareRigs, 3);
  EXPECT_EQ(bells(), 0);
  EXPECT_FALSE(sent("\x1b[5;1H")) << "no second board";
}

}  // namespace
