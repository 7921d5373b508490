// One whole visit on the caller's line, played from the title menu: a level
// is chosen, a board is dealt from scripted draws, and the caller drills,
// pumps, drops dynamite, loses one rig to natural gas and one to a smiley
// face, gives up the rest, and quits through the high-score viewer. Every
// text that reaches the caller from the level key on is checked in order,
// then the game's end state and the caller's record in PELKORN.DAT.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "game/board.h"
#include "tests/scenario/expected_texts.h"
#include "tests/support/door_fixture.h"
#include "visit/title_menu.h"

namespace {

using namespace caller_texts;

struct Cell {
  int column = 0;
  int row = 0;
};

// One write to the caller's line as the test expects it. An open write is
// one whose middle the door may choose (the title's credits lines): only
// its beginning and its end are fixed.
struct Text {
  std::string head;
  std::string tail;
  bool open = false;
};

Text drawing(std::string bytes) {
  return {std::move(bytes) + kPark, "", false};
}
Text raw(std::string bytes) {
  return {std::move(bytes), "", false};
}
Text openDrawing(std::string head) {
  return {std::move(head), kPark, true};
}

// What one key (or the start) makes the door send. A joined step compares
// its texts with the bytes of however many writes carry them.
struct Step {
  std::string name;
  std::vector<Text> texts;
  bool joined = false;
};

// ---- The board to deal --------------------------------------------------
//
// Board columns 10 to 13 hold what the game needs; the other oil lies away
// from them, in columns 1-8 and 15-24 of the upper band and in rows 13-16 of
// the lower band, and the other rocks in rows 17 and 19.
//
//   column  10    11    12    13    14        rows 1-6
//     1     sea   sea   sea   sea   sea
//     2     dirt  dirt  dirt  dirt  dirt
//     3     dirt  dirt  dirt  oil   dirt
//     4     oil   dirt  oil   oil   dirt
//     5     oil   oil   oil   dirt  dirt
//     6     dirt  rock  rock  dirt  dirt
//
// Rig 1 drills column 12 to row 4 and pumps (12,4), (13,4) and (13,3). Its
// dynamite falls through the oil of row 5 and goes off on the rock of row 6.
// Drilling on into the blasted rows sets off the gas in row 6. Rig 2 moves
// to column 11, drills to row 5, grinds a section on the rock of row 6, and
// pumps (10,4) and (10,5) through the caverns rig 1 emptied, where the
// smiley face shows up in (10,5).
std::vector<Cell> upperOil() {
  std::vector<Cell> cells = {{12, 4}, {12, 5}, {13, 3}, {13, 4},
                             {11, 5}, {10, 4}, {10, 5}};
  for (int row = 3; row <= 12 && cells.size() < 90; ++row) {
    for (int column = 1; column <= 24 && cells.size() < 90; ++column) {
      bool nearTheRigs = column >= 9 && column <= 14;
      if (!nearTheRigs && (column + row) % 2 == 0)
        cells.push_back({column, row});
    }
  }
  return cells;
}

std::vector<Cell> lowerOil() {
  std::vector<Cell> cells;
  for (int row = 13; row <= 19 && cells.size() < 90; ++row) {
    for (int column = 1; column <= 24 && cells.size() < 90; ++column)
      cells.push_back({column, row});
  }
  return cells;
}

std::vector<Cell> rocks() {
  std::vector<Cell> cells = {{12, 6}, {11, 6}};
  for (int k = 1; k <= 9; ++k) {
    cells.push_back({2 * k - 1, 17});
    cells.push_back({2 * k, 19});
  }
  return cells;
}

// The draw that makes nextInRange(low, high) give value: the middle of
// value's share of [0, 1).
double drawFor(int value, int low, int high) {
  return (value - low + 0.5) / (high - low + 1);
}

void scriptCell(std::deque<double>* draws, Cell cell, int firstRow,
                int lastRow) {
  draws->push_back(drawFor(cell.column, 1, 24));
  draws->push_back(drawFor(cell.row, firstRow, lastRow));
}

// The draws of the whole deal, with three cells chosen again: an upper
// cavern that already holds oil, a rock on oil and a rock on rock.
std::deque<double> dealDraws() {
  std::deque<double> draws;
  std::vector<Cell> upper = upperOil();
  for (size_t i = 0; i < upper.size(); ++i) {
    if (i == 1)
      scriptCell(&draws, upper[0], 3, 12);  // taken: choose again
    scriptCell(&draws, upper[i], 3, 12);
  }
  for (Cell cell : lowerOil())
    scriptCell(&draws, cell, 13, 19);
  std::vector<Cell> rockCells = rocks();
  for (size_t i = 0; i < rockCells.size(); ++i) {
    if (i == 0)
      scriptCell(&draws, {1, 13}, 4, 19);  // oil: choose again
    if (i == 2)
      scriptCell(&draws, rockCells[0], 4, 19);  // rock: choose again
    scriptCell(&draws, rockCells[i], 4, 19);
  }
  return draws;
}

// ---- Helpers for comparing --------------------------------------------

bool matches(const Text& text, const std::string& actual) {
  if (!text.open)
    return actual == text.head;
  return actual.size() >= text.head.size() + text.tail.size() &&
         actual.compare(0, text.head.size(), text.head) == 0 &&
         actual.compare(actual.size() - text.tail.size(), text.tail.size(),
                        text.tail) == 0;
}

// Compares the steps with the writes from the first one on; stops at the
// first step that differs, since everything after it would be out of step.
void expectSteps(const std::vector<Step>& steps,
                 const std::vector<std::string>& writes, size_t from) {
  size_t next = from;
  for (const Step& step : steps) {
    for (size_t t = 0; t < step.texts.size(); ++t) {
      const Text& text = step.texts[t];
      std::string actual;
      if (step.joined) {
        while (next < writes.size() && actual.size() < text.head.size())
          actual += writes[next++];
      } else if (next < writes.size()) {
        actual = writes[next++];
      }
      if (!matches(text, actual)) {
        ADD_FAILURE() << "step \"" << step.name << "\", text " << t + 1
                      << " of " << step.texts.size() << " (write " << next - 1
                      << ")\n  expected: "
                      << ::testing::PrintToString(text.head)
                      << (text.open
                              ? " ... " + ::testing::PrintToString(text.tail)
                              : std::string())
                      << "\n    actual: " << ::testing::PrintToString(actual);
        return;
      }
    }
  }
  EXPECT_EQ(next, writes.size()) << "the caller received more than expected";
}

// ---- The scenario ------------------------------------------------------

constexpr double kStart = 36000;      // 10:00:00, the menu is drawn
constexpr double kKeyGap = 5;         // seconds between two keys
constexpr double kBellSeconds = 0.9;  // every bell waits this long
constexpr double kVisitSeconds = 45 * 60 + 30;

class ScriptedGame : public ::testing::Test, public DoorFixture {
 protected:
  ScriptedGame() {
    makeRemote();
    door.config.sysopFirstName = "John";
    door.config.sysopLastName = "Smith";
    platform.clock.now = kStart;
    door.clock.startTime = kStart;
    door.clock.endTime = kStart + kVisitSeconds;
    door.clock.idleDeadline = kStart + 300;
  }

  // Types the next key on the caller's line; returns when it arrives.
  double type(const std::string& key) {
    keyTime += kKeyGap;
    platform.line.type(keyTime, key);
    return keyTime;
  }

  // The whole minutes the door shows at a clock check at time t.
  int minutesAt(double t) const {
    return static_cast<int>(std::floor((door.clock.endTime - t) / 60));
  }

  // The status line from money on, with the time field.
  std::vector<Text> status(long long money, int rigs, int sticks, int sections,
                           int minutes) const {
    return {drawing(moneyField(money)), drawing(spareRigsField(rigs)),
            drawing(dynamiteField(sticks)), drawing(pipeStockField(sections)),
            drawing(timeField(minutes))};
  }

  std::vector<Text> pipeStatus(int sections, int minutes) const {
    return {drawing(pipeStockField(sections)), drawing(timeField(minutes))};
  }

  // A new rig over column 12 after the one whose left edge was oldEdge.
  std::vector<Text> nextRig(int oldEdge, long long money, int rigs,
                            int minutes) const {
    std::vector<Text> texts = {drawing(eraseRig(oldEdge)), raw(kBell),
                               drawing(rig(36))};
    for (Text& text : status(money, rigs, 4, 21, minutes))
      texts.push_back(std::move(text));
    return texts;
  }

  // The title menu as the caller receives it after a clear.
  std::vector<Text> titleMenuTexts(int minutes) const {
    return {
        raw(kClear),
        raw(kStatusBarSend),
        openDrawing("\x1b[40m\x1b[2;28H\x1b[0;1;32mP E L K O R N    O I L"
                    "\x1b[4;30H\x1b[31m"),
        openDrawing("\x1b[6;24H\x1b[34m"),
        drawing("\x1b[8;28H\x1b[33mSelect Difficulty Level\x1b[0m"),
        drawing("\x1b[10;30H\x1b[33;1m[\x1b[37m1\x1b[33m]  -  Beginner\x1b[0m"),
        drawing("\x1b[11;30H\x1b[33m[\x1b[37m2\x1b[33m]  -  Novice"),
        drawing("\x1b[12;30H\x1b[33m[\x1b[37m3\x1b[33m]  -  Intermediate"),
        drawing("\x1b[13;30H\x1b[33m[\x1b[37m4\x1b[33m]  -  Advanced"),
        drawing("\x1b[14;30H\x1b[33m[\x1b[37m5\x1b[33m]  -  Expert"),
        drawing("\x1b[15;30H\x1b[33m[\x1b[37m6\x1b[33m]  -  Beyond Expert"),
        drawing("\x1b[16;30H\x1b[33m[\x1b[37m7\x1b[33m]  -  Impossible"),
        drawing("\x1b[17;30H\x1b[33m[\x1b[37m8\x1b[33m]  -  Insane!"),
        drawing("\x1b[21;28H\x1b[33;1m Time Remaining  [\x1b[37;1m" +
                std::to_string(minutes) + "\x1b[33;1m]"),
        drawing("\x1b[19;12H\x1b[33;1mPress  [\x1b[37mI\x1b[33m] For "
                "Instructions, [\x1b[37mV\x1b[33m] View Scores, "
                "[\x1b[37mQ\x1b[33m] to Quit\x1b[0m"),
        drawing("\x1b[23;28H\x1b[33;1mYour Sysop is \x1b[34mJohn Smith"),
    };
  }

  // The deal of level 1 as it is drawn, and the first rig.
  std::vector<Text> dealTexts(int minutes) const {
    std::vector<Text> texts = {raw(kClear), raw(kStatusBarSend),
                               drawing(kSeaLine)};
    for (int screenRow = 6; screenRow <= 23; ++screenRow)
      texts.push_back(drawing(dirtRow(screenRow)));
    for (Cell cell : upperOil())
      texts.push_back(drawing(oilCavern(cell.column, cell.row)));
    for (Cell cell : lowerOil())
      texts.push_back(drawing(oilCavern(cell.column, cell.row)));
    for (Cell cell : rocks())
      texts.push_back(drawing(rock(cell.column, cell.row)));
    texts.push_back(drawing(kCommandBar));
    texts.push_back(drawing(levelBar(1)));
    for (Text& text : nextRig(36, 0, 4, minutes))
      texts.push_back(std::move(text));
    return texts;
  }

  double keyTime = kStart;
};

TEST_F(ScriptedGame, LevelOneFromTheMenuToTheClosingScreen) {
  random.scripted = dealDraws();
  // The draws of the game itself, in the order they are asked for.
  random.scripted.push_back(0.5);    // pump 1, (13,4): no smiley
  random.scripted.push_back(0.5);    // drilling into (12,5): no gas
  random.scripted.push_back(0.03);   // drilling into (12,6): gas
  random.scripted.push_back(0.5);    // pump 2, (10,4): no smiley
  random.scripted.push_back(0.005);  // pump 2, (10,5): a smiley face

  std::vector<Step> steps;
  auto step = [&](std::string name, std::vector<Text> texts) {
    steps.push_back({std::move(name), std::move(texts)});
  };
  auto join = [](std::vector<Text> a, const std::vector<Text>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };

  step("title menu", titleMenuTexts(minutesAt(kStart)));

  int m = minutesAt(type("1"));
  step("1: level 1 is dealt, the first rig stands", dealTexts(m));

  // ---- Rig 1 over column 12: left edge 36, pipe in screen column 39.
  m = minutesAt(type("2"));
  step("rig 1, 2: the first section, into the sea",
       join({drawing(pipeHead(39))},
            join(pipeStatus(20, m), {drawing(pipeSection(5, 39))})));
  m = minutesAt(type("2"));
  step("rig 1, 2: into row 2",
       join(pipeStatus(19, m), {drawing(pipeSection(6, 39))}));
  m = minutesAt(type("2"));
  step("rig 1, 2: into row 3",
       join(pipeStatus(18, m), {drawing(pipeSection(7, 39))}));
  m = minutesAt(type("2"));
  step("rig 1, 2: into the oil of row 4",
       join(pipeStatus(17, m), {drawing(pipeSection(8, 39))}));

  m = minutesAt(type("P"));
  step("rig 1, P: row 3, then row 4 around the pipe, then (13,4)",
       join({drawing(pumpedCell(13, 3)), drawing(pumpedPipeCell(12, 4)),
             drawing(pumpedCell(13, 4)), raw(kBell)},
            status(500, 4, 4, 17, m)));

  m = minutesAt(type("D"));
  step(
      "rig 1, D: the stick falls through the pipe and the oil of row 5, "
      "and goes off on the rock of row 6",
      join({drawing(pipeHeadRed(39)), drawing(pipeHead(39)),
            drawing(stick(5, 39)), drawing(pipeSection(5, 39)),
            drawing(stick(6, 39)), drawing(pipeSection(6, 39)),
            drawing(stick(7, 39)), drawing(pipeSection(7, 39)),
            drawing(stick(8, 39)), drawing(pipeSection(8, 39)),
            drawing(stick(9, 39)), drawing(oilCentre(9, 39)),
            drawing(stick(10, 39)), drawing(explosionFire(10, 39)),
            drawing(explosionClear(10, 39)), drawing(dynamiteField(3))},
           pipeStatus(17, m)));

  m = minutesAt(type("2"));
  step("rig 1, 2: into the emptied row 5, no gas",
       join(pipeStatus(16, m), {drawing(pipeSection(9, 39))}));

  m = minutesAt(type("2"));
  step("rig 1, 2: gas explodes in row 6; the blow-out; rig 2",
       join(join(pipeStatus(15, m),
                 {drawing(explosionFire(10, 39)),
                  drawing(explosionClear(10, 39)),
                  drawing(flare(9, 39, kBehindEmpty)),
                  drawing(flare(8, 39, kBehindEmpty)),
                  drawing(flare(7, 39, kBehindDirt)),
                  drawing(flare(6, 39, kBehindDirt)),
                  drawing(flare(5, 39, kBehindSea)), drawing(wreckedDeck(36)),
                  drawing(gusher(36)), drawing(gusherGone(36))}),
            nextRig(36, 500, 3, m)));

  // ---- Rig 2 moves to column 11: left edge 33, pipe in screen column 36.
  type("4");
  step("rig 2, 4: one column left", {drawing(rigStepLeft(33))});
  m = minutesAt(type("2"));
  step("rig 2, 2: into the sea",
       join({drawing(pipeHead(36))},
            join(pipeStatus(20, m), {drawing(pipeSection(5, 36))})));
  for (int row = 2; row <= 5; ++row) {
    m = minutesAt(type("2"));
    step("rig 2, 2: into row " + std::to_string(row),
         join(pipeStatus(21 - row, m), {drawing(pipeSection(row + 4, 36))}));
  }
  m = minutesAt(type("2"));
  step("rig 2, 2: the rock of row 6 grinds the section up",
       join(pipeStatus(15, m), {raw(kBell)}));

  m = minutesAt(type(" "));
  step(
      "rig 2, space: (10,4) is paid, the smiley face shows up in (10,5); "
      "the blow-out; rig 3",
      join({drawing(pumpedCell(10, 4)), drawing(pumpedCell(10, 5)),
            drawing(smiley(10, 5)), drawing(flare(9, 36, kBehindOil)),
            drawing(flare(8, 36, kBehindDirt)),
            drawing(flare(7, 36, kBehindDirt)),
            drawing(flare(6, 36, kBehindDirt)),
            drawing(flare(5, 36, kBehindSea)), drawing(wreckedDeck(33)),
            drawing(gusher(33)), drawing(gusherGone(33))},
           nextRig(33, 500, 2, m)));

  // ---- Rig 3 over column 12 again.
  m = minutesAt(type("2"));
  step("rig 3, 2: into the sea",
       join({drawing(pipeHead(39))},
            join(pipeStatus(20, m), {drawing(pipeSection(5, 39))})));
  type("D");
  step("rig 3, D with one section down: nothing", {});
  m = minutesAt(type("8"));
  step("rig 3, 8: the pipe comes up",
       join({drawing(seaCentre(5, 39))},
            join(pipeStatus(21, m), {drawing(rigHub(39))})));
  m = minutesAt(type("N"));
  step("rig 3, N: rig 4", nextRig(36, 500, 1, m));
  m = minutesAt(type("n"));
  step("rig 4, n: rig 5, the last", nextRig(36, 500, 0, m));
  double lastRig = type("N");
  step("rig 5, N: no rig is left, back to the title menu",
       join({drawing(eraseRig(36)), raw(kBell)},
            titleMenuTexts(minutesAt(lastRig + kBellSeconds))));

  // ---- Quitting: the scores of level 1, then the closing screen.
  type("Q");
  const std::string rule = "\x1b[31;1m" + std::string(14, ' ') +
                           copies(20, '\xC4') + std::string(10, ' ') +
                           copies(20, '\xC4');
  step("Q: the high scores of level 1",
       {raw(kClear), raw(kStatusBarSend),
        raw("\x1b[1;28H\x1b[34;1mP E L K O R N     O I L\r\n\r"),
        raw("\x1b[3;29H\x1b[33;1mLEVEL  1  HIGH SCORES\x1b[4;1H\r\n\r"),
        raw(rule + "\r\n\r")});
  steps.push_back({"the score row: rank, name, amount",
                   {raw("\x1b[32;1m           1  JOE CALLER          " +
                        std::string(18, ' ') + "        $500\r\r\n\r")},
                   true});
  step("the viewer's prompt",
       {drawing("\x1b[23;12H\x1b[33;1mSelect Level To View [\x1b[37;1m1...8"
                "\x1b[33;1m] or Press [\x1b[37;1mENTER\x1b[33;1m] to Quit:")});
  type("\r");
  step("Enter: the closing screen",
       {raw(kClear), raw(kStatusBarSend),
        drawing("\x1b[18;20H\x1b[36;1mReturning to \x1b[37;1m THE OIL WELL "
                "\x1b[0m\x1b[33;1m...... \x1b[0m")});

  EXPECT_EQ(runToTheEnd([&] { titleMenu(visit); }), 0);

  expectSteps(steps, platform.writesTo('S'), 0);
  EXPECT_TRUE(random.scripted.empty())
      << random.scripted.size() << " scripted draws were not used";
  EXPECT_TRUE(platform.line.in.empty()) << "a key was not taken";
  // In a remote run the bells ring on the caller's side only.
  EXPECT_EQ(platform.console.out.find('\a'), std::string::npos);
  // The console's copy of every cleared screen: the clear, then at once
  // its minutes field (three columns), then the status bar.
  std::vector<std::string> console = platform.writesTo('C');
  int consoleClears = 0;
  for (size_t i = 0; i + 1 < console.size(); ++i) {
    if (console[i] != "\x1b[0m\x1b[2J\r\n")
      continue;
    ++consoleClears;
    const std::string& next = console[i + 1];
    EXPECT_EQ(next.size(), 32u) << "after clear " << consoleClears;
    EXPECT_EQ(next.substr(0, 18), "\x1b[25;76H\x1b[37;44;1m");
    EXPECT_EQ(next.substr(21), "\x1b[40m\x1b[1;1H");
  }
  int lineClears = 0;
  for (const std::string& text : platform.writesTo('S'))
    lineClears += text == kClear ? 1 : 0;
  EXPECT_EQ(consoleClears, lineClears);
  EXPECT_GT(consoleClears, 0);

  // The game's end: the money of the first pump (the smiley took back the
  // second), no rig left, the pipe and the dynamite of the last rig unused.
  const GameState& state = game.state;
  EXPECT_EQ(state.level, 1);
  EXPECT_EQ(state.money, 500);
  EXPECT_EQ(scores.bestScore, 500.0);
  EXPECT_EQ(state.spareRigs, -1);
  EXPECT_EQ(state.moneyBonuses, 0);
  EXPECT_EQ(state.rigColumn, 12);
  EXPECT_EQ(state.pipeLength, 0);
  EXPECT_EQ(state.pipeStock, 21);
  EXPECT_EQ(state.dynamite, 4);
  EXPECT_EQ(scores.levelNumber, 1);

  // The cells the game changed.
  const Board& board = game.board;
  EXPECT_EQ(board.cells[13][3], cellEmpty);
  EXPECT_EQ(board.cells[12][4], cellEmpty);
  EXPECT_EQ(board.cells[13][4], cellEmpty);
  EXPECT_EQ(board.cells[12][5], cellEmpty);  // its oil lost to the blast
  EXPECT_EQ(board.cells[12][6], cellEmpty);  // the rock blasted away
  EXPECT_EQ(board.cells[10][4], cellEmpty);
  EXPECT_EQ(board.cells[10][5], cellSmiley);
  EXPECT_EQ(board.cells[11][5], cellOil);  // the pump ended before it
  EXPECT_EQ(board.cells[11][6], cellRock);
  EXPECT_EQ(board.cells[12][3], cellDirt);

  // The caller's record: the name, level 1, 500 dollars on level 1 in
  // Microsoft Binary Format, every other level zero.
  ASSERT_EQ(platform.files.contents.count("PELKORN.DAT"), 1u);
  const std::string& file = platform.files.contents["PELKORN.DAT"];
  std::string record = "JOE CALLER          ";
  record += std::string("\x01\x00", 2);
  record += std::string("\x00\x00\x00\x00\x00\x00\x7A\x89", 8) + "  ";
  const int widths[] = {11, 15, 13, 12, 10, 10, 10};
  for (int width : widths)
    record += std::string(8, '\0') + std::string(width - 8, ' ');
  ASSERT_EQ(record.size(), 113u);
  EXPECT_EQ(file, record);
}

}  // namespace
