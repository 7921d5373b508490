// Bytes and writes on the caller's line, drawing by drawing, on the fake
// platform: the engine's operations run in-process and the bytes the caller
// receives are held against the screen's fixed texts, which are written out
// literally here (an independent copy, not the door's builders). Prints the
// byte count of each drawing with its time at 2400 and 14400 bits per second,
// and the write calls per text on each channel.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_report.h"
#include "door/door.h"
#include "door/ending.h"
#include "game/board.h"
#include "game/command_loop.h"
#include "game/drilling.h"
#include "game/game_state.h"
#include "game/hazards.h"
#include "game/new_board.h"
#include "game/new_game.h"
#include "game/pumping.h"
#include "game/random_source.h"
#include "game/rigs.h"
#include "scores/score_file.h"
#include "scores/score_viewer.h"
#include "tests/support/fake_platform.h"
#include "visit/title_menu.h"
#include "visit/visit.h"

namespace {

// ---- The fixed texts ------------------------------------------------------

constexpr char kPark[] = "\x1b[5;3H";
constexpr int kLevel = 1;  // visible rocks, 4 sticks, 21 sections a rig
constexpr char kMinutes[] = "42";
constexpr char kSysopFirst[] = "Sam";
constexpr char kSysopLast[] = "Sysop";

std::string at(int row, int column) {
  return "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
}

std::string times(char glyph, int count) {
  return count > 0 ? std::string(static_cast<size_t>(count), glyph) : "";
}

int screenRow(int boardRow) {
  return boardRow + 4;
}
int rigLeft(int rigColumn) {
  return 3 * rigColumn;
}
int pipeColumn(int rigColumn) {
  return 3 * rigColumn + 3;
}

std::string moneyField(long long money) {
  return "\x1b[1;66H\x1b[40;32;1m$ " + std::to_string(money);
}
std::string rigsField(int rigs) {
  return "\x1b[1;3H\x1b[40;37;1m" + times('\xE3', rigs) + " ";
}
std::string dynamiteField(int sticks) {
  return "\x1b[1;19H\x1b[40;31;1m" + times('\xDD', sticks) + " ";
}
std::string pipeField(int sections) {
  return "\x1b[1;34H\x1b[40;33m" + times('\xBA', sections) + " ";
}
std::string timeField() {
  std::string minutes = kMinutes;
  return "\x1b[24;76H\x1b[44;37;1m" + minutes +
         std::string(3 - minutes.size(), ' ');
}

std::string rigAtRest(int rigColumn) {
  return "\x1b[4;" + std::to_string(rigLeft(rigColumn)) +
         "H\x1b[37;40;1m \xD1\x1b[1A \xB3 \x1b[1B\x1b[3D\xCD\xCA\xCA\xD1 ";
}
std::string rigErased(int rigColumn) {
  return "\x1b[4;" + std::to_string(rigLeft(rigColumn)) +
         "H\x1b[40;1m  \x1b[1A  \x1b[1B\x1b[3D     ";
}
std::string rigStepRight(int newColumn) {
  return "\x1b[4;" + std::to_string(rigLeft(newColumn) - 2) +
         "H\x1b[37;40;1m   \xD1\x1b[1A\x1b[2D   \xB3 \x1b[1B\x1b[3D\xCD\xCA\xCA"
         "\xD1 ";
}
std::string rigStepLeft(int newColumn) {
  return "\x1b[4;" + std::to_string(rigLeft(newColumn)) +
         "H\x1b[37;40;1m \xD1\x1b[1A \xB3   \x1b[1B\x1b[5D\xCD\xCA\xCA\xD1   ";
}
std::string pipeHead(int rigColumn, bool red) {
  return "\x1b[4;" + std::to_string(pipeColumn(rigColumn)) +
         (red ? "H\x1b[31;40;1m\xCE" : "H\x1b[37;40;1m\xCE");
}
std::string pipeSection(int rigColumn, int boardRow) {
  return at(screenRow(boardRow), pipeColumn(rigColumn)) + "\x1b[47;37m\xBA";
}

// Whole-cell texts on the board, behind a blow-out, and the centre texts.
std::string boardCell(CellCode code) {
  switch (code) {
  case cellDirt:
    return "\x1b[43;33;1m\xB0\xB0\xB0";
  case cellOil:
    return "\x1b[40;33m   ";
  case cellEmpty:
    return "\x1b[46;36m\xDB\xDB\xDB";
  case cellRock:
    return "\x1b[45;35m\xD8\xD8\xD8";
  case cellHiddenRock:  // nothing on the line tells it from dirt
    return "\x1b[43;33;1m\xB0\xB0\xB0";
  case cellSmiley:
    return "\x1b[46;36m\xDB\x1b[47;31;5m\x02\x1b[0m\x1b[46;36;1m\xDB";
  default:
    return "";
  }
}
std::string blowOutCell(CellCode code) {
  switch (code) {
  case cellDirt:
    return "\x1b[43;33;1m\xB0\xB0\xB0";
  case cellOil:
    return "\x1b[40;33m   ";
  case cellEmpty:
    return "\x1b[46;36;1m\xDB\xDB\xDB";
  case cellSea:
    return "\x1b[43;34m\xDB\xDB\xDB";
  default:
    return "";
  }
}
std::string centre(CellCode code) {
  switch (code) {
  case cellDirt:
    return "\x1b[43;33;1m\xB0";
  case cellOil:
    return "\x1b[40;33m ";
  case cellEmpty:
    return "\x1b[46;36m\xDB";
  case cellSea:
    return "\x1b[43;34m\xDB";
  default:
    return "";
  }
}

std::string commandBar() {
  return "\x1b[24;3H\x1b[37;44;1m [Q]uit  [N]ew Oil Rig  [P]ump  [D]ynamite  "
         "2,4,6,8=Rig  [R]efresh  Time=   \x1b[1;1H";
}
std::string levelBar(int level) {
  return "\x1b[2;1H\x1b[36;40m  " + times('\xCD', 31) + "\xB5 LEVEL " +
         std::to_string(level) + " \xC6" + times('\xCD', 34);
}
std::string seaLine() {
  return "\x1b[5;1H\x1b[40m  \x1b[43;34;1m" + times('\xDB', 76) + "\x1b[0m";
}
std::string dirtRow(int row) {
  return "\x1b[" + std::to_string(row) + ";1H\x1b[40m  \x1b[43;33;1m" +
         times('\xB0', 76);
}

// ---- What the caller should receive ---------------------------------------

// The texts of one drawing: their bytes on the line, and how many texts go
// to each channel (a bell goes to the line alone; the console alone gets
// the status bar and the minutes of the clock check).
struct Expected {
  std::string line;
  int lineTexts = 0;
  int consoleTexts = 0;
  bool anyOrder = false;  // texts placed in random order (a new board)
};

// A text through sendText: both channels, with the cursor park.
void send(Expected& e, const std::string& text) {
  e.line += text + kPark;
  ++e.lineTexts;
  ++e.consoleTexts;
}
// The bell: BEL and the line end, to the caller alone.
void bell(Expected& e) {
  e.line += "\a\r";
  ++e.lineTexts;
}
// clearScreen: the clear with its line end on both, the clock's minutes and
// the status bar on the console alone, then the park text on both.
void clear(Expected& e) {
  e.line += "\x1b[0m\x1b[2J\r";
  e.line += std::string("\x1b[5;3H\x1b[40m") + kPark;
  e.lineTexts += 2;
  e.consoleTexts += 4;
}
void status(Expected& e, const GameState& game) {
  send(e, moneyField(game.money));
  send(e, rigsField(game.spareRigs));
  send(e, dynamiteField(game.dynamite));
  send(e, pipeField(game.pipeStock));
  send(e, timeField());
}
void pipeStatus(Expected& e, int sections) {
  send(e, pipeField(sections));
  send(e, timeField());
}

// ---- Running a drawing ----------------------------------------------------

// A remote door on the fake platform, in a game of kLevel.
struct Bench {
  FakePlatform platform;
  RandomSource random;
  Visit visit{platform.seams(), random};
  Door& door = visit.door;
  Game& game = visit.game;
  ScoreState& scores = visit.scores;

  Bench() {
    DoorConfig& config = door.config;
    config.linkMode = LinkMode::kRemote;
    config.commPort = "COM1:";
    config.callerName = "BENCH CALLER";
    config.sysopFirstName = kSysopFirst;
    config.sysopLastName = kSysopLast;
    config.portSpeed = "2400";
    config.minutesLeft = kMinutes;
    door.clock.startTime = platform.clock.now;
    // Half a minute into the 43rd minute: the clock check shows 42.
    door.clock.endTime = platform.clock.now + 42.5 * 60;
    door.clock.idleDeadline = platform.clock.now + 1e6;
    door.fileFaults = FileFaults::kEndTheVisit;
    platform.line.isOpen = true;

    LevelSettings settings = levelSettings(kLevel);
    GameState& state = game.state;
    state.level = kLevel;
    state.dynamitePerRig = settings.dynamitePerRig;
    state.pipePerRig = settings.pipePerRig;
    state.spareRigs = 4;
    state.rigColumn = 12;
    state.pipeStock = settings.pipePerRig;
    state.dynamite = settings.dynamitePerRig;
    fillBoard();
  }

  // Sea on row 1, dirt below, and one cavern far from the rig, so the board
  // holds oil and no free rig is given.
  void fillBoard() {
    for (int column = 1; column <= kBoardColumns; ++column) {
      game.board.cells[column][1] = cellSea;
      for (int row = 2; row <= kBoardRows; ++row) {
        game.board.cells[column][row] = cellDirt;
      }
    }
    game.board.cells[2][15] = cellOil;
  }

  // Pipe in the rig's column down to board row `length`.
  void lowerPipe(int length) {
    game.state.pipeLength = length;
    game.state.pipeStock = game.state.pipePerRig - length;
  }
};

struct Result {
  std::string name;
  std::string line;    // bytes the caller received
  int lineWrites = 0;  // write calls on the line
  int consoleWrites = 0;
  Expected expected;
};

Result run(const std::string& name, Bench& bench,
           const std::function<void(Expected&)>& expect,
           const std::function<void()>& act) {
  Result result;
  result.name = name;
  expect(result.expected);  // from the state before the drawing
  bench.platform.writes.clear();
  bench.platform.line.out.clear();
  try {
    act();
  } catch (const VisitEnding&) {
    // The title menu is left by a signal once it waits.
  }
  result.line = bench.platform.line.out;
  for (const FakeWrite& write : bench.platform.writes) {
    if (write.channel == 'S')
      ++result.lineWrites;
    if (write.channel == 'C')
      ++result.consoleWrites;
  }
  return result;
}

// The texts of a stream that ends every text with the cursor park, sorted.
std::vector<std::string> sortedTexts(const std::string& bytes) {
  std::vector<std::string> texts;
  std::string park = kPark;
  size_t start = 0;
  for (size_t end = bytes.find(park); end != std::string::npos;
       end = bytes.find(park, start)) {
    texts.push_back(bytes.substr(start, end + park.size() - start));
    start = end + park.size();
  }
  if (start < bytes.size())
    texts.push_back(bytes.substr(start));
  std::sort(texts.begin(), texts.end());
  return texts;
}

// ---- The drawings ---------------------------------------------------------

std::vector<Result> runDrawings() {
  std::vector<Result> results;

  {  // The rig steps right, then left, at the surface.
    Bench b;
    results.push_back(run(
        "rig step right", b, [&](Expected& e) { send(e, rigStepRight(13)); },
        [&] { moveRig(b.door, b.game, +1); }));
    results.push_back(run(
        "rig step left", b, [&](Expected& e) { send(e, rigStepLeft(12)); },
        [&] { moveRig(b.door, b.game, -1); }));
  }

  {  // A section drilled into dirt below three in the ground.
    Bench b;
    b.lowerPipe(3);
    results.push_back(run(
        "drilled section", b,
        [&](Expected& e) {
          pipeStatus(e, b.game.state.pipeStock - 1);
          send(e, pipeSection(12, 4));
        },
        [&] { drillSection(b.door, b.game); }));
  }

  {  // The fourth section pulled out of dirt.
    Bench b;
    b.lowerPipe(4);
    results.push_back(run(
        "withdrawn section", b,
        [&](Expected& e) {
          send(e, at(screenRow(4), pipeColumn(12)) + centre(cellDirt));
          pipeStatus(e, b.game.state.pipeStock + 1);
        },
        [&] { withdrawSection(b.door, b.game); }));
  }

  {  // A pump of six cells in board row 5, the pipe's end among them.
    Bench b;
    constexpr int kRow = 5;
    constexpr int kFirst = 10, kLast = 15;
    for (int column = kFirst; column <= kLast; ++column) {
      b.game.board.cells[column][kRow] = cellOil;
    }
    b.lowerPipe(kRow);
    for (int i = 0; i < kLast - kFirst; ++i)
      b.random.scripted.push_back(0.5);
    results.push_back(run(
        "pump of 6 cells", b,
        [&](Expected& e) {
          for (int column = kFirst; column <= kLast; ++column) {
            std::string cell = column == 12
                                   ? "\x1b[46;36m\xDB\x1b[1C\x1b[46;36m\xDB"
                                   : "\x1b[46;36m\xDB\xDB\xDB";
            send(e, at(screenRow(kRow), 3 * column + 2) + cell);
          }
          bell(e);
          GameState after = b.game.state;
          after.money += 100LL * (kLast - kFirst + 1) * (kRow - 2);
          status(e, after);
        },
        [&] { pumpOil(b.door, b.game); }));
  }

  {  // Dynamite down three sections, through oil and an emptied cavern, to
     // the dirt of board row 6: six rows.
    Bench b;
    b.game.board.cells[12][4] = cellOil;
    b.game.board.cells[12][5] = cellEmpty;
    b.lowerPipe(3);
    results.push_back(run(
        "dynamite fall of 6 rows", b,
        [&](Expected& e) {
          int p = pipeColumn(12);
          send(e, pipeHead(12, true));
          send(e, pipeHead(12, false));
          for (int row = 1; row <= 6; ++row) {
            send(e, at(screenRow(row), p) + "\x1b[31m\xDB");
            if (row == 6)
              break;
            if (row <= 3) {
              send(e, pipeSection(12, row));
            } else {
              send(e,
                   at(screenRow(row), p) + centre(b.game.board.cells[12][row]));
            }
          }
          send(e,
               at(screenRow(6), p - 1) + "\x1b[41;31;1mXXX\x1b[1A\x1b[3DXXX");
          send(e, at(screenRow(6), p - 1) +
                      "\x1b[46;36;1m\xDB\xDB\xDB\x1b[1A\x1b[3D\xDB\xDB\xDB");
          send(e, dynamiteField(b.game.state.dynamite - 1));
          pipeStatus(e, b.game.state.pipeStock);
        },
        [&] { dropDynamite(b.door, b.game); }));
  }

  {  // A blow-out of five sections (sea, dirt, dirt, oil, emptied cavern),
     // then the next rig.
    Bench b;
    b.game.board.cells[12][4] = cellOil;
    b.game.board.cells[12][5] = cellEmpty;
    b.lowerPipe(5);
    results.push_back(run(
        "blow-out of 5 sections", b,
        [&](Expected& e) {
          int p = pipeColumn(12);
          int c = rigLeft(12);
          for (int row = 5; row >= 1; --row) {
            send(e, at(screenRow(row), p - 1) +
                        blowOutCell(b.game.board.cells[12][row]) +
                        "\x1b[1A\x1b[3D\x1b[47;31m\xF0\xBA\xF0");
          }
          send(e, "\x1b[4;" + std::to_string(c + 1) + "H\x1b[31;40;1m\\\\*//");
          send(e, "\x1b[3;" + std::to_string(c) + "H\\\\\\|///");
          send(e, "\x1b[3;" + std::to_string(c) + "H\x1b[37;40;1m       ");
          send(e, rigErased(12));
          bell(e);
          send(e, rigAtRest(12));
          GameState after = b.game.state;
          after.spareRigs -= 1;
          after.pipeStock = after.pipePerRig;
          after.dynamite = after.dynamitePerRig;
          status(e, after);
        },
        [&] { destroyRig(b.door, b.game); }));
  }

  {  // A new board, then the refresh of it with the pipe down two.
    Bench b;
    Result dealt = run(
        "new board", b, [](Expected&) {}, [&] { newBoard(b.door, b.game); });
    // The caverns and rocks are drawn where they were dealt, in the order
    // they were dealt: expected from the board as it came out.
    Expected& e = dealt.expected;
    e.anyOrder = true;
    send(e, seaLine());
    for (int row = 6; row <= 23; ++row)
      send(e, dirtRow(row));
    for (int row = 2; row <= kBoardRows; ++row) {
      for (int column = 1; column <= kBoardColumns; ++column) {
        CellCode code = b.game.board.cells[column][row];
        if (code == cellOil) {
          send(e, at(screenRow(row), 3 * column + 2) + "\x1b[40;33m   ");
        } else if (code == cellRock) {
          send(e,
               at(screenRow(row), 3 * column + 2) + "\x1b[35;45m\xD8\xD8\xD8");
        }
      }
    }
    send(e, commandBar());
    send(e, levelBar(kLevel));
    results.push_back(dealt);

    // Every kind of cell on the refreshed board.
    b.game.board.cells[3][7] = cellEmpty;
    b.game.board.cells[4][8] = cellHiddenRock;
    b.game.board.cells[5][9] = cellSmiley;
    b.lowerPipe(2);
    results.push_back(run(
        "refresh", b,
        [&](Expected& r) {
          clear(r);
          send(r, seaLine());
          for (int row = 2; row <= kBoardRows; ++row) {
            std::string text = "\x1b[" + std::to_string(screenRow(row)) +
                               ";1H\x1b[40m  \x1b[43;33;1m\xB0\xB0";
            for (int column = 1; column <= kBoardColumns; ++column) {
              text += boardCell(b.game.board.cells[column][row]);
            }
            send(r, text + "\x1b[43;33;1m\xB0\xB0");
          }
          send(r, commandBar());
          send(r, levelBar(kLevel));
          send(r, rigAtRest(12));
          GameState after = b.game.state;
          after.pipeStock = after.pipePerRig;
          status(r, after);
        },
        [&] { refreshScreen(b.door, b.game); }));
  }

  {  // The title menu at its first entry; a signal ends the visit once it
     // waits, which sends nothing.
    Bench b;
    b.platform.signals.due.push_back(
        {b.platform.clock.now + 1, DoorSignal::kTerminate});
    results.push_back(run(
        "title menu", b,
        [&](Expected& e) {
          clear(e);
          // The credits lines are the door's own (rows 4 and 6).
          send(e,
               "\x1b[40m\x1b[2;28H\x1b[0;1;32mP E L K O R N    O I L"
               "\x1b[4;30H\x1b[31mDrill, pump, profit!");
          send(e, "\x1b[6;24H\x1b[34mA game of oil, rock and luck");
          send(e, "\x1b[8;28H\x1b[33mSelect Difficulty Level\x1b[0m");
          send(e,
               "\x1b[10;30H\x1b[33;1m[\x1b[37m1\x1b[33m]  -  Beginner\x1b[0m");
          send(e, "\x1b[11;30H\x1b[33m[\x1b[37m2\x1b[33m]  -  Novice");
          send(e, "\x1b[12;30H\x1b[33m[\x1b[37m3\x1b[33m]  -  Intermediate");
          send(e, "\x1b[13;30H\x1b[33m[\x1b[37m4\x1b[33m]  -  Advanced");
          send(e, "\x1b[14;30H\x1b[33m[\x1b[37m5\x1b[33m]  -  Expert");
          send(e, "\x1b[15;30H\x1b[33m[\x1b[37m6\x1b[33m]  -  Beyond Expert");
          send(e, "\x1b[16;30H\x1b[33m[\x1b[37m7\x1b[33m]  -  Impossible");
          send(e, "\x1b[17;30H\x1b[33m[\x1b[37m8\x1b[33m]  -  Insane!");
          send(e, std::string(
                      "\x1b[21;28H\x1b[33;1m Time Remaining  [\x1b[37;1m") +
                      kMinutes + "\x1b[33;1m]");
          send(e,
               "\x1b[19;12H\x1b[33;1mPress  [\x1b[37mI\x1b[33m] For "
               "Instructions, [\x1b[37mV\x1b[33m] View Scores, "
               "[\x1b[37mQ\x1b[33m] to Quit\x1b[0m");
          // "Sam Sysop": 9 characters, column floor(33 - 4.5) = 28.
          send(e, std::string("\x1b[23;28H\x1b[33;1mYour Sysop is \x1b[34m") +
                      kSysopFirst + " " + kSysopLast);
          // The wait's clock checks find the minutes the cleared screen's
          // check showed: nothing more on the console.
        },
        [&] { titleMenu(b.visit); }));
  }
  {  // The high-score viewer with three callers scoring on level 1 (and
     // one who does not), left with Enter at its prompt.
    Bench b;
    struct Caller {
      const char* name;
      double best;
    };
    const Caller callers[] = {
        {"ALPHA", 1700}, {"BRAVO", 250000}, {"DELTA", 0}, {"CHARLIE", 100}};
    std::string file;
    for (const Caller& c : callers) {
      std::string record = newScoreRecord(c.name);
      storeBestScore(&record, 1, c.best);
      file += record;
    }
    b.platform.files.contents[kScoreFilePath] = file;
    b.scores.levelNumber = 1;
    b.platform.line.type(b.platform.clock.now + 1, "\r");
    results.push_back(run(
        "viewer of 3 rows", b,
        [&](Expected& e) {
          auto line = [&](const std::string& text) {
            e.line += text + "\r\n\r";
            ++e.lineTexts;
            ++e.consoleTexts;
          };
          line("\x1b[1;28H\x1b[34;1mP E L K O R N     O I L");
          line("\x1b[3;29H\x1b[33;1mLEVEL  1  HIGH SCORES\x1b[4;1H");
          line("\x1b[31;1m" + std::string(14, ' ') + times('\xC4', 20) +
               std::string(10, ' ') + times('\xC4', 20));
          // A score row is one line: its own line end, then CR LF and the
          // line end again on the caller's side.
          auto row = [&](int rank, const char* name, const char* money) {
            std::string padded = name;
            padded.resize(20, ' ');
            std::string number = std::to_string(rank);
            e.line += "\x1b[32;1m" + std::string(12 - number.size(), ' ') +
                      number + "  " + padded + std::string(18, ' ') + money +
                      "\r\r\n\r";
            ++e.lineTexts;
            ++e.consoleTexts;
          };
          row(1, "BRAVO", "    $250,000");
          row(2, "ALPHA", "      $1,700");
          row(3, "CHARLIE", "        $100");
          send(e,
               "\x1b[23;12H\x1b[33;1mSelect Level To View [\x1b[37;1m1...8"
               "\x1b[33;1m] or Press [\x1b[37;1mENTER\x1b[33;1m] to Quit:");
          // The wait's first clock check shows the minutes on the console;
          // the one after the key finds them unchanged.
          e.consoleTexts += 1;
        },
        [&] { showHighScores(b.door, b.scores); }));
  }
  return results;
}

// Where two byte strings first differ, for the detail line.
size_t firstDifference(const std::string& a, const std::string& b) {
  size_t n = 0;
  while (n < a.size() && n < b.size() && a[n] == b[n])
    ++n;
  return n;
}

// Up to 24 bytes from `at`, printable, the others as \xNN.
std::string shown(const std::string& bytes, size_t at) {
  std::string text;
  for (size_t i = at; i < bytes.size() && i < at + 24; ++i) {
    auto c = static_cast<unsigned char>(bytes[i]);
    text += c >= 32 && c < 127 ? std::string(1, static_cast<char>(c))
                               : format("\\x%02X", c);
  }
  return text;
}

}  // namespace

int main() {
  std::vector<Result> results = runDrawings();
  bool allMet = true;
  long long lineWrites = 0, lineTexts = 0, consoleWrites = 0, consoleTexts = 0;
  for (const Result& r : results) {
    const Expected& e = r.expected;
    bool sameBytes = e.anyOrder ? sortedTexts(r.line) == sortedTexts(e.line)
                                : r.line == e.line;
    bool met = r.line.size() == e.line.size() && sameBytes;
    if (!sameBytes && e.anyOrder) {
      note("  %s: the texts differ from the fixed ones", r.name.c_str());
    } else if (!sameBytes) {
      size_t at = firstDifference(r.line, e.line);
      note(
          "  %s: bytes differ from the fixed texts at byte %zu:\n"
          "    sent  \"%s\"\n    fixed \"%s\"",
          r.name.c_str(), at, shown(r.line, at).c_str(),
          shown(e.line, at).c_str());
    }
    double bytes = static_cast<double>(r.line.size());
    printFigure("bytes " + r.name,
                format("%zu B  %.3f s @2400  %.3f s @14400", r.line.size(),
                       bytes * 10 / 2400, bytes * 10 / 14400),
                format("= %zu B", e.line.size()), met);
    allMet = allMet && met;
    note("  %s: line %d writes for %d texts, console %d writes for %d texts",
         r.name.c_str(), r.lineWrites, e.lineTexts, r.consoleWrites,
         e.consoleTexts);
    lineWrites += r.lineWrites;
    lineTexts += e.lineTexts;
    consoleWrites += r.consoleWrites;
    consoleTexts += e.consoleTexts;
  }
  bool lineMet = lineWrites == lineTexts;
  bool consoleMet = consoleWrites == consoleTexts;
  printFigure(
      "writes per text, line",
      format("%.2f (%lld writes, %lld texts)",
             static_cast<double>(lineWrites) / static_cast<double>(lineTexts),
             lineWrites, lineTexts),
      "= 1 write", lineMet);
  printFigure("writes per text, console",
              format("%.2f (%lld writes, %lld texts)",
                     static_cast<double>(consoleWrites) /
                         static_cast<double>(consoleTexts),
                     consoleWrites, consoleTexts),
              "= 1 write", consoleMet);
  return allMet && lineMet && consoleMet ? 0 : 1;
}
