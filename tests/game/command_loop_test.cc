// The command loop's two key tables: each key does what its row says and
// nothing else, and keys outside the table are ignored without output.
#include "game/command_loop.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "tests/game/engine_fixture.h"

namespace {

// Column 12 holds oil in row 3, dirt below; the rest is plain dirt.
constexpr std::string_view kRowThree = "...........o............";

// The part of the game state that keys are checked against. The tables below fill it by position,
// so the member order is fixed: {12, 3, 10, 2, 4, 0} means column 12, 3 sections down, 10 in
// stock, 2 dynamite, 4 spare rigs, no money.
struct Rig {
  int column = 12;
  int pipeLength = 0;
  int pipeStock = 10;
  int dynamite = 2;
  int spareRigs = 4;
  long long money = 0;
};

// A field added to Rig must also be added here, in the output operator, in setRig and in rig(), or
// a change to it goes unnoticed.
bool operator==(const Rig& a, const Rig& b) {
  return a.column == b.column && a.pipeLength == b.pipeLength &&
         a.pipeStock == b.pipeStock && a.dynamite == b.dynamite &&
         a.spareRigs == b.spareRigs && a.money == b.money;
}

// GoogleTest uses this operator to show both rigs when a comparison fails.
std::ostream& operator<<(std::ostream& out, const Rig& rig) {
  return out << "{column " << rig.column << ", pipe " << rig.pipeLength
             << ", stock " << rig.pipeStock << ", dynamite " << rig.dynamite
             << ", spare " << rig.spareRigs << ", money " << rig.money << "}";
}

class CommandLoopTest : public EngineTest {
 protected:
  CommandLoopTest() { useBoard({"", "", kRowThree}); }

  // Sets just these six fields; the rest of the game state stays as the fixture left it.
  void setRig(const Rig& rig) {
    game.state.rigColumn = rig.column;
    game.state.pipeLength = rig.pipeLength;
    game.state.pipeStock = rig.pipeStock;
    game.state.dynamite = rig.dynamite;
    game.state.spareRigs = rig.spareRigs;
    game.state.money = rig.money;
  }

  // Reads back the fields that setRig writes, in member order, so that one comparison covers them
  // all.
  Rig rig() const {
    const GameState& state = game.state;
    return {state.rigColumn, state.pipeLength, state.pipeStock,
            state.dynamite,  state.spareRigs,  state.money};
  }
};

// One row of a key table: the rig before, the bytes of a single key, and the rig expected after
// it. Rows for keys that do not end the game leave endsGame out.
struct KeyCase {
  const char* name;
  Rig before;
  std::string key;
  Rig after;
  bool endsGame = false;
};

void PrintTo(const KeyCase& c, std::ostream* os) {
  *os << c.name;
}

// With a pipe of 3 the end is in row 3's oil; dirt lies below it.
constexpr Rig kSurface{12, 0, 10, 2, 4, 0};
constexpr Rig kDrilling{12, 3, 10, 2, 4, 0};

// Test names by position; the case's own name goes into the trace.
template <typename Case>
std::string caseName(const ::testing::TestParamInfo<Case>& param) {
  // GoogleTest accepts only letters, digits and underscores in these names and needs them unique,
  // so a case name such as "P pumps row 3's oil" cannot serve.
  return "case" + std::to_string(param.index);
}

class KeyTableTest : public CommandLoopTest,
                     public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeyTableTest, KeyDoesWhatItsRowSaysAndNothingElse) {
  const KeyCase& c = GetParam();
  SCOPED_TRACE(c.name);
  setRig(c.before);
  // A key that ends the game gets no Q after it, since that Q would stay on the line and fail the
  // check that every key was taken. After other keys, Q is what makes commandLoop return.
  if (c.endsGame) {
    typeKeys({c.key});
  } else {
    typeKeys({c.key, "Q"});
  }
  commandLoop(door, game);
  EXPECT_EQ(rig(), c.after);
  EXPECT_TRUE(platform.line.in.empty()) << "the loop took every key";
}

// With no pipe down, N gives up the current rig for a spare: spares drop from 4 to 3, and stock
// and dynamite are refilled to 21 and 4. R leaves the rig as it is.
INSTANTIATE_TEST_SUITE_P(
    Surface, KeyTableTest,
    ::testing::Values(
        KeyCase{"Q", kSurface, "Q", kSurface, true},
        KeyCase{"q", kSurface, "q", kSurface, true},
        KeyCase{"N", kSurface, "N", {12, 0, 21, 4, 3, 0}},
        KeyCase{"n", kSurface, "n", {12, 0, 21, 4, 3, 0}},
        KeyCase{"2", kSurface, "2", {12, 1, 9, 2, 4, 0}},
        KeyCase{"6", kSurface, "6", {13, 0, 10, 2, 4, 0}},
        KeyCase{"4", kSurface, "4", {11, 0, 10, 2, 4, 0}},
        KeyCase{"R", kSurface, "R", kSurface},
        KeyCase{"r", kSurface, "r", kSurface},
        // The arrows as terminals send them on the line.
        KeyCase{"right arrow", kSurface, "\x1b[C", {13, 0, 10, 2, 4, 0}},
        KeyCase{"left arrow, application mode",
                kSurface,
                "\x1bOD",
                {11, 0, 10, 2, 4, 0}},
        KeyCase{"down arrow", kSurface, "\x1b[B", {12, 1, 9, 2, 4, 0}}),
    caseName<KeyCase>);

// Sections pulled up return to stock: 8 turns 3 down and 10 in stock into 2 and 11, and R gives 0
// and 13. The section lost to D does not return: the pipe shortens to 2 while the stock stays at
// 10. Pumping row 3 earns 100 and moves no pipe.
INSTANTIATE_TEST_SUITE_P(
    Drilling, KeyTableTest,
    ::testing::Values(
        KeyCase{"Q", kDrilling, "Q", kDrilling, true},
        KeyCase{"q", kDrilling, "q", kDrilling, true},
        KeyCase{"8", kDrilling, "8", {12, 2, 11, 2, 4, 0}},
        KeyCase{"P pumps row 3's oil", kDrilling, "P", {12, 3, 10, 2, 4, 100}},
        KeyCase{"space", kDrilling, " ", {12, 3, 10, 2, 4, 100}},
        KeyCase{"p", kDrilling, "p", {12, 3, 10, 2, 4, 100}},
        KeyCase{"2", kDrilling, "2", {12, 4, 9, 2, 4, 0}},
        KeyCase{"D blasts rows 4 and 3", kDrilling, "D", {12, 2, 10, 1, 4, 0}},
        KeyCase{"d", kDrilling, "d", {12, 2, 10, 1, 4, 0}},
        KeyCase{"R", kDrilling, "R", {12, 0, 13, 2, 4, 0}},
        KeyCase{"r", kDrilling, "r", {12, 0, 13, 2, 4, 0}},
        KeyCase{"up arrow", kDrilling, "\x1b[A", {12, 2, 11, 2, 4, 0}},
        KeyCase{"down arrow", kDrilling, "\x1bOB", {12, 4, 9, 2, 4, 0}}),
    caseName<KeyCase>);

// There is one rig only, because it is both the starting state and the expected result.
struct IgnoredCase {
  const char* name;
  Rig rig;
  std::string key;
};

// Name the cases in test output instead of dumping their bytes.
void PrintTo(const IgnoredCase& c, std::ostream* os) {
  *os << c.name;
}

class IgnoredKeyTest : public CommandLoopTest,
                       public ::testing::WithParamInterface<IgnoredCase> {};

TEST_P(IgnoredKeyTest, LeavesEverythingAsItWasAndSendsNothing) {
  const IgnoredCase& c = GetParam();
  SCOPED_TRACE(c.name);
  setRig(c.rig);
  std::string board = boardPicture(game.board);
  // The length picks the input: two bytes go to the keyboard, everything else to the line. Arrow
  // sequences have three bytes and a lone NUL one, so both take the line. A two-byte key meant for
  // the line would be sent the wrong way.
  if (c.key.size() == 2) {
    platform.console.type(36001,
                          c.key);  // extended keys come from the keyboard
    // Q is timed 20 after the extended key, so the loop meets the extended key first.
    typeKeys({"Q"}, 36021);
  } else {
    typeKeys({c.key, "Q"});
  }
  commandLoop(door, game);
  EXPECT_EQ(rig(), c.rig);
  EXPECT_EQ(boardPicture(game.board), board);
  // This covers the closing Q too, which sends nothing either. The empty queues below show that
  // the key was taken and ignored, not left waiting.
  EXPECT_EQ(platform.line.out, "");
  EXPECT_TRUE(platform.line.in.empty());
  EXPECT_TRUE(platform.console.keys.empty());
}

// Keys containing a NUL are built with an explicit length, because a string made from the bare
// literal would end at the NUL. The cases with a changed rig each break one condition, such as no
// stock, no dynamite or a rig at the edge.
INSTANTIATE_TEST_SUITE_P(
    Keys, IgnoredKeyTest,
    ::testing::Values(
        IgnoredCase{"8 at the surface", kSurface, "8"},
        IgnoredCase{"P at the surface", kSurface, "P"},
        IgnoredCase{"p at the surface", kSurface, "p"},
        IgnoredCase{"space at the surface", kSurface, " "},
        IgnoredCase{"D at the surface", kSurface, "D"},
        IgnoredCase{"d at the surface", kSurface, "d"},
        IgnoredCase{"2 with no pipe in stock", {12, 0, 0, 2, 4, 0}, "2"},
        IgnoredCase{"6 over column 24", {24, 0, 10, 2, 4, 0}, "6"},
        IgnoredCase{"4 over column 1", {1, 0, 10, 2, 4, 0}, "4"},
        IgnoredCase{"a letter at the surface", kSurface, "x"},
        IgnoredCase{"an extended key at the surface", kSurface,
                    std::string("\0G", 2)},
        IgnoredCase{"Enter at the surface", kSurface, "\r"},
        IgnoredCase{"4 with pipe down", kDrilling, "4"},
        IgnoredCase{"6 with pipe down", kDrilling, "6"},
        IgnoredCase{"N with pipe down", kDrilling, "N"},
        IgnoredCase{"n with pipe down", kDrilling, "n"},
        IgnoredCase{
            "2 with pipe down and none in stock", {12, 3, 0, 2, 4, 0}, "2"},
        IgnoredCase{"D with the pipe in row 2", {12, 2, 10, 2, 4, 0}, "D"},
        IgnoredCase{"D with no dynamite", {12, 3, 10, 0, 4, 0}, "D"},
        IgnoredCase{"an extended key with pipe down", kDrilling,
                    std::string("\0S", 2)},
        // Its last byte is D, but the left arrow is one key: no dynamite.
        IgnoredCase{"left arrow with pipe down", kDrilling, "\x1b[D"},
        IgnoredCase{"the keyboard's left arrow with pipe down", kDrilling,
                    std::string("\0K", 2)},
        IgnoredCase{"up arrow at the surface", kSurface, "\x1b[A"},
        IgnoredCase{"a lone ESC at the surface", kSurface, "\x1b"},
        IgnoredCase{"a NUL byte with pipe down", kDrilling,
                    std::string("\0", 1)}),
    caseName<IgnoredCase>);

TEST_F(CommandLoopTest, RigStepsOneColumnAndStopsAtTheEdges) {
  setRig(kSurface);
  // The column goes from 12 to 13, back to 12 and on to 11, which is also the starting point of
  // the next part.
  typeKeys({"6", "4", "4"});
  typeKeys({"Q"}, 36100);
  commandLoop(door, game);
  EXPECT_EQ(game.state.rigColumn, 11);
  // Right to column 13 (left edge 39), then left to 12 (36) and 11 (33).
  EXPECT_EQ(platform.line.out,
            "\x1b[4;37H\x1b[37;40;1m   \xD1\x1b[1A\x1b[2D   \xB3 \x1b[1B"
            "\x1b[3D\xCD\xCA\xCA\xD1 \x1b[5;3H"
            "\x1b[4;36H\x1b[37;40;1m \xD1\x1b[1A \xB3   \x1b[1B\x1b[5D"
            "\xCD\xCA\xCA\xD1   \x1b[5;3H"
            "\x1b[4;33H\x1b[37;40;1m \xD1\x1b[1A \xB3   \x1b[1B\x1b[5D"
            "\xCD\xCA\xCA\xD1   \x1b[5;3H");

  // The counts below look at all output since the last clear, so each part starts with an empty
  // record.
  platform.line.out.clear();
  // Fourteen presses from column 11: thirteen reach column 24 and the last is ignored. Three
  // blanks before \xD1 mark a step to the right; a step to the left has only one.
  typeKeys({"6", "6", "6", "6", "6", "6", "6", "6", "6", "6", "6", "6", "6",
            "6", "Q"},
           36200);
  commandLoop(door, game);
  EXPECT_EQ(game.state.rigColumn, 24);
  EXPECT_EQ(sentCount("\x1b[37;40;1m   \xD1"), 13) << "13 steps from 11 to 24";

  platform.line.out.clear();
  setRig({2, 0, 10, 2, 4, 0});
  // Only the first press moves the rig. Each step to the left sends "\e[5D" once, so a single
  // match means the other two drew nothing.
  typeKeys({"4", "4", "4", "Q"}, 36500);
  commandLoop(door, game);
  EXPECT_EQ(game.state.rigColumn, 1);
  EXPECT_EQ(sentCount("\x1b[5D"), 1) << "one step from 2 to 1";
}

TEST_F(CommandLoopTest, RefreshPullsThePipeUpEvenOnABoardWithoutOil) {
  useBoard({});  // no oil anywhere
  // Ten sections down and 11 in stock must add up to 21 after the refresh. Withdrawing the last
  // section by hand on a board without oil would instead ring three bells, add a rig and deal a
  // new board.
  setRig({7, 10, 11, 2, 4, 0});
  typeKeys({"R", "Q"});
  commandLoop(door, game);
  EXPECT_EQ(rig(), (Rig{7, 0, 21, 2, 4, 0}))
      << "all ten sections back, no free rig for the empty board";
  EXPECT_EQ(bells(), 0);
  EXPECT_EQ(boardPicture(game.board), pictureOf({}));

  // Cleared screen, sea line, board rows 6-23, the bars, the rig at rest,
  // then the status line from money onward.
  std::vector<std::string> writes = serialWrites();
  ASSERT_GE(writes.size(), 24u);
  EXPECT_EQ(writes[0], "\x1b[0m\x1b[2J\r");
  size_t sea = 1;
  // rfind with position 0 can match only at the very start, so it works as a prefix test.
  while (sea < writes.size() && writes[sea].rfind("\x1b[5;1H", 0) != 0)
    ++sea;
  // The checks below read up to sea + 22. This also stops the test when no sea line was found, as
  // sea then equals the number of writes.
  ASSERT_LT(sea + 23, writes.size());
  for (int row = 6; row <= 23; ++row) {
    EXPECT_EQ(
        writes[sea + row - 5].rfind("\x1b[" + std::to_string(row) + ";1H", 0),
        0u)
        << row;
  }
  EXPECT_EQ(writes[sea + 19].rfind("\x1b[24;3H", 0), 0u);
  EXPECT_EQ(writes[sea + 20].rfind("\x1b[2;1H", 0), 0u);
  // Column 7 puts the left edge of the rig at screen column 21.
  EXPECT_EQ(writes[sea + 21],
            "\x1b[4;21H\x1b[37;40;1m \xD1\x1b[1A \xB3 \x1b[1B\x1b[3D"
            "\xCD\xCA\xCA\xD1 \x1b[5;3H");
  EXPECT_EQ(writes[sea + 22], "\x1b[1;66H\x1b[40;32;1m$ 0\x1b[5;3H");
}

TEST_F(CommandLoopTest, KeyTypedDuringTheRedrawIsNoCommand) {
  setRig(kSurface);
  // R and 6 arrive together, so the 6 is already waiting when the redraw runs. If it were kept as
  // a command, the rig would end over column 13. Q is timed well after the redraw so that it still
  // counts.
  platform.line.type(36001, "R6");  // the 6 waits while the screen redraws
  typeKeys({"Q"}, 36100);
  commandLoop(door, game);
  EXPECT_EQ(game.state.rigColumn, 12);
}

TEST_F(CommandLoopTest, QuitMidDrillingEndsTheGameAtOnce) {
  setRig({12, 3, 10, 2, 4, 4500});
  // The first 2 lowers the pipe from 3 to 4 and the stock from 10 to 9. Q then ends the game with
  // the pipe still down and the money kept, and the last two keys stay on the line.
  typeKeys({"2", "Q", "2", "2"});
  commandLoop(door, game);
  EXPECT_EQ(rig(), (Rig{12, 4, 9, 2, 4, 4500}));
  EXPECT_EQ(platform.line.in.size(), 2u) << "keys after Q are not taken";
}

}  // namespace
