// The title menu's texts: the title and credits, the eight levels, the
// prompt, the minutes left and the sysop's line.
#include "screen/title_menu.h"

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "codecs/game_limits.h"
#include "screen/ansi.h"

namespace {

// The eight levels, easiest first.
constexpr std::array<const char*, kLevelCount> kLevelNames = {
    "Beginner", "Novice",        "Intermediate", "Advanced",
    "Expert",   "Beyond Expert", "Impossible",   "Insane!",
};

constexpr char kCreditsLine1[] = "Drill, pump, profit!";          // row 4
constexpr char kCreditsLine2[] = "A game of oil, rock and luck";  // row 6

// "[1]  -  Beginner" on row 10, then one row per level. Only the first line
// names bright; it is switched off at its end, so levels 2 to 8 come out in
// normal intensity.
std::string levelLineText(int level) {
  bool first = level == 1;
  return cursorTo(9 + level, 30) + (first ? "\x1b[33;1m" : "\x1b[33m") +
         "[\x1b[37m" + digitText(level) + "\x1b[33m]  -  " +
         kLevelNames[static_cast<size_t>(level - 1)] + (first ? "\x1b[0m" : "");
}

}  // namespace

const char* levelName(int level) {
  if (!isLevel(level))
    return "";
  return kLevelNames[static_cast<size_t>(level - 1)];
}

int sysopLineColumn(int nameLength) {
  // floor(33 - L/2) = floor((66 - L) / 2); "/" truncates towards zero, so
  // an odd negative numerator needs one more step down.
  int twice = 66 - nameLength;
  int column = twice / 2;
  if (twice < 0 && twice % 2 != 0)
    --column;
  return column;
}

std::string sysopColumnText(int column) {
  std::string text = numberText(column);
  return text.substr(text.size() - 2);
}

std::vector<std::string> titleMenuTexts(const std::string& minutesLeft,
                                        const std::string& sysopFirstName,
                                        const std::string& sysopLastName) {
  std::vector<std::string> texts;
  texts.push_back("\x1b[40m" + cursorTo(2, 28) +
                  "\x1b[0;1;32mP E L K O R N    O I L" + cursorTo(4, 30) +
                  "\x1b[31m" + kCreditsLine1);
  texts.push_back(cursorTo(6, 24) + "\x1b[34m" + kCreditsLine2);
  texts.push_back(cursorTo(8, 28) + "\x1b[33mSelect Difficulty Level\x1b[0m");
  for (int level = 1; level <= kLevelCount; ++level) {
    texts.push_back(levelLineText(level));
  }
  texts.push_back(cursorTo(21, 28) + "\x1b[33;1m Time Remaining  [\x1b[37;1m" +
                  minutesLeft + "\x1b[33;1m]");
  texts.push_back(cursorTo(19, 12) +
                  "\x1b[33;1mPress  [\x1b[37mI\x1b[33m] For Instructions, "
                  "[\x1b[37mV\x1b[33m] View Scores, [\x1b[37mQ\x1b[33m] to "
                  "Quit\x1b[0m");
  // The column text goes into the sequence as it is, even when it is not a
  // plain number (a blank or a minus sign for the longest names).
  std::string name = sysopFirstName + " " + sysopLastName;
  int column = sysopLineColumn(static_cast<int>(name.size()));
  texts.push_back("\x1b[23;" + sysopColumnText(column) +
                  "H\x1b[33;1mYour Sysop is \x1b[34m" + name);
  return texts;
}
