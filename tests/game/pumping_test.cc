// Pumping: which caverns a pump reaches from the pipe's end, the order and
// value of their oil, smiley faces, and the free rigs that money earns.
#include "game/pumping.h"

#include <gtest/gtest.h>

#include <string>

#include "game/rigs.h"
#include "tests/game/engine_fixture.h"

namespace {

// Pumps small hand-made boards and checks what was drained, what was paid, which bells rang and
// how many random draws were used. A test places the pipe in column 12, queues its draws with the
// marker behind them, and calls pumpOil or updateStatusLine. The number of draws matters because
// it shows which cells were given a chance of a smiley face. Board cells are written as
// (column,row) in the notes here, but drainedCells gives them as "row,column".
constexpr double kMarker = 0.25;  // a scripted draw that must stay untaken

class PumpingTest : public EngineTest {
 protected:
  void pipeDownTo(int pipeLength) {
    game.state.rigColumn = 12;
    game.state.pipeLength = pipeLength;
    // Pipe in the ground and pipe in stock add up to 21, the full load of level 1.
    game.state.pipeStock = 21 - pipeLength;
  }

  // `count` harmless draws, then the marker.
  void scriptDraws(int count) {
    // Tests that loop over cases would otherwise start with the marker left by the case before.
    random.scripted.clear();
    calmDraws(count);
    random.scripted.push_back(kMarker);
  }

  void expectOnlyMarkerLeft() {
    // One draw too few leaves a 0.5 in front of the marker and a size of 2; one too many takes the
    // marker and leaves 0. ASSERT returns from this helper before front() is called on an empty
    // queue.
    ASSERT_EQ(random.scripted.size(), 1u) << "draws taken";
    EXPECT_EQ(random.scripted.front(), kMarker);
  }

  // The writes of drained cells, in order, as "row,column" of the board.
  std::vector<std::string> drainedCells() const {
    std::vector<std::string> cells;
    for (const std::string& write : serialWrites()) {
      int screenRow = 0;
      int screenColumn = 0;
      // A drained cell is painted without the bold attribute, which tells it apart from the
      // emptied caverns that a blow-out repaints with 46;36;1. The position is then turned back
      // into board numbers: 10;38 gives row 10 - 4 = 6 and column (38 - 2) / 3 = 12.
      if (write.find("\x1b[46;36m\xDB") == std::string::npos ||
          std::sscanf(write.c_str(), "\x1b[%d;%dH", &screenRow,
                      &screenColumn) != 2) {
        continue;
      }
      cells.push_back(std::to_string(screenRow - 4) + "," +
                      std::to_string((screenColumn - 2) / 3));
    }
    return cells;
  }
};

TEST_F(PumpingTest, PipeEndingInDirtOrSeaDoesNothingAtAll) {
  // Row 1 is sea and rows 2 and 3 are dirt. At length 3 there is oil in columns 11 and 13, right
  // beside the pipe's end, and it still must not be reached: the pump has to start in a cavern.
  for (int pipeLength : {1, 2, 3}) {
    SCOPED_TRACE(pipeLength);
    useBoard({"", "", "..........o.o"});  // oil on both sides of row 3's dirt
    std::string board = boardPicture(game.board);
    pipeDownTo(pipeLength);
    game.state.money = 700;
    scriptDraws(0);
    EXPECT_EQ(pumpOil(door, game), GameFlow::kPlaying);
    EXPECT_EQ(platform.line.out, "") << "no bell, no drawing";
    EXPECT_EQ(game.state.money, 700);
    EXPECT_EQ(boardPicture(game.board), board);
    expectOnlyMarkerLeft();
  }
}

TEST_F(PumpingTest, LShapedCavernIsDrainedWholeAndPaidFromTheTop) {
  useBoard({"", "", "", "..........o", "..........o", "..........oo"});
  pipeDownTo(6);
  game.state.money = 1000;
  scriptDraws(3);  // the three cells off the pipe's column, rows 4-6
  EXPECT_EQ(pumpOil(door, game), GameFlow::kPlaying);
  // A cell pays 100 times its row less 2. Rows 4 and 5 give 200 and 300, and the two cells of row
  // 6 give 400 each.
  EXPECT_EQ(game.state.money, 1000 + 200 + 300 + 400 + 400);
  EXPECT_EQ(game.state.moneyBeforePump, 1000);
  EXPECT_EQ(
      boardPicture(game.board),
      pictureOf({"", "", "", ".......... ", ".......... ", "..........  "}))
      << "the pipe's own column 12 was dirt in rows 4 and 5";
  // Oil is found from the pipe's end upwards but drained from the top row down, and from left to
  // right within a row.
  EXPECT_EQ(drainedCells(),
            (std::vector<std::string>{"4,11", "5,11", "6,11", "6,12"}));
  EXPECT_TRUE(sent("\x1b[10;38H\x1b[46;36m\xDB\x1b[1C\x1b[46;36m\xDB\x1b[5;3H"))
      << "the pipe's centre stays";
  EXPECT_TRUE(sent("\x1b[8;35H\x1b[46;36m\xDB\xDB\xDB\x1b[5;3H"));
  EXPECT_EQ(bells(), 1);
  EXPECT_TRUE(sent("\x1b[1;66H\x1b[40;32;1m$ 2300\x1b[5;3H"));
  EXPECT_LT(platform.line.out.find("\a"), platform.line.out.find("$ 2300"));
  expectOnlyMarkerLeft();
}

TEST_F(PumpingTest, DiagonalLowerAndBelowThePipeConnectionsKeepTheirOil) {
  useBoard({"", "", "", "",
            "............o..",     // (13,5): only diagonal to (12,6)
            "..........oo.o",      // (14,6): joined only through row 7
            "...........ooooo"});  // row 7 is below the pipe's end
  pipeDownTo(6);
  scriptDraws(1);  // (11,6)
  pumpOil(door, game);
  // Only (11,6) and (12,6) are drained, at 400 each. The search goes left, right and up from a
  // reached cell, not down or diagonally.
  EXPECT_EQ(game.state.money, 800);
  EXPECT_EQ(boardPicture(game.board),
            pictureOf({"", "", "", "", "............o..", "..........  .o",
                       "...........ooooo"}));
  expectOnlyMarkerLeft();
}

TEST_F(PumpingTest, OilIsReachedThroughEmptiedCaverns) {
  useBoard({"", "", "", "", "", ".............o", "............oo",
            "............ ", "............ ", "...........  "});
  pipeDownTo(10);
  // The way leads from (12,10) to (13,10), up through the emptied cells to (13,7), then to (14,7)
  // and (14,6). Only the three oil cells draw a chance; the emptied ones on the way take none.
  scriptDraws(3);
  pumpOil(door, game);
  EXPECT_EQ(game.state.money, 400 + 500 + 500);
  EXPECT_EQ(boardPicture(game.board),
            pictureOf({"", "", "", "", "", "............. ", "............  ",
                       "............ ", "............ ", "...........  "}));
  EXPECT_EQ(drainedCells(), (std::vector<std::string>{"6,14", "7,13", "7,14"}));
  EXPECT_EQ(bells(), 1);
  expectOnlyMarkerLeft();
}

TEST_F(PumpingTest, OnlyEmptiedCavernsRingOnceAndPayNothing) {
  useBoard({"", "", "", "..........   ", "...........o "});
  game.board.cells[12][5] = cellEmpty;  // the pipe ends in an emptied cavern
  std::string board = boardPicture(game.board);
  pipeDownTo(5);
  game.state.money = 300;
  // No oil means no draws, yet the pump still rings and rewrites the money, unlike a pipe that
  // ends in dirt.
  scriptDraws(0);
  pumpOil(door, game);
  EXPECT_EQ(game.state.money, 300);
  EXPECT_EQ(boardPicture(game.board), board);
  EXPECT_TRUE(drainedCells().empty());
  EXPECT_EQ(bells(), 1);
  EXPECT_TRUE(sent("$ 300"));
  expectOnlyMarkerLeft();
}

TEST_F(PumpingTest, CellValueGrowsWithDepthAndThePipeColumnDrawsNoChance) {
  struct Case {
    int row;
    long long pay;
  };
  for (Case c : {Case{3, 100}, Case{4, 200}, Case{12, 1000}, Case{19, 1700}}) {
    SCOPED_TRACE(c.row);
    platform.line.out.clear();
    useBoard({});
    game.board.cells[12][c.row] = cellOil;
    pipeDownTo(c.row);
    game.state.money = 0;
    // The cell is in the pipe's own column, so its oil is paid without a draw at any depth.
    scriptDraws(0);
    pumpOil(door, game);
    EXPECT_EQ(game.state.money, c.pay);
    EXPECT_EQ(game.board.cells[12][c.row], cellEmpty);
    expectOnlyMarkerLeft();
  }
}

TEST_F(PumpingTest, SmileyBesideOrAboveAReachedCellBlowsTheRigUpFirst) {
  struct Case {
    const char* name;
    int column;
    int row;
    bool blowsUp;
  };
  // The cavern: (12,6) under the pipe, (13,6) beside it, (13,5) above that.
  const Case cases[] = {
      {"right of a reached cell", 14, 6, true},
      {"left of the pipe's end", 11, 6, true},
      {"above a reached cell", 13, 4, true},
      {"right of a reached upper cell", 14, 5, true},
      {"below a reached cell", 13, 7, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform.line.out.clear();
    useBoard({"", "", "o", "", "............o", "...........oo"});
    game.board.cells[c.column][c.row] = cellSmiley;
    std::string board = boardPicture(game.board);
    pipeDownTo(6);
    game.state.spareRigs = 3;
    game.state.money = 5000;
    // A smiley already on the board is found before anything is drained, so no draw is taken.
    // Otherwise (13,5) and (13,6) draw one each and (12,6), in the pipe's column, draws none.
    scriptDraws(c.blowsUp ? 0 : 2);

    EXPECT_EQ(pumpOil(door, game), GameFlow::kPlaying);
    if (c.blowsUp) {
      EXPECT_EQ(game.state.money, 5000);
      EXPECT_EQ(boardPicture(game.board), board) << "nothing drained";
      EXPECT_TRUE(drainedCells().empty());
      EXPECT_EQ(game.state.spareRigs, 2) << "the next rig is in play";
      EXPECT_EQ(game.state.pipeLength, 0);
      EXPECT_TRUE(sent("\x1b[4;37H\x1b[31;40;1m\\\\*//"));
      EXPECT_TRUE(sent("$ 5000"));
    } else {
      EXPECT_EQ(game.state.money, 5000 + 300 + 400 + 400);
      EXPECT_EQ(game.state.spareRigs, 3);
      EXPECT_EQ(game.board.cells[c.column][c.row], cellSmiley);
    }
    expectOnlyMarkerLeft();
  }
}

TEST_F(PumpingTest, SmileyShowingUpEndsThePumpAndTakesItsPayBack) {
  useBoard({"", "", "..........oo", "..........o", "..........o",
            "..........oo", "", "", "o"});
  pipeDownTo(6);
  game.board.cells[12][4] = cellOil;  // in the pipe's column: never a smiley
  game.state.money = 1000;
  game.state.spareRigs = 3;
  // Rows 3 and 4 of column 12 and row 3 of column 11 draw no chance; (11,4)
  // draws 0.5, then (11,5) finds a smiley.
  random.scripted = {0.5, 0.0099, kMarker};
  EXPECT_EQ(pumpOil(door, game), GameFlow::kPlaying);
  expectOnlyMarkerLeft();
  // The four cells drained before the smiley are worth 100 + 100 + 200 + 200 = 600. That money is
  // taken back, but the cells stay empty, and the oil in row 6 is still there.
  EXPECT_EQ(game.state.money, 1000);
  EXPECT_EQ(boardPicture(game.board),
            pictureOf({"", "", "..........  ", "..........  ", "..........S",
                       "..........oo", "", "", "o"}));
  EXPECT_TRUE(sent("\x1b[9;36H\x1b[47;31;5m\x02\x1b[33;1;0m\x1b[5;3H"));
  EXPECT_EQ(game.state.spareRigs, 2);
  EXPECT_EQ(bells(), 1) << "no pump bell, only the next rig's";
  EXPECT_TRUE(sent("$ 1000"));
  // The smiley is drawn before the blow-out climbs the pipe.
  EXPECT_LT(platform.line.out.find("\x02"),
            platform.line.out.find("\x1b[47;31m\xF0\xBA\xF0"));
}

TEST_F(PumpingTest, ADrawOfExactlyTheChanceFindsNoSmiley) {
  // The pipe ends in oil at (12,5); (11,5) beside it draws once, and a draw
  // of 0.01 is not below the one-in-a-hundred chance.
  useBoard({"", "", "", "", "..........oo"});
  pipeDownTo(5);
  game.state.money = 1000;
  game.state.spareRigs = 3;
  random.scripted = {0.01, kMarker};
  EXPECT_EQ(pumpOil(door, game), GameFlow::kPlaying);
  expectOnlyMarkerLeft();
  EXPECT_EQ(game.state.money, 1000 + 300 + 300);
  EXPECT_EQ(game.state.spareRigs, 3);
  EXPECT_EQ(boardPicture(game.board),
            pictureOf({"", "", "", "", "..........  "}));
  EXPECT_FALSE(sent("\x02"));
  EXPECT_EQ(bells(), 1) << "the pump's bell";
}

TEST_F(PumpingTest, EveryTwoHundredThousandDollarsEarnOneFreeRig) {
  useBoard({"", "", "", "", "...........o"});
  pipeDownTo(5);
  // Row 5 pays 300, which takes the money from 199,900 across the 200,000 mark.
  game.state.money = 199900;
  game.state.spareRigs = 1;
  scriptDraws(0);
  pumpOil(door, game);
  EXPECT_EQ(game.state.money, 200200);
  EXPECT_EQ(game.state.moneyBonuses, 1);
  EXPECT_EQ(game.state.spareRigs, 2);
  EXPECT_EQ(bells(), 4) << "the pump's bell and three for the rig";
  // Money, the three bells, then the rigs field with the new rig.
  size_t money = platform.line.out.find("\x1b[1;66H\x1b[40;32;1m$ 200200");
  size_t rigs =
      platform.line.out.find("\x1b[1;3H\x1b[40;37;1m\xE3\xE3 \x1b[5;3H");
  ASSERT_NE(money, std::string::npos);
  ASSERT_NE(rigs, std::string::npos);
  // Equal positions mean that the first bell after the money text starts the unbroken run of
  // three. The pump's own bell has to come before the money.
  EXPECT_EQ(platform.line.out.substr(money, rigs - money).find("\a\r\a\r\a\r"),
            platform.line.out.substr(money, rigs - money).find('\a'));

  platform.line.out.clear();
  // moneyBonuses remembers how many bonuses were already given, so a status update at 399,900 must
  // not pay the first one again. The second is due at 400,000.
  game.state.money = 399900;  // short of the next bonus
  updateStatusLine(door, game);
  EXPECT_EQ(game.state.moneyBonuses, 1);
  EXPECT_EQ(game.state.spareRigs, 2);
  EXPECT_EQ(bells(), 0);
}

TEST_F(PumpingTest, OneBigJumpEarnsEveryBonusItPasses) {
  game.state.money = 420000;  // after a pump from 150,000
  game.state.moneyBonuses = 0;
  game.state.spareRigs = 0;
  updateStatusLine(door, game);
  // 420,000 holds two full steps of 200,000. Each gives a rig and three bells, and no pump bell is
  // added because updateStatusLine is called directly.
  EXPECT_EQ(game.state.moneyBonuses, 2);
  EXPECT_EQ(game.state.spareRigs, 2);
  EXPECT_EQ(bells(), 6);
  EXPECT_TRUE(sent("\x1b[1;3H\x1b[40;37;1m\xE3\xE3 \x1b[5;3H"));
}

}  // namespace
