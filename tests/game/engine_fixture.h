// A remote door on the fake platform with a game in play, for the engine's
// tests: boards from pictures, keys typed on the caller's line, and the bells
// and texts the caller received.
#ifndef TESTS_GAME_ENGINE_FIXTURE_H_
#define TESTS_GAME_ENGINE_FIXTURE_H_

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "door/door.h"
#include "game/game_state.h"
#include "tests/support/board_picture.h"
#include "tests/support/door_fixture.h"

class EngineTest : public ::testing::Test, public DoorFixture {
 protected:
  EngineTest() {
    makeRemote();
    door.config.callerName = "ENGINE TESTER";
    useLevel(1);
    game.state.spareRigs = 4;
    game.state.rigColumn = 12;
    game.state.pipeStock = game.state.pipePerRig;
    game.state.dynamite = game.state.dynamitePerRig;
  }

  void useLevel(int level) {
    LevelSettings settings = levelSettings(level);
    game.state.level = level;
    game.state.dynamitePerRig = settings.dynamitePerRig;
    game.state.pipePerRig = settings.pipePerRig;
  }

  void useBoard(std::initializer_list<std::string_view> rows) {
    game.board = boardFromPicture(rows);
  }

  // Keys the caller types, one every 20 virtual seconds from `start` on:
  // long enough for every bell a command rings before the next key is due.
  void typeKeys(std::initializer_list<std::string_view> keys,
                double start = 36001, double gap = 20) {
    double at = start;
    for (std::string_view key : keys) {
      platform.line.type(at, std::string(key));
      at += gap;
    }
  }

  // Scripted uniform draws that trigger no hazard.
  void calmDraws(int count) {
    for (int i = 0; i < count; ++i)
      random.scripted.push_back(0.5);
  }

  // Bells the caller heard: each is a BEL and a CR on the line.
  int bells() const {
    return static_cast<int>(
        std::count(platform.line.out.begin(), platform.line.out.end(), '\a'));
  }

  // How often a text went to the caller.
  int sentCount(std::string_view text) const {
    int count = 0;
    for (size_t at = platform.line.out.find(text); at != std::string::npos;
         at = platform.line.out.find(text, at + 1)) {
      ++count;
    }
    return count;
  }

  bool sent(std::string_view text) const { return sentCount(text) > 0; }

  // Every write to the caller's line, in order.
  std::vector<std::string> serialWrites() const {
    return platform.writesTo('S');
  }
};

#endif  // TESTS_GAME_ENGINE_FIXTURE_H_
