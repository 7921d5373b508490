// Dynamite, the loss of a rig, the next rig and the end of a game.
#include "game/hazards.h"

#include <gtest/gtest.h>

#include <string>

#include "game/command_loop.h"
#include "game/rigs.h"
#include "tests/game/engine_fixture.h"

namespace {

// Drives dynamite, blow-outs and the change of rigs, either by calling the game functions directly
// or by typing keys for commandLoop, and then checks the board, the game state and the exact bytes
// sent. A board picture sets the starting cells and has to come before setColumn12, which
// overwrites part of them. The rig stands over column 12 unless a test moves it. Where commandLoop
// runs, it returns on a typed Q or when the last rig is lost.
class HazardsTest : public EngineTest {
 protected:
  void pipeDownTo(int pipeLength, int pipeStock = 5, int dynamite = 2) {
    game.state.rigColumn = 12;
    game.state.pipeLength = pipeLength;
    game.state.pipeStock = pipeStock;
    game.state.dynamite = dynamite;
  }

  // Column 12's cells from row 1 down, as a picture column.
  std::string column12() const {
    std::string cells;
    std::string picture = boardPicture(game.board);
    for (int row = 1; row <= kBoardRows; ++row) {
      // Each picture row takes kBoardColumns characters plus one separator, and column 12 sits at
      // offset 11. Row 4, for instance, is read at 3 * (kBoardColumns + 1) + 11.
      cells += picture[(row - 1) * (kBoardColumns + 1) + 11];
    }
    return cells;
  }

  // Sets column 12 from row 1 down; rows not given keep what they hold.
  void setColumn12(std::string_view cells) {
    for (size_t i = 0; i < cells.size(); ++i) {
      // The board is indexed by column first and its rows count from 1, so character 0 of the
      // string lands in row 1.
      game.board.cells[12][i + 1] = cellFromChar(cells[i]);
    }
  }
};

TEST_F(HazardsTest,
       DynamiteFallsThroughPipeAndCavernsAndBlastsTheFirstSolidCell) {
  struct Case {
    const char* name;
    int pipeLength;
    std::string before;  // column 12 from row 1
    std::string after;
    int pipeAfter;
  };
  // The blast empties the cell that stopped the stick and the one above it. In the first case the
  // pipe fills rows 1 to 5 and dirt in row 6 stops the stick, so rows 5 and 6 are emptied and the
  // pipe shrinks to 4. In the second the stick falls through oil to the rock in row 8, and rows 7
  // and 8 lie below the pipe, which stays at 5. With nothing solid on the way, row 19 stops it.
  const Case cases[] = {
      {"dirt under the pipe", 5, "~..........oo#.....", "~...  .....oo#.....",
       4},
      {"oil over rock", 5, "~....oo#...........", "~....o  ...........", 5},
      {"only caverns to row 19", 5, "~....oo o o oooo oo",
       "~....oo o o oooo   ", 5},
      {"pipe at row 19", 19, "~....oo o o oooo oo", "~....oo o o oooo   ", 17},
      {"smiley under the pipe", 5, "~....So............", "~...  o............",
       4},
      {"hidden rock under an emptied cavern", 3, "~.. h", "~..  ", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    useBoard({"", "", "o"});
    setColumn12(c.before);
    // Proves the starting column before the blast, so that a wrong picture is not taken for a
    // wrong result. Strings shorter than the board are filled up with dirt, which is what useBoard
    // leaves in the rows they do not reach.
    ASSERT_EQ(column12(), c.before.substr(0, kBoardRows) +
                              std::string(kBoardRows - c.before.size(), '.'));
    pipeDownTo(c.pipeLength, 4, 2);
    dropDynamite(door, game);
    EXPECT_EQ(column12(),
              c.after + std::string(kBoardRows - c.after.size(), '.'));
    EXPECT_EQ(game.state.pipeLength, c.pipeAfter);
    EXPECT_EQ(game.state.pipeStock, 4) << "lost sections do not come back";
    EXPECT_EQ(game.state.dynamite, 1);
    EXPECT_EQ(game.board.cells[1][3], cellOil) << "other columns untouched";
  }
}

TEST_F(HazardsTest, DynamiteFramesShowTheStickOneRowAtATime) {
  useBoard({"", "", "", "...........o"});
  pipeDownTo(3, 4, 2);
  dropDynamite(door, game);
  std::string park = "\x1b[5;3H";
  // The comparison stops where the dynamite field of the status line begins. Screen row is board
  // row plus 4, and column 12 has its centre at screen column 39. The stick is drawn red in each
  // row and then covered by what was there: pipe in screen rows 5 to 7, the oil cavern in row 8.
  // Dirt in row 9 stops it, and the blast covers rows 9 and 8.
  EXPECT_EQ(
      platform.line.out.substr(0, platform.line.out.find("\x1b[1;19H")),
      "\x1b[4;39H\x1b[31;40;1m\xCE" + park +      // the head flickers red
          "\x1b[4;39H\x1b[37;40;1m\xCE" + park +  // and white again
          "\x1b[5;39H\x1b[31m\xDB" + park + "\x1b[5;39H\x1b[47;37m\xBA" + park +
          "\x1b[6;39H\x1b[31m\xDB" + park + "\x1b[6;39H\x1b[47;37m\xBA" + park +
          "\x1b[7;39H\x1b[31m\xDB" + park + "\x1b[7;39H\x1b[47;37m\xBA" + park +
          "\x1b[8;39H\x1b[31m\xDB" + park + "\x1b[8;39H\x1b[40;33m " + park +
          "\x1b[9;39H\x1b[31m\xDB" + park +
          "\x1b[9;38H\x1b[41;31;1mXXX\x1b[1A\x1b[3DXXX" + park +
          "\x1b[9;38H\x1b[46;36;1m\xDB\xDB\xDB\x1b[1A\x1b[3D\xDB\xDB\xDB" +
          park);
  EXPECT_TRUE(sent("\x1b[1;19H\x1b[40;31;1m\xDD \x1b[5;3H"))
      << "one stick left";
  EXPECT_EQ(game.state.pipeLength, 3) << "the blast was two rows under the end";
  EXPECT_EQ(bells(), 0);
}

TEST_F(HazardsTest, BlowOutClimbsThePipeAndTheNextRigTakesOver) {
  useBoard({"", "", "...........o", "..........."});
  game.board.cells[12][4] = cellEmpty;
  game.state.spareRigs = 2;
  // Stock and dynamite start below a full load, so the 21 sections and 4 sticks checked later can
  // only come from the new rig's refill.
  pipeDownTo(4, 3, 1);
  EXPECT_EQ(destroyRig(door, game), GameFlow::kPlaying);
  std::string park = "\x1b[5;3H";
  std::string flare = "\x1b[1A\x1b[3D\x1b[47;31m\xF0\xBA\xF0" + park;
  // The flare climbs from the pipe's end at screen row 8 to the deck at row 4. Each step first
  // repaints the row being left with its own kind of cell, then moves up one row and back three
  // columns to draw the flare. The cut at the end leaves out the drawing of the next rig.
  EXPECT_EQ(
      platform.line.out.substr(0,
                               platform.line.out.find("\x1b[4;36H\x1b[40;1m")),
      "\x1b[8;38H\x1b[46;36;1m\xDB\xDB\xDB" + flare +      // emptied cavern
          "\x1b[7;38H\x1b[40;33m   " + flare +             // oil
          "\x1b[6;38H\x1b[43;33;1m\xB0\xB0\xB0" + flare +  // dirt
          "\x1b[5;38H\x1b[43;34m\xDB\xDB\xDB" + flare +    // sea, flare on deck
          "\x1b[4;37H\x1b[31;40;1m\\\\*//" + park + "\x1b[3;36H\\\\\\|///" +
          park + "\x1b[3;36H\x1b[37;40;1m       " + park);
  EXPECT_EQ(game.state.spareRigs, 1);
  EXPECT_EQ(game.state.pipeLength, 0);
  EXPECT_EQ(game.state.pipeStock, 21);
  EXPECT_EQ(game.state.dynamite, 4);
  EXPECT_EQ(game.state.rigColumn, 12);
  EXPECT_EQ(bells(), 1);
}

TEST_F(HazardsTest, NextRigErasesTheOldOneAndStandsOverColumnTwelve) {
  useBoard({"", "", "o"});
  game.state.rigColumn = 5;
  game.state.spareRigs = 1;
  game.state.money = 300;
  EXPECT_EQ(placeNewRig(door, game), GameFlow::kPlaying);
  std::string park = "\x1b[5;3H";
  std::vector<std::string> writes = serialWrites();
  ASSERT_GE(writes.size(), 4u);
  // The rig's left edge is two columns left of its board column's first screen column: 3 * 5 + 2 -
  // 2 = 15 for the old rig in column 5, and 36 for the new one in column 12.
  EXPECT_EQ(writes[0],
            "\x1b[4;15H\x1b[40;1m  \x1b[1A  \x1b[1B\x1b[3D     " + park);
  EXPECT_EQ(writes[1], "\a\r");
  EXPECT_EQ(writes[2],
            "\x1b[4;36H\x1b[37;40;1m \xD1\x1b[1A \xB3 \x1b[1B\x1b[3D"
            "\xCD\xCA\xCA\xD1 " +
                park);
  EXPECT_EQ(writes[3], "\x1b[1;66H\x1b[40;32;1m$ 300" + park);
  EXPECT_EQ(writes[4], "\x1b[1;3H\x1b[40;37;1m " + park) << "no spare rig left";
  EXPECT_EQ(game.state.spareRigs, 0);
}

TEST_F(HazardsTest, NewRigKeyWithNoSpareRigEndsTheGameAfterOneBell) {
  useBoard({"", "", "o"});
  game.state.spareRigs = 0;
  game.state.money = 2500;
  typeKeys({"N", "6"});
  commandLoop(door, game);
  // The loss is counted even when no rig is left to take over, so the count goes one below zero.
  EXPECT_EQ(game.state.spareRigs, -1);
  EXPECT_EQ(game.state.money, 2500) << "kept for the title menu to record";
  EXPECT_EQ(bells(), 1);
  EXPECT_FALSE(sent("\x1b[37;40;1m \xD1")) << "no rig is drawn";
  EXPECT_EQ(platform.line.in.size(), 1u) << "the game is over before the 6";
}

TEST_F(HazardsTest, RigLostOnABoardWithoutOilGivesOneFreeRigAndKeepsTheBoard) {
  useBoard({"", "", "", "...........  S"});
  game.state.spareRigs = 1;
  pipeDownTo(0, 21, 4);
  random.scripted = {0.0};  // gas in row 4
  typeKeys({"2", "2", "2", "2"});
  // The last 2 is due at 36061. Q comes well after it, because a key already waiting while the rig
  // blows out would be thrown away and the loop would not get its Q.
  typeKeys({"Q"}, 36200);
  commandLoop(door, game);
  EXPECT_EQ(game.state.spareRigs, 1) << "one lost, one free";
  EXPECT_EQ(bells(), 4) << "three for the free rig, one for the next rig";
  EXPECT_EQ(countCells(game.board, cellSmiley), 1) << "the board stays";
  EXPECT_EQ(countCells(game.board, cellOil), 0);

  // The next rig's pipe, pulled fully up with 8, finds the board empty.
  platform.line.out.clear();
  // Q only left commandLoop. The rig, board and counts are still in game, so this second call
  // carries on with the free rig's successor state: one section down, one up, and the pipe is at 0
  // again.
  typeKeys({"2", "8", "Q"}, 36300);
  commandLoop(door, game);
  EXPECT_EQ(game.state.spareRigs, 2);
  EXPECT_EQ(bells(), 3);
  EXPECT_EQ(countCells(game.board, cellOil), 180) << "a new board";
}

TEST_F(HazardsTest, KeysTypedDuringTheBlowOutAreThrownAway) {
  useBoard({"", "", "o", "", "...........  "});
  game.state.spareRigs = 2;
  pipeDownTo(4, 10, 2);
  random.scripted = {0.0};
  // The 2 sets off the gas; the sixes wait on the line during the blow-out.
  platform.line.type(36001, "2" + std::string(60, '6'));
  // Q is due long after the blow-out, so it survives the discarding of the sixes and ends the
  // loop.
  typeKeys({"Q"}, 36100);
  commandLoop(door, game);
  EXPECT_EQ(game.state.spareRigs, 1);
  EXPECT_EQ(game.state.rigColumn, 12) << "no six moved the new rig";
  EXPECT_TRUE(platform.line.in.empty());
}

TEST_F(HazardsTest, LocalKeysWaitingForTheNextRigAreThrownAway) {
  door.config.linkMode = LinkMode::kLocalFallback;
  platform.line.isOpen = false;
  useBoard({"", "", "o"});
  game.state.spareRigs = 2;
  for (int i = 0; i < 15; ++i)
    platform.console.type(36000, "6");
  placeNewRig(door, game);
  // Q is queued once placeNewRig has dealt with the sixes. Any six still waiting would be read
  // before it and move the rig off column 12.
  platform.console.type(36050, "Q");
  commandLoop(door, game);
  EXPECT_EQ(game.state.rigColumn, 12);
}

TEST_F(HazardsTest, QuitEndsTheGameAtOnceAndSilently) {
  typeKeys({"Q"});
  commandLoop(door, game);
  // Comparing the whole output with nothing also rules out a redraw when commandLoop starts.
  EXPECT_EQ(platform.line.out, "");
}

}  // namespace
