// Fuzz target: a whole game on the fake platform, driven by arbitrary keys
// on the caller's line and arbitrary random draws, with the engine's
// invariants checked every time the door looks for a key.
//
// Input: a byte of level (bits 0-2) and line trouble (bits 3-6: carrier
// lost, hang-up signal, terminate signal, a stalled modem), two bytes that
// set the clock (and so the seeds the generator takes from it), the time of
// the trouble in two-second steps, a count n, n bytes of scripted draws
// (byte / 256) and then the keys, one byte each, typed half a second apart.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "door/door.h"
#include "game/board.h"
#include "game/game_state.h"
#include "game/new_game.h"
#include "game/random_source.h"
#include "scores/score_file.h"
#include "scores/score_recording.h"
#include "tests/support/door_fixture.h"
#include "tests/support/seam_wrappers.h"
#include "visit/endings.h"

namespace {

constexpr size_t kHeaderBytes = 5;
constexpr double kKeyGap = 0.5;  // seconds between two typed keys

// The checks run on every poll, hundreds of times a game: they are kept out
// of the coverage instrumentation, and the cells are given to isValidCell
// only where they changed since the last check.
#define UNINSTRUMENTED __attribute__((no_sanitize("coverage")))

UNINSTRUMENTED void check(bool ok, const char* what) {
  if (ok)
    return;
  std::fprintf(stderr, "game: %s\n", what);
  std::abort();
}

// Cells the pipe may stand in.
UNINSTRUMENTED bool holdsPipe(CellCode code) {
  return code == cellSea || code == cellDirt || code == cellOil ||
         code == cellEmpty;
}

struct CellCopy {
  CellCode cells[kBoardColumns + 1][kBoardRows + 1] = {};
  bool known[kBoardColumns + 1][kBoardRows + 1] = {};  // checked once
};

UNINSTRUMENTED void checkInvariants(const Game& game, CellCopy* checked) {
  const Board& board = game.board;
  for (int column = 1; column <= kBoardColumns; ++column) {
    check(board.cells[column][1] == cellSea, "row 1 is not all sea");
    for (int row = 1; row <= kBoardRows; ++row) {
      CellCode code = board.cells[column][row];
      if (checked->known[column][row] && code == checked->cells[column][row]) {
        continue;
      }
      check(isValidCell(code), "a cell holds no code");
      checked->cells[column][row] = code;
      checked->known[column][row] = true;
    }
  }
  const GameState& state = game.state;
  check(isLevel(state.level), "level outside 1-8");
  check(state.rigColumn >= 1 && state.rigColumn <= kBoardColumns,
        "rig column off the board");
  check(state.pipeLength >= 0 && state.pipeLength <= kBoardRows,
        "pipeLength outside 0-19");
  for (int row = 1; row <= state.pipeLength; ++row) {
    check(holdsPipe(board.cells[state.rigColumn][row]),
          "the pipe stands in a cell it cannot");
  }
  check(state.pipeStock >= 0, "pipeStock negative");
  check(state.pipeStock + state.pipeLength <= state.pipePerRig,
        "more pipe than the rig brought");
  check(state.dynamite >= 0, "dynamite negative");
  check(state.dynamite <= state.dynamitePerRig,
        "more dynamite than the rig brought");
  check(state.money >= 0 && state.money % 100 == 0,
        "money negative or not a multiple of 100");
  check(state.spareRigs >= -1, "spareRigs below -1");
}

// The fake line with a hook in the door's look for a byte on it: every key
// the door takes passes through here first, so the engine's state is
// checked after every command and while each screen is drawn.
class CheckedLine : public LineWrapper {
 public:
  using LineWrapper::LineWrapper;
  const Game* game = nullptr;
  long long polls = 0;
  CellCopy checked;         // the cells as the last check found them
  long long mostMoney = 0;  // the most money a poll saw

  LineStatus readKey(std::string* key) override {
    ++polls;
    if (game != nullptr) {
      checkInvariants(*game, &checked);
      if (game->state.money > mostMoney)
        mostMoney = game->state.money;
    }
    return LineWrapper::readKey(key);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kHeaderBytes)
    return 0;
  uint8_t flags = data[0];
  int level = 1 + flags % kLevelCount;
  size_t draws = data[4];
  size_t at = kHeaderBytes;

  FakePlatform platform;
  CheckedLine checkedLine(platform.line);
  RandomSource random;
  Visit visit{withSeam(platform.seams(), checkedLine), random};
  Door& door = visit.door;
  Game& game = visit.game;
  ScoreState& scores = visit.scores;
  platform.clock.now = 30000 + (data[1] | (data[2] << 8)) / 4.0;
  platform.clock.giveUpAt = platform.clock.now + 4 * 3600;
  double start = platform.clock.now;
  double trouble = start + 2.0 * data[3];  // when the line fails, if it does
  if (flags & 0x08)
    platform.line.carrierLostAt = trouble;
  if (flags & 0x10)
    platform.signals.due.push_back({trouble, DoorSignal::kHangUp});
  if (flags & 0x20) {
    platform.signals.due.push_back({trouble, DoorSignal::kTerminate});
  }
  if (flags & 0x40) {
    // The modem stalls for a while: writes time out part-way, then go on.
    platform.line.ctsLowUntil = trouble;
    platform.line.writeFaults.push_back({data[3], LineStatus::kTimeout});
    platform.line.writeFaults.push_back({1, LineStatus::kIoError});
  }
  for (size_t i = 0; i < draws && at < size; ++i, ++at) {
    random.scripted.push_back(data[at] / 256.0);
  }
  for (size_t i = 1; at < size; ++i, ++at) {
    platform.line.type(start + kKeyGap * static_cast<double>(i),
                       std::string(1, static_cast<char>(data[at])));
  }

  setUpRemoteCaller(door, platform, "FUZZ CALLER");
  door.clock.endTime = start + 43 * 60;
  // What a deal starts from: the sea over plain dirt.
  for (int column = 1; column <= kBoardColumns; ++column) {
    game.board.cells[column][1] = cellSea;
    for (int row = 2; row <= kBoardRows; ++row) {
      game.board.cells[column][row] = cellDirt;
    }
  }
  checkedLine.game = &game;

  bool returned = false;
  try {
    newGame(door, game, scores, level);
    returned = true;
  } catch (const VisitEnding& ending) {
    endVisit(visit, ending.ending);
    // The keys ran out and the caller fell asleep, time ran out, or the
    // line or a signal ended the visit.
  }
  checkedLine.game = nullptr;
  checkInvariants(game, &checkedLine.checked);
  const GameState& state = game.state;
  check(state.level == level, "the game changed its level");
  if ((flags & 0x78) == 0) {
    check(checkedLine.polls > 0, "the game never looked for a key");
  }
  if (returned) {
    // A game ends on Q or when no rig is left; the menu then records it.
    std::string last = door.term.lastKey;
    check(state.spareRigs == -1 || last == "Q" || last == "q",
          "the game ended with rigs left and no Q");
    recordScore(door, scores, state.level, state.money);
  }

  // However the game or the visit ended, the money is in the caller's
  // record: at least the final money, and never more than the game held.
  const std::string& file = platform.files.contents[kScoreFilePath];
  check(file.size() == kScoreRecordSize, "the caller's record is not alone");
  double stored = decodeScoreRecord(file).levelBest[level];
  double money = static_cast<double>(state.money);
  check(stored >= money, "the caller's money was not recorded");
  check(stored <= static_cast<double>(checkedLine.mostMoney) || stored == money,
        "more money recorded than the game ever held");
  return 0;
}
