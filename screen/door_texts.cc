// The door's texts, composed from their values.
#include "screen/door_texts.h"

#include "screen/ansi.h"

namespace {

constexpr size_t kMinutesWidth = 3;  // columns 76 to 78 of row 25
// The prompt shows 25 characters from column 27, so 27 blanks clear it and two columns more, up to
// column 53.
constexpr size_t kEnterPromptWidth = 27;
constexpr size_t kNodeWidth = 5;  // "Node " and five at 49 end before 59

// The refusal's numbers: a blank, then the digits.
std::string countText(int n) {
  return " " + std::to_string(n);
}

}  // namespace

std::string statusBarText(const std::string& callerName,
                          const std::string& portSpeed,
                          const std::string& minutesLeft,
                          const std::string& nodeName) {
  std::string node;
  if (!nodeName.empty())
    node = "\x1b[25;49HNode " + nodeName.substr(0, kNodeWidth);
  // The 76 blanks must go first, as they would wipe out fields already written. The fields follow
  // from left to right, so a name over 27 characters runs past column 31 and the version at 32
  // overwrites its end.
  return "\x1b[25;3H\x1b[37;44;1m" + std::string(76, ' ') + "\x1b[25;5H" +
         callerName + "\x1b[25;32H" + std::string(kVersionText) + node +
         "\x1b[25;60H" + portSpeed + "\x1b[25;76H" +
         fieldText(minutesLeft, kMinutesWidth) + std::string(kParkOnBlack);
}

std::string consoleMinutesText(const std::string& minutesLeft) {
  // The colours are set again because other texts may have changed them since the bar was drawn.
  // Going from 10 to 9 sends the 9 and two blanks, which remove the old 0.
  return "\x1b[25;76H\x1b[37;44;1m" + fieldText(minutesLeft, kMinutesWidth) +
         "\x1b[40m\x1b[1;1H";
}

std::string enterPromptEraseText() {
  return "\x1b[23;27H" + std::string(kEnterPromptWidth, ' ');
}

std::string droppedCarrierText(const std::string& callerName) {
  return callerName + " DROPPED CARRIER";
}

std::string lineUnopenableText(const std::string& reason) {
  return "PELKORN OIL: cannot open the caller's line: " + reason;
}

std::string notStartedLogText(const std::string& reason) {
  return "a caller's visit was not started: " + reason;
}

std::string refusalText(int playsPerDay, int visits) {
  // The blank that countText puts first is all that parts "number" from the visits: 4 visits read
  // "number 4".
  return "\x1b[33;1m\x1b[10;10HYou are allowed \x1b[37;1m" +
         countText(playsPerDay) +
         " \x1b[33;1mPlays per Day, This is number\x1b[37;1m" +
         countText(visits);
}

std::string closingText(const std::string& bbsName) {
  return "\x1b[18;20H\x1b[36;1mReturning to \x1b[37;1m " + bbsName +
         " \x1b[0m\x1b[33;1m...... \x1b[0m";
}
