// The status line, the bars, the sea line and dirt rows of a new board, the
// cells placed while it is dealt, and the board rows of a refresh.
#include "screen/game_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "door/terminal.h"
#include "game/game_drawing.h"
#include "tests/screen/screen_model.h"
#include "tests/support/board_picture.h"
#include "tests/support/door_fixture.h"

namespace {

// Gives each test a fresh game, door and platform with a remote caller set up. sends() lists the
// drawings in the order they were sent, one string for each, so tests can check both the order and
// how the output is split. Clearing platform.writes starts a new list.
class GameScreenTest : public ::testing::Test, public DoorFixture {
 protected:
  GameScreenTest() { makeRemote(); }
  std::vector<std::string> sends() const { return drawingsSent(); }
};

std::string glyphs(char glyph, int count) {
  return std::string(count, glyph);
}

}  // namespace

// Each field text moves the cursor, sets its colours and then writes its content, so it doesn't
// depend on what was drawn before. The rig, dynamite and pipe fields write one glyph for each unit
// and then one space, which wipes the last glyph when the stock falls by one. A count below zero
// draws the same as zero.
TEST(GameScreenTexts, StatusFields) {
  struct Case {
    const char* name;
    std::string text;
    std::string expected;
  } cases[] = {
      {"no spare rig", spareRigsFieldText(0), "\x1b[1;3H\x1b[40;37;1m "},
      {"one spare rig", spareRigsFieldText(1), "\x1b[1;3H\x1b[40;37;1m\xE3 "},
      {"16 spare rigs", spareRigsFieldText(16),
       "\x1b[1;3H\x1b[40;37;1m" + glyphs('\xE3', 16) + " "},
      {"rigs below zero", spareRigsFieldText(-1), "\x1b[1;3H\x1b[40;37;1m "},
      {"no dynamite", dynamiteFieldText(0), "\x1b[1;19H\x1b[40;31;1m "},
      {"one stick", dynamiteFieldText(1), "\x1b[1;19H\x1b[40;31;1m\xDD "},
      {"three sticks", dynamiteFieldText(3),
       "\x1b[1;19H\x1b[40;31;1m\xDD\xDD\xDD "},
      {"no pipe", pipeStockFieldText(0), "\x1b[1;34H\x1b[40;33m "},
      {"one section", pipeStockFieldText(1), "\x1b[1;34H\x1b[40;33m\xBA "},
      {"twenty sections", pipeStockFieldText(20),
       "\x1b[1;34H\x1b[40;33m" + glyphs('\xBA', 20) + " "},
      {"no money", moneyFieldText(0), "\x1b[1;66H\x1b[40;32;1m$ 0"},
      {"seven digits", moneyFieldText(1234500),
       "\x1b[1;66H\x1b[40;32;1m$ 1234500"},
      {"one-digit minutes", timeFieldText("9"), "\x1b[24;76H\x1b[44;37;1m9  "},
      {"two-digit minutes", timeFieldText("10"), "\x1b[24;76H\x1b[44;37;1m10 "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.text, c.expected) << c.name;
  }
}

// Sixteen rigs starting at column 3 fill columns 3 to 18, and the closing space lands on column
// 19, where the dynamite field begins. The dynamite must therefore be drawn after the rigs, or its
// first stick is wiped.
TEST(GameScreenTexts, SixteenRigsReachTheDynamiteFieldWhichOverwritesThem) {
  ScreenModel screen;
  screen.feed(spareRigsFieldText(16));
  EXPECT_EQ(screen.text(1, 3, 18), glyphs('\xE3', 16));
  EXPECT_TRUE(screen.at(1, 19).written);
  screen.feed(dynamiteFieldText(2));
  // The last rig in column 18 survives. The two sticks take columns 19 and 20, and their closing
  // space takes 21.
  EXPECT_EQ(screen.text(1, 18, 21), "\xE3\xDD\xDD ");
}

// The money field has no closing space: it writes the dollar sign, a space and the digits, and
// stops.
TEST(GameScreenTexts, MoneyFieldColumns) {
  ScreenModel screen;
  screen.feed(moneyFieldText(0));
  EXPECT_EQ(screen.text(1, 66, 68), "$ 0");
  EXPECT_EQ(screen.writtenCount(1), 3);
  screen.feed(moneyFieldText(9999900));
  // Two characters and seven digits fill columns 66 to 74. Column 75 was not written and reads as
  // a space.
  EXPECT_EQ(screen.text(1, 66, 75), "$ 9999900 ");
  EXPECT_EQ(screen.cursorColumn, 75);  // the last digit stood in column 74
}

// The minutes are padded to three columns, so the "0" of "10" in column 77 is overwritten when "9"
// follows.
TEST(GameScreenTexts, FewerMinutesLeaveNoStrayDigit) {
  ScreenModel screen;
  screen.feed(timeFieldText("10"));
  screen.feed(timeFieldText("9"));
  EXPECT_EQ(screen.text(24, 76, 78), "9  ");
  EXPECT_EQ(screen.at(24, 76).look, (ModelAttributes{37, 44, true, false}));
}

// The bar ends with three blanks in columns 76 to 78, just where timeFieldText writes the minutes.
// Drawing the bar therefore wipes the time, which has to be drawn after it. The last sequence
// parks the cursor in the top left corner.
TEST(GameScreenTexts, CommandBar) {
  EXPECT_EQ(commandBarText(),
            "\x1b[24;3H\x1b[37;44;1m [Q]uit  [N]ew Oil Rig  [P]ump  "
            "[D]ynamite  2,4,6,8=Rig  [R]efresh  Time=   \x1b[1;1H");
  ScreenModel screen;
  screen.feed(commandBarText());
  EXPECT_EQ(screen.writtenCount(24), 76);
  EXPECT_TRUE(screen.at(24, 3).written);
  EXPECT_TRUE(screen.at(24, 78).written);
  EXPECT_EQ(screen.text(24, 71, 75), "Time=");
}

// The widths add up to 78: 2 blanks, 31 line glyphs, 8 characters up to the level digit, the
// digit, 2 after it and 34 more line glyphs. The label's left end piece stands in column 34 and
// its right one in column 44.
TEST(GameScreenTexts, LevelBarForEachLevel) {
  for (int level = 1; level <= 8; ++level) {
    SCOPED_TRACE(level);
    // Adding the level to '0' gives the right character only for a single digit, which levels 1 to
    // 8 keep to.
    std::string expected = "\x1b[2;1H\x1b[36;40m  " + glyphs('\xCD', 31) +
                           "\xB5 LEVEL " + std::string(1, char('0' + level)) +
                           " \xC6" + glyphs('\xCD', 34);
    EXPECT_EQ(levelBarText(level), expected);

    ScreenModel screen;
    screen.feed(levelBarText(level));
    EXPECT_EQ(screen.writtenCount(2), 78);
    EXPECT_FALSE(screen.at(2, 79).written);
    EXPECT_EQ(
        screen.text(2, 33, 45),
        "\xCD\xB5 LEVEL " + std::string(1, char('0' + level)) + " \xC6\xCD");
    EXPECT_EQ(screen.at(2, 40).look, (ModelAttributes{36, 40, false, false}));
  }
}

TEST(GameScreenTexts, SeaLineAndDirtRow) {
  // The sea line ends with a reset, while a dirt row leaves its colours and bright on. Both write
  // a two-column margin and then 76 glyphs, up to column 78.
  EXPECT_EQ(seaLineText(), "\x1b[5;1H\x1b[40m  \x1b[43;34;1m" +
                               glyphs('\xDB', 76) + "\x1b[0m");
  EXPECT_EQ(dirtRowText(6),
            "\x1b[6;1H\x1b[40m  \x1b[43;33;1m" + glyphs('\xB0', 76));
  EXPECT_EQ(dirtRowText(23),
            "\x1b[23;1H\x1b[40m  \x1b[43;33;1m" + glyphs('\xB0', 76));
}

// A board cell is three columns wide. Board column c starts at screen column 3c + 2 and board row
// r lies on screen row r + 4, so column 1 starts at 5, column 24 at 74, and row 2 is screen row 6.
TEST(GameScreenTexts, RefreshRowShowsEveryCellIn72Columns) {
  // The second line is board row 2: oil, an emptied cell, a rock, a hidden rock, a smiley and 19
  // cells of dirt, 24 in all.
  Board board = boardFromPicture({
      "~~~~~~~~~~~~~~~~~~~~~~~~",
      "o #hS...................",
  });
  // The two dirt glyphs after the margin are the left border, in columns 3 and 4. The oil cell
  // follows from column 5.
  std::string expected =
      std::string("\x1b[6;1H\x1b[40m  \x1b[43;33;1m\xB0\xB0") +
      "\x1b[40;33m   " + "\x1b[46;36m\xDB\xDB\xDB" + "\x1b[45;35m\xD8\xD8\xD8" +
      "\x1b[43;33;1m\xB0\xB0\xB0" + "\x1b[46;36m\xDB\x1b[47;31;5m" + '\x02' +
      "\x1b[0m\x1b[46;36;1m\xDB";
  for (int i = 0; i < 19; ++i)
    expected += "\x1b[43;33;1m\xB0\xB0\xB0";
  expected += "\x1b[43;33;1m\xB0\xB0";
  EXPECT_EQ(boardRowText(2, boardRowLooks(board, 2)), expected);

  ScreenModel screen;
  screen.feed(boardRowText(2, boardRowLooks(board, 2)));
  EXPECT_FALSE(screen.badSequence);
  // Margin, border, 72 columns of cells, border.
  EXPECT_EQ(screen.writtenCount(6), 78);
  // The row fills 2 + 2 + 72 + 2 = 78 columns, so the cursor stops at 79 and the line doesn't
  // wrap.
  EXPECT_EQ(screen.cursorColumn, 79);
  // The smiley in board column 5 fills columns 17 to 19.
  EXPECT_EQ(screen.text(6, 17, 19), "\xDB\x02\xDB");
  EXPECT_TRUE(screen.at(6, 18).look.blink);
  // Bright is on again right of the smiley, and the hidden rock in column 4
  // (14 to 16) looks exactly like the dirt in column 6 (20 to 22).
  EXPECT_EQ(screen.at(6, 20).look, (ModelAttributes{33, 43, true, false}));
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(screen.at(6, 14 + i), screen.at(6, 20 + i)) << i;
  }
}

// drawDynamiteStatus sends three drawings: the dynamite, the pipe stock and the minutes left.
// drawPipeStatus sends only the last two. The time is thus refreshed along with either of them.
TEST_F(GameScreenTest, StatusOperationsSendTheirFieldsInOrder) {
  game.state.dynamite = 2;
  game.state.pipeStock = 1;
  door.config.minutesLeft = "7";
  drawDynamiteStatus(door, game.state);
  EXPECT_EQ(sends(), (std::vector<std::string>{
                         "\x1b[1;19H\x1b[40;31;1m\xDD\xDD ",
                         "\x1b[1;34H\x1b[40;33m\xBA ",
                         "\x1b[24;76H\x1b[44;37;1m7  ",
                     }));

  // Without this, sends() would still list the three drawings checked above.
  platform.writes.clear();
  game.state.pipeStock = 0;
  drawPipeStatus(door, game.state);
  EXPECT_EQ(sends(), (std::vector<std::string>{
                         "\x1b[1;34H\x1b[40;33m ",
                         "\x1b[24;76H\x1b[44;37;1m7  ",
                     }));

  platform.writes.clear();
  game.state.money = 2500;
  game.state.spareRigs = 2;
  // The money and rig fields are sent here one by one, and no time field follows them.
  sendDrawing(door, moneyFieldText(game.state.money));
  sendDrawing(door, spareRigsFieldText(game.state.spareRigs));
  EXPECT_EQ(sends(), (std::vector<std::string>{
                         "\x1b[1;66H\x1b[40;32;1m$ 2500",
                         "\x1b[1;3H\x1b[40;37;1m\xE3\xE3 ",
                     }));
  // The same bytes reach the console.
  EXPECT_EQ(platform.console.out, platform.line.out);
}

TEST_F(GameScreenTest, BarsAreTheCommandBarThenTheLevelBar) {
  game.state.level = 6;
  drawBars(door, game.state);
  std::vector<std::string> texts = sends();
  // An ASSERT ends the test here on a wrong count, before the indexing below could run past the
  // end.
  ASSERT_EQ(texts.size(), 2u);
  // The eight bytes are the seven of the cursor move and the escape that opens the colour
  // sequence, so nothing is written between the two.
  EXPECT_EQ(texts[0].substr(0, 8), "\x1b[24;3H\x1b");
  EXPECT_EQ(texts[1].substr(0, 7), "\x1b[2;1H\x1b");
  EXPECT_NE(texts[1].find("LEVEL 6"), std::string::npos);
}

TEST_F(GameScreenTest, GroundIsTheSeaLineThenEighteenDirtRows) {
  drawGround(door);
  std::vector<std::string> texts = sends();
  ASSERT_EQ(texts.size(), 19u);
  EXPECT_EQ(texts[0], "\x1b[5;1H\x1b[40m  \x1b[43;34;1m" + glyphs('\xDB', 76) +
                          "\x1b[0m");
  for (int row = 6; row <= 23; ++row) {
    // The sea line has index 0, so screen row 6 is at index 1 and row 23 at index 18.
    EXPECT_EQ(texts[static_cast<size_t>(row - 5)],
              "\x1b[" + std::to_string(row) + ";1H\x1b[40m  \x1b[43;33;1m" +
                  glyphs('\xB0', 76))
        << row;
  }
}

// The corners and a middle cell check the mapping to the screen: column 12, row 10 gives 3 * 12 +
// 2 = 38 and 10 + 4 = 14. The rock sets its foreground before its background here, the reverse of
// its refresh text, which gives the same colours but different bytes.
TEST_F(GameScreenTest, CavernsAndRocksOfANewBoard) {
  struct Case {
    int column;
    int row;
    const char* cavern;
    const char* rock;
  } cases[] = {
      {1, 2, "\x1b[6;5H\x1b[40;33m   ", "\x1b[6;5H\x1b[35;45m\xD8\xD8\xD8"},
      {12, 10, "\x1b[14;38H\x1b[40;33m   ",
       "\x1b[14;38H\x1b[35;45m\xD8\xD8\xD8"},
      {24, 19, "\x1b[23;74H\x1b[40;33m   ",
       "\x1b[23;74H\x1b[35;45m\xD8\xD8\xD8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.column);
    platform.writes.clear();
    sendDrawing(door, oilCavernText(c.column, c.row));
    sendDrawing(door, rockText(c.column, c.row));
    EXPECT_EQ(sends(), (std::vector<std::string>{c.cavern, c.rock}));
  }
}

TEST_F(GameScreenTest, RefreshedBoardIsEighteenRowsOfTheBoard) {
  game.board = boardFromPicture({"~~~~~~~~~~~~~~~~~~~~~~~~"});
  // Cells are indexed by column first, then row, both counted from 1. This is the bottom right
  // cell, drawn at row 23, columns 74 to 76.
  game.board.cells[24][19] = cellHiddenRock;
  game.board.cells[1][2] = cellOil;
  drawBoard(door, game.board);
  std::vector<std::string> texts = sends();
  ASSERT_EQ(texts.size(), 18u);
  ScreenModel screen;
  for (const std::string& text : texts)
    screen.feed(text);
  for (int row = 6; row <= 23; ++row) {
    EXPECT_EQ(screen.writtenCount(row), 78) << row;
  }
  EXPECT_EQ(screen.text(6, 5, 7), "   ");
  // The hidden rock in the corner cannot be told from the dirt beside it.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(screen.at(23, 74 + i), screen.at(23, 71 + i)) << i;
  }
  EXPECT_EQ(texts[17].substr(0, 7), "\x1b[23;1H");

  // Byte for byte, the refresh is the one of the board with dirt there: a
  // capture of the line maps no hidden rock.
  Board dirt = game.board;
  dirt.cells[24][19] = cellDirt;
  drawBoard(door, dirt);
  std::vector<std::string> both = sends();
  // The writes were not cleared, so the list now holds both refreshes. The first 18 entries are
  // the old rows, and the rest must equal them.
  EXPECT_EQ(std::vector<std::string>(both.begin() + 18, both.end()), texts);
}
