// The title menu's loop and its keys.
#include "visit/title_menu.h"

#include <string>

#include "door/ending.h"
#include "door/key_table.h"
#include "door/terminal.h"
#include "game/new_game.h"
#include "help/instructions.h"
#include "scores/score_recording.h"
#include "scores/score_viewer.h"
#include "screen/title_menu.h"

namespace {

// The menu's own keys; the level keys play their level.
constexpr KeyRow<MenuChoice::Kind> kMenuKeys[] = {
    {'Q', MenuChoice::kQuit},         {'q', MenuChoice::kQuit},
    {'I', MenuChoice::kInstructions}, {'i', MenuChoice::kInstructions},
    {'V', MenuChoice::kScores},       {'v', MenuChoice::kScores},
};

}  // namespace

MenuChoice menuChoice(std::string_view key) {
  if (const int* level = findKey(kLevelKeys, key))
    return {MenuChoice::kPlay, *level};
  if (const MenuChoice::Kind* kind = findKey(kMenuKeys, key))
    return {*kind};
  return {};
}

void titleMenu(Visit& visit) {
  Door& door = visit.door;
  for (;;) {
    // Every entry of the menu records a better result of the last game.
    recordScore(door, visit.scores, visit.game.state.level,
                visit.game.state.money);
    clearScreen(door);
    const DoorConfig& config = door.config;
    for (std::string& text : titleMenuTexts(
             config.minutesLeft, config.sysopFirstName, config.sysopLastName)) {
      sendDrawing(door, std::move(text));
    }
    door.term.outText.clear();
    door.term.lastKey.clear();

    // Keys that ask for nothing are dropped without touching the screen.
    MenuChoice choice;
    while (choice.kind == MenuChoice::kIgnore) {
      waitForKey(door);
      choice = menuChoice(door.term.lastKey);
    }
    switch (choice.kind) {
    case MenuChoice::kQuit:
      raiseEnding(Ending::kQuit);
    case MenuChoice::kInstructions:
      showInstructions(door);
      break;
    case MenuChoice::kScores:
      clearScreen(door);
      showHighScores(door, visit.scores);
      break;
    case MenuChoice::kPlay:
      newGame(door, visit.game, visit.scores, choice.level);
      break;
    case MenuChoice::kIgnore:
      break;
    }
  }
}
