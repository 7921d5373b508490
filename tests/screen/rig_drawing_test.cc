// The rig and the drawings in its column: the exact texts over the first,
// a middle and the last board column, and what the frames leave on screen.
#include "screen/rig_drawing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "door/terminal.h"
#include "game/game_drawing.h"
#include "screen/game_screen.h"
#include "tests/screen/screen_model.h"
#include "tests/support/door_fixture.h"

namespace {

// Checks the rig's drawing texts in two ways: byte for byte as sent through a Door, and by what
// they leave when played on a ScreenModel. The table pairs each drawing with the sends expected
// for three rig columns, and one test runs all of it. The model tests feed texts in sequence to
// one screen, so the cursor and colours left by one text carry into the next. That matters because
// some texts set only part of the colours, or none. Board column n has its centre at screen column
// 3n + 3, and board row r is screen row r + 4.
struct DrawingCase {
  const char* name;
  void (*draw)(Door&, const GameState&);
  // The sends with the rig over board columns 1, 12 and 24; rows are board
  // row 3 (screen row 7) unless the name says otherwise.
  std::vector<std::string> sends[3];
};

// The rig's text starts at screen column 3 * rigColumn, so columns 1, 12 and 24 give 3, 36 and 72.
// A cell below it spans three columns from 3 * rigColumn + 2: 5, 38 and 74. The three lists of
// each entry must stay in the order of columns[] in the test that runs the table.
const DrawingCase kDrawings[] = {
    {"drawRig",
     [](Door& d, const GameState& g) { sendDrawing(d, rigText(g.rigColumn)); },
     {{"\x1b[4;3H\x1b[37;40;1m \xD1\x1b[1A \xB3 "
       "\x1b[1B\x1b[3D\xCD\xCA\xCA\xD1 "},
      {"\x1b[4;36H\x1b[37;40;1m \xD1\x1b[1A \xB3 "
       "\x1b[1B\x1b[3D\xCD\xCA\xCA\xD1 "},
      {"\x1b[4;72H\x1b[37;40;1m \xD1\x1b[1A \xB3 "
       "\x1b[1B\x1b[3D\xCD\xCA\xCA\xD1 "}}},
    {"eraseRig",
     [](Door& d, const GameState& g) {
       // For column 12 this blanks 36 to 41 on row 4 and 38 to 39 on row 3. The rig's last cell,
       // 42, is a blank already.
       sendDrawing(d, eraseRigText(g.rigColumn));
     },
     {{"\x1b[4;3H\x1b[40;1m  \x1b[1A  \x1b[1B\x1b[3D     "},
      {"\x1b[4;36H\x1b[40;1m  \x1b[1A  \x1b[1B\x1b[3D     "},
      {"\x1b[4;72H\x1b[40;1m  \x1b[1A  \x1b[1B\x1b[3D     "}}},
    {"stepRigRight",
     [](Door& d, const GameState& g) {
       // Takes the column the rig has moved to. For 12 the text starts at 34, two columns left of
       // the new rig, and its blanks wipe the end of the old base there; the three blanks before
       // the mast on row 3 reach back to the old mast at 36.
       sendDrawing(d, stepRigRightText(g.rigColumn));
     },
     {{"\x1b[4;1H\x1b[37;40;1m   \xD1\x1b[1A\x1b[2D   \xB3 "
       "\x1b[1B\x1b[3D\xCD\xCA\xCA\xD1 "},
      {"\x1b[4;34H\x1b[37;40;1m   \xD1\x1b[1A\x1b[2D   \xB3 "
       "\x1b[1B\x1b[3D\xCD\xCA\xCA\xD1 "},
      {"\x1b[4;70H\x1b[37;40;1m   \xD1\x1b[1A\x1b[2D   \xB3 "
       "\x1b[1B\x1b[3D\xCD\xCA\xCA\xD1 "}}},
    {"stepRigLeft",
     [](Door& d, const GameState& g) {
       // Takes the new column too, but wipes on the right: for 12, blanks at 42 to 44 on row 4 and
       // 40 to 42 on row 3 cover the old base end at 44 and the old mast at 42.
       sendDrawing(d, stepRigLeftText(g.rigColumn));
     },
     {{"\x1b[4;3H\x1b[37;40;1m \xD1\x1b[1A \xB3   "
       "\x1b[1B\x1b[5D\xCD\xCA\xCA\xD1   "},
      {"\x1b[4;36H\x1b[37;40;1m \xD1\x1b[1A \xB3   "
       "\x1b[1B\x1b[5D\xCD\xCA\xCA\xD1   "},
      {"\x1b[4;72H\x1b[37;40;1m \xD1\x1b[1A \xB3   "
       "\x1b[1B\x1b[5D\xCD\xCA\xCA\xD1   "}}},
    {"drawPipeHead",
     [](Door& d, const GameState& g) {
       // Replaces the glyph at the centre of the rig's base, 3 * 12 + 3 = 39; the hub drawing puts
       // \xCA back in the same cell.
       sendDrawing(d, pipeHeadText(g.rigColumn));
     },
     {{"\x1b[4;6H\x1b[37;40;1m\xCE"},
      {"\x1b[4;39H\x1b[37;40;1m\xCE"},
      {"\x1b[4;75H\x1b[37;40;1m\xCE"}}},
    {"drawRigHub",
     [](Door& d, const GameState& g) {
       sendDrawing(d, rigHubText(g.rigColumn));
     },
     {{"\x1b[4;6H\x1b[37;40;1m\xCA"},
      {"\x1b[4;39H\x1b[37;40;1m\xCA"},
      {"\x1b[4;75H\x1b[37;40;1m\xCA"}}},
    {"drawPipeSection",
     [](Door& d, const GameState& g) {
       // No bright code is sent, so the pipe keeps whatever brightness the text before it left.
       sendDrawing(d, pipeSectionText(g.rigColumn, 3));
     },
     {{"\x1b[7;6H\x1b[47;37m\xBA"},
      {"\x1b[7;39H\x1b[47;37m\xBA"},
      {"\x1b[7;75H\x1b[47;37m\xBA"}}},
    {"restoreCentre oil",
     [](Door& d, const GameState& g) {
       sendDrawing(d, restoreCentreText(g.rigColumn, 3, lookOf(cellOil)));
     },
     {{"\x1b[7;6H\x1b[40;33m "},
      {"\x1b[7;39H\x1b[40;33m "},
      {"\x1b[7;75H\x1b[40;33m "}}},
    {"restoreCentre sea",
     [](Door& d, const GameState& g) {
       sendDrawing(d, restoreCentreText(g.rigColumn, 1, lookOf(cellSea)));
     },
     {{"\x1b[5;6H\x1b[43;34m\xDB"},
      {"\x1b[5;39H\x1b[43;34m\xDB"},
      {"\x1b[5;75H\x1b[43;34m\xDB"}}},
    {"drawPumpedCell",
     [](Door& d, const GameState& g) {
       // The cell is in the rig's own column here, so the text steps over the centre with a cursor
       // move and leaves the pipe standing.
       sendDrawing(d, pumpedCellText(g.rigColumn, g.rigColumn, 3));
     },
     {{"\x1b[7;5H\x1b[46;36m\xDB\x1b[1C\x1b[46;36m\xDB"},
      {"\x1b[7;38H\x1b[46;36m\xDB\x1b[1C\x1b[46;36m\xDB"},
      {"\x1b[7;74H\x1b[46;36m\xDB\x1b[1C\x1b[46;36m\xDB"}}},
    {"drawSmiley",
     [](Door& d, const GameState& g) {
       // The closing 33;1;0 ends in 0, which drops all attributes, so the blink does not spread to
       // later texts.
       sendDrawing(d, smileyText(g.rigColumn, 3));
     },
     {{"\x1b[7;6H\x1b[47;31;5m\x02\x1b[33;1;0m"},
      {"\x1b[7;39H\x1b[47;31;5m\x02\x1b[33;1;0m"},
      {"\x1b[7;75H\x1b[47;31;5m\x02\x1b[33;1;0m"}}},
    {"drawPipeHeadRed",
     [](Door& d, const GameState& g) {
       sendDrawing(d, pipeHeadRedText(g.rigColumn));
     },
     {{"\x1b[4;6H\x1b[31;40;1m\xCE"},
      {"\x1b[4;39H\x1b[31;40;1m\xCE"},
      {"\x1b[4;75H\x1b[31;40;1m\xCE"}}},
    {"drawStick",
     [](Door& d, const GameState& g) {
       sendDrawing(d, stickText(g.rigColumn, 3));
     },
     {{"\x1b[7;6H\x1b[31m\xDB"},
      {"\x1b[7;39H\x1b[31m\xDB"},
      {"\x1b[7;75H\x1b[31m\xDB"}}},
    {"drawExplosion",
     [](Door& d, const GameState& g) {
       // Two sends, so the expected list holds two strings. Each covers the given cell and then,
       // one row up and three columns back, the cell above: screen rows 7 and 6 for board row 3.
       sendDrawing(d, explosionFireText(g.rigColumn, 3));
       sendDrawing(d, explosionClearText(g.rigColumn, 3));
     },
     {{"\x1b[7;5H\x1b[41;31;1mXXX\x1b[1A\x1b[3DXXX",
       "\x1b[7;5H\x1b[46;36;1m\xDB\xDB\xDB\x1b[1A\x1b[3D\xDB\xDB\xDB"},
      {"\x1b[7;38H\x1b[41;31;1mXXX\x1b[1A\x1b[3DXXX",
       "\x1b[7;38H\x1b[46;36;1m\xDB\xDB\xDB\x1b[1A\x1b[3D\xDB\xDB\xDB"},
      {"\x1b[7;74H\x1b[41;31;1mXXX\x1b[1A\x1b[3DXXX",
       "\x1b[7;74H\x1b[46;36;1m\xDB\xDB\xDB\x1b[1A\x1b[3D\xDB\xDB\xDB"}}},
    {"drawFlare dirt",
     [](Door& d, const GameState& g) {
       // The look is what the cell on the given row turns into; the flare itself goes one row
       // higher, on screen row 6 here.
       sendDrawing(d, flareText(g.rigColumn, 3, lookOf(cellDirt)));
     },
     {{"\x1b[7;5H\x1b[43;33;1m\xB0\xB0\xB0\x1b[1A\x1b[3D\x1b[47;"
       "31m\xF0\xBA\xF0"},
      {"\x1b[7;38H\x1b[43;33;1m\xB0\xB0\xB0\x1b[1A\x1b[3D\x1b[47;"
       "31m\xF0\xBA\xF0"},
      {"\x1b[7;74H\x1b[43;33;1m\xB0\xB0\xB0\x1b[1A\x1b[3D\x1b[47;"
       "31m\xF0\xBA\xF0"}}},
    {"drawFlare sea",
     [](Door& d, const GameState& g) {
       sendDrawing(d, flareText(g.rigColumn, 1, lookOf(cellSea)));
     },
     {{"\x1b[5;5H\x1b[43;34m\xDB\xDB\xDB\x1b[1A\x1b[3D\x1b[47;31m\xF0\xBA\xF0"},
      {"\x1b[5;38H\x1b[43;34m\xDB\xDB\xDB\x1b[1A\x1b[3D\x1b[47;"
       "31m\xF0\xBA\xF0"},
      {"\x1b[5;74H\x1b[43;34m\xDB\xDB\xDB\x1b[1A\x1b[3D\x1b[47;"
       "31m\xF0\xBA\xF0"}}},
    {"drawWreckedDeck",
     [](Door& d, const GameState& g) {
       sendDrawing(d, wreckedDeckText(g.rigColumn));
     },
     {{"\x1b[4;4H\x1b[31;40;1m\\\\*//"},
      {"\x1b[4;37H\x1b[31;40;1m\\\\*//"},
      {"\x1b[4;73H\x1b[31;40;1m\\\\*//"}}},
    {"drawGusher",
     [](Door& d, const GameState& g) {
       // Sends no colours, so the gusher takes those of the text before it and has to follow the
       // red wrecked deck.
       sendDrawing(d, gusherText(g.rigColumn));
     },
     {{"\x1b[3;3H\\\\\\|///"},
      {"\x1b[3;36H\\\\\\|///"},
      {"\x1b[3;72H\\\\\\|///"}}},
    {"drawGusherGone",
     [](Door& d, const GameState& g) {
       sendDrawing(d, gusherGoneText(g.rigColumn));
     },
     {{"\x1b[3;3H\x1b[37;40;1m       "},
      {"\x1b[3;36H\x1b[37;40;1m       "},
      {"\x1b[3;72H\x1b[37;40;1m       "}}},
};

// What a sequence of texts leaves on an empty screen.
ScreenModel screenAfter(std::initializer_list<std::string> texts) {
  ScreenModel screen;
  for (const std::string& text : texts)
    screen.feed(text);
  // Both flags stay set once raised, so one check after the last text covers the whole sequence.
  EXPECT_FALSE(screen.badSequence);
  EXPECT_FALSE(screen.wroteOffScreen);
  return screen;
}

}  // namespace

TEST(RigDrawing, EachDrawingAtTheEdgesAndInTheMiddle) {
  const int columns[] = {1, 12, 24};
  for (const DrawingCase& c : kDrawings) {
    for (size_t i = 0; i < 3; ++i) {
      SCOPED_TRACE(std::string(c.name) + " over column " +
                   std::to_string(columns[i]));
      // A new fixture for each drawing and column keeps earlier sends out of drawingsSent().
      DoorFixture fixture;
      fixture.makeRemote();
      fixture.game.state.rigColumn = columns[i];
      c.draw(fixture.door, fixture.game.state);
      EXPECT_EQ(fixture.drawingsSent(), c.sends[i]);
    }
  }
}

TEST(RigDrawing, PumpedCellAwayFromTheRigIsThreeBlocks) {
  DoorFixture fixture;
  fixture.makeRemote();
  fixture.game.state.rigColumn = 12;
  int rigColumn = fixture.game.state.rigColumn;
  // Neither cell is in the rig's column 12. Board rows 2 and 19 are screen rows 6 and 23, and
  // column 24 starts at 3 * 24 + 2 = 74 with the smiley at its centre, 75.
  sendDrawing(fixture.door, pumpedCellText(rigColumn, 1, 2));
  sendDrawing(fixture.door, pumpedCellText(rigColumn, 24, 19));
  sendDrawing(fixture.door, smileyText(24, 19));
  EXPECT_EQ(fixture.drawingsSent(),
            (std::vector<std::string>{
                "\x1b[6;5H\x1b[46;36m\xDB\xDB\xDB",
                "\x1b[23;74H\x1b[46;36m\xDB\xDB\xDB",
                "\x1b[23;75H\x1b[47;31;5m\x02\x1b[33;1;0m",
            }));
}

TEST(RigDrawing, RigAtRestStandsOverItsColumn) {
  for (int column = 1; column <= 24; ++column) {
    SCOPED_TRACE(column);
    int c = 3 * column;
    ScreenModel screen = screenAfter({rigText(column)});
    EXPECT_EQ(screen.text(4, c, c + 6), " \xD1\xCD\xCA\xCA\xD1 ");
    EXPECT_EQ(screen.text(3, c + 2, c + 4), " \xB3 ");
    // Printed blanks count as written, so these counts show that the rig touches nothing beyond
    // its seven cells on row 4 and three on row 3.
    EXPECT_EQ(screen.writtenCount(4), 7);
    EXPECT_EQ(screen.writtenCount(3), 3);
    // Mast and hub stand over the centre of the board column.
    EXPECT_EQ(screen.at(3, 3 * column + 3).glyph, '\xB3');
    EXPECT_EQ(screen.at(4, 3 * column + 3).glyph, '\xCA');
    EXPECT_EQ(screen.at(4, c + 1).look, (ModelAttributes{37, 40, true, false}));
  }
}

TEST(RigDrawing, OneStepLeavesTheRigAsIfDrawnInItsNewColumn) {
  // Ends at 23 because each round also uses column + 1, and 24 is the last board column.
  for (int column = 1; column <= 23; ++column) {
    SCOPED_TRACE(column);
    ScreenModel stepped =
        screenAfter({rigText(column), stepRigRightText(column + 1)});
    ScreenModel fresh = screenAfter({rigText(column + 1)});
    for (int row : {3, 4}) {
      // Only glyphs can be compared: the blanks a step prints over the old rig differ from the
      // untouched cells of the fresh screen in look and in their written mark.
      EXPECT_EQ(stepped.text(row, 1, 80), fresh.text(row, 1, 80)) << row;
    }
    ScreenModel back =
        screenAfter({rigText(column + 1), stepRigLeftText(column)});
    ScreenModel there = screenAfter({rigText(column)});
    for (int row : {3, 4}) {
      EXPECT_EQ(back.text(row, 1, 80), there.text(row, 1, 80)) << row;
    }
  }
}

TEST(RigDrawing, EraseRemovesTheRigAndTheWreck) {
  std::string blank(80, ' ');
  for (int column : {1, 12, 24}) {
    SCOPED_TRACE(column);
    ScreenModel rig = screenAfter({rigText(column), eraseRigText(column)});
    EXPECT_EQ(rig.text(3, 1, 80), blank);
    EXPECT_EQ(rig.text(4, 1, 80), blank);
    // The gusher needs its own removal before the erase, since it spans seven columns of row 3 and
    // eraseRigText blanks only two of them.
    ScreenModel wreck = screenAfter(
        {rigText(column), pipeHeadText(column), wreckedDeckText(column),
         gusherText(column), gusherGoneText(column), eraseRigText(column)});
    EXPECT_EQ(wreck.text(3, 1, 80), blank);
    EXPECT_EQ(wreck.text(4, 1, 80), blank);
  }
}

TEST(RigDrawing, BlowOutClimbsThePipeAndLeavesTheWreck) {
  const int column = 12;
  const int c = 36;
  const int p = 39;
  // Pipe through sea, dirt, an oil cavern and an emptied cavern.
  const CellLook cells[] = {CellLook::kSea, CellLook::kDirt, CellLook::kOil,
                            CellLook::kEmptied};
  ScreenModel screen =
      screenAfter({seaLineText(), dirtRowText(6), dirtRowText(7),
                   dirtRowText(8), rigText(column), pipeHeadText(column)});
  for (int row = 1; row <= 4; ++row)
    screen.feed(pipeSectionText(column, row));
  EXPECT_EQ(screen.text(5, p, p), "\xBA");
  // Works from the bottom up, because each flare stands in the cell above and the next round
  // paints that cell over in its own look. Row 4 redraws screen row 8 with the flare on 7, row 3
  // then redraws 7, and the last flare ends on screen row 4, across the rig's base.
  for (int row = 4; row >= 1; --row) {
    screen.feed(flareText(column, row, cells[row - 1]));
    // The flare stands in the cell above the one just redrawn.
    EXPECT_EQ(screen.text(row + 3, p - 1, p + 1), "\xF0\xBA\xF0") << row;
  }
  // No pipe is left in the ground; each cell shows its kind.
  EXPECT_EQ(screen.text(5, p - 1, p + 1), "\xDB\xDB\xDB");
  // The sea's flare text sends no bright code; the brightness is carried over from the dirt flare
  // drawn just before it.
  EXPECT_EQ(screen.at(5, p).look, (ModelAttributes{34, 43, true, false}));
  EXPECT_EQ(screen.text(6, p - 1, p + 1), "\xB0\xB0\xB0");
  EXPECT_EQ(screen.text(7, p - 1, p + 1), "   ");
  EXPECT_EQ(screen.text(8, p - 1, p + 1), "\xDB\xDB\xDB");
  EXPECT_EQ(screen.at(8, p).look, (ModelAttributes{36, 46, true, false}));

  // The deck covers columns 37 to 41 and so replaces the last flare at 38 to 40. It must come
  // before the gusher, whose red on black is checked below.
  screen.feed(wreckedDeckText(column));
  screen.feed(gusherText(column));
  EXPECT_EQ(screen.text(3, c, c + 6), "\\\\\\|///");
  EXPECT_EQ(screen.at(3, c).look, (ModelAttributes{31, 40, true, false}));
  screen.feed(gusherGoneText(column));
  EXPECT_EQ(screen.text(3, c, c + 6), "       ");
  EXPECT_EQ(screen.text(4, c, c + 6), " \\\\*// ");
}

TEST(RigDrawing, ExplosionEndsLookingLikeARefreshedEmptyCavern) {
  const int column = 7;
  const int row = 10;  // screen row 14, the cell above on row 13
  Board board;
  for (int x = 1; x <= kBoardColumns; ++x) {
    for (int y = 2; y <= kBoardRows; ++y)
      board.cells[x][y] = cellDirt;
  }
  board.cells[column][row] = cellEmpty;
  // The cell above is emptied as well, because the explosion clears both.
  board.cells[column][row - 1] = cellEmpty;
  ScreenModel exploded = screenAfter(
      {dirtRowText(13), dirtRowText(14), stickText(column, row),
       explosionFireText(column, row), explosionClearText(column, row)});
  ScreenModel refreshed =
      screenAfter({boardRowText(row - 1, boardRowLooks(board, row - 1)),
                   boardRowText(row, boardRowLooks(board, row))});
  for (int screenRow : {13, 14}) {
    for (int x = 23; x <= 25; ++x) {
      // Compares whole cells, colours included, over the three screen columns of board column 7,
      // which start at 3 * 7 + 2 = 23.
      EXPECT_EQ(exploded.at(screenRow, x), refreshed.at(screenRow, x))
          << screenRow << "," << x;
    }
  }
}

TEST(RigDrawing, PumpedCellUnderTheRigKeepsThePipe) {
  ScreenModel screen = screenAfter(
      {dirtRowText(9), pipeSectionText(12, 5), pumpedCellText(12, 12, 5)});
  EXPECT_EQ(screen.text(9, 38, 40), "\xDB\xBA\xDB");
  // White on white background shows that the pumped cell's cyan never reached the centre. Bright
  // comes from the dirt row, as the pipe's text does not set it.
  EXPECT_EQ(screen.at(9, 39).look, (ModelAttributes{37, 47, true, false}));
  // With the rig at 12 and the cell at 11 there is no pipe to spare, so all three columns from 35
  // are filled.
  ScreenModel other = screenAfter({dirtRowText(9), pumpedCellText(12, 11, 5)});
  EXPECT_EQ(other.text(9, 35, 37), "\xDB\xDB\xDB");
}
