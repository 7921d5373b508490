// The three instruction pages: constant rows of help text, each placed at
// its own row and column with its own colours, and a prompt that waits for
// any key. The numbers they quote are taken from the level table.
#include "help/instructions.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "door/terminal.h"
#include "game/game_state.h"
#include "screen/ansi.h"

namespace {

// Colours. Body text is bright yellow; the highlighted words name bold
// themselves so they come out bright whatever was sent before them.
constexpr std::string_view kBody = "\x1b[33;1m";
constexpr std::string_view kTitle = "\x1b[37;1m";
constexpr std::string_view kWhite = "\x1b[37;1m";
constexpr std::string_view kBlue = "\x1b[34;1m";
constexpr std::string_view kGreen = "\x1b[32;1m";
constexpr std::string_view kMagenta = "\x1b[35;1m";
constexpr std::string_view kCyan = "\x1b[36;1m";
constexpr std::string_view kRed = "\x1b[31;1m";
// The reset comes first because colour 33 alone would leave bold on from the body text before it,
// and the word would look the same as its surroundings.
constexpr std::string_view kDimYellow = "\x1b[0m\x1b[33m";  // after a reset

// A paragraph opens at column 4; its continuation rows start at column 1.
constexpr int kParagraph = 4;
// Column 1 is the left edge, so a continuation row hangs three columns to the left of its
// paragraph's opening.
constexpr int kContinued = 1;

// The text holds no cursor movement of its own; showInstructions puts the position in front of it
// when the line is sent.
struct PageLine {
  int row = 1;
  int column = 1;
  std::string text;  // colours and words, written from (row, column)
};

// The lines own their text, but the prompt is only a view, so it must point at storage that
// outlives the page, as the constants below do.
struct Page {
  std::vector<PageLine> lines;
  std::string_view prompt;  // carries its own cursor position
};

// This prompt names no colour for its first words and takes over the bright yellow that the page's
// last line leaves behind. Attribute 5 makes ANY KEY blink, and the reset after it ends the
// blinking, which is why yellow and bold have to be set again for the rest.
constexpr std::string_view kPrompt1 =
    "\x1b[22;26HPress [\x1b[37;5mANY KEY\x1b[0m\x1b[33;1m] to continue";
// Row 16 lies below the page's last text row, 13. The leading 33 sets the colour only; bold is
// still on from the body text sent before.
constexpr std::string_view kPrompt2 =
    "\x1b[16;26H\x1b[33mPress [\x1b[37;5mANY KEY\x1b[0m\x1b[33;1m] to continue";
// Row 21 keeps this prompt clear of the third page's text, which ends in row 18. A page that gains
// rows needs its prompt moved down too.
constexpr std::string_view kPrompt3 =
    "\x1b[21;26H\x1b[33mPress [\x1b[37;5mANY KEY\x1b[0m\x1b[33;1m] to continue";

// A highlighted word, then back to the body colour.
std::string lit(std::string_view colour, std::string_view word) {
  // Because the body colour closes the word, plain text can be appended straight after it without
  // a colour of its own.
  return std::string(colour) + std::string(word) + std::string(kBody);
}

// Only the start is coloured, so this suits rows that open with plain words; a row that opens with
// lit needs no such call.
std::string body(std::string_view words) {
  return std::string(kBody) + std::string(words);
}

std::string num(long long n) {
  return std::to_string(n);
}

// Dollars with thousands separators: 200000 -> "200,000".
std::string dollars(long long n) {
  std::string digits = std::to_string(n);
  // Commas go in from the right, so an insertion never shifts the places still to be visited. For
  // 1234567 the first goes in at 4, giving "1234,567", and the next at 1, giving "1,234,567". With
  // three digits or fewer the loop does not run. The number must not be negative, since a minus
  // sign would be counted as a digit.
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) {
    digits.insert(static_cast<size_t>(at), ",");
  }
  return digits;
}

Page firstPage() {
  Page page;
  page.prompt = kPrompt1;
  // Each entry is one screen row with a fixed place, and nothing wraps or moves down by itself.
  // Adding a row in the middle means renumbering the ones below it by hand.
  page.lines = {
      {2, 34, std::string(kTitle) + "PELKORN  OIL"},
      {3, 34, body("Instructions")},
      {5, kParagraph,
       body("Welcome to ") + lit(kBlue, "PELKORN OIL") +
           ", a strategy game for all ages.  If you play on a"},
      {6, kContinued,
       body("101-key keyboard, MAKE SURE that NUM LOCK is on before you start "
            "the game.")},
      {7, kParagraph,
       lit(kGreen, "OBJECT") +
           ": Make as much money as you can by pumping oil out of the"},
      {8, kContinued,
       body("underground caverns.  The deeper the oil lies, the more it is "
            "worth.")},
      {9, kParagraph,
       lit(kGreen, "MOVE") +
           ": The rig moves left and right with the keys [4] and [6]."},
      {10, kParagraph,
       lit(kGreen, "DRILL") +
           ": Press [2] to drill the pipe down and [8] to withdraw it."},
      {11, kContinued,
       lit(kMagenta, "ROCK FORMATIONS") +
           ": The pipe cannot be drilled off the bottom of the board or"},
      {12, kContinued,
       body("through rock.  Trying it grinds up the pipe, and those sections "
            "are lost.")},
      {13, kParagraph,
       lit(kGreen, "PUMP") +
           ": To pump, put the end of the pipe at the bottom of an oil field"},
      {14, kContinued,
       body("and press [P] or [SPACE BAR] to pump the oil out of the cavern.")},
      {15, kContinued,
       lit(kCyan, "NATURAL GAS") +
           ": Gas may build up in caverns that have been emptied, and they"},
      {16, kContinued,
       body("may explode when the pipe is drilled through them later on.")},
      {17, kContinued,
       lit(kRed, "SMILEY FACE") +
           ": A smiley face may turn up while you pump, and the rig explodes."},
      {18, kContinued,
       body("To pump what is left of that cavern, or of any cavern connected "
            "to it,")},
      {19, kContinued,
       body("the smiley face must be destroyed first, or the rig explodes "
            "again.")},
  };
  return page;
}

Page secondPage() {
  // What a new rig brings, over all eight levels.
  int fewestSticks = levelSettings(1).dynamitePerRig;
  int mostSticks = fewestSticks;
  // levelSettings asserts that its level is valid, so the loop has to stay within 1 to
  // kLevelCount. With the present table it ends with 3 sticks at the fewest (level 2) and 5 at the
  // most (level 5).
  for (int level = 1; level <= kLevelCount; ++level) {
    fewestSticks = std::min(fewestSticks, levelSettings(level).dynamitePerRig);
    mostSticks = std::max(mostSticks, levelSettings(level).dynamitePerRig);
  }
  // Level 1 gives 21 sections, the figure for levels 1-4; the extra sections of levels 5-8 are
  // told on the third page.
  int pipe = levelSettings(1).pipePerRig;

  Page page;
  page.prompt = kPrompt2;
  page.lines = {
      {4, kParagraph,
       lit(kRed, "DYNAMITE") +
           ": [D] drops dynamite down the pipe to remove rock formations,"},
      {5, kContinued, body("dirt or smiley faces from the board.")},
      {6, kParagraph,
       lit(kWhite, "NEW RIG") +
           ": Press [N] to replace the rig in play with one of the"},
      {7, kContinued,
       body("rigs you have left.  This is useful when the rig is out of "
            "dynamite or")},
      {8, kContinued,
       body("lacks the pipe to reach the bottom of the board.  Every new rig")},
      {9, kContinued,
       body("comes with " + num(fewestSticks) + " to " + num(mostSticks) +
            " sticks of dynamite and " + num(pipe) + " sections of pipe.")},
      {10, kParagraph,
       lit(kDimYellow, "REFRESH") + ": Press [R] to redraw the whole"},
      {11, kContinued,
       body("screen just as it was.  This is useful when line noise has "
            "spoiled the")},
      {12, kContinued,
       body("board or the screen has been cleared by accident.")},
      {13, kParagraph,
       lit(kBlue, "TIME REMAINING") +
           ": The time left shows in the lower right corner of the screen."},
  };
  return page;
}

// One line of the level table, for level 1-4.
std::string levelLine(int level) {
  LevelSettings settings = levelSettings(level);
  // None of these colours names bold, so the line is bright only because body text came before it.
  // It ends in magenta, and the row sent after it must therefore start with a colour of its own.
  // Level 3 reads "LEVEL 3 - 4 sticks of Dynamite and 30 Rock Formations".
  return "\x1b[34mLEVEL " + num(level) + " \x1b[33m- " +
         num(settings.dynamitePerRig) +
         " sticks of \x1b[31mDynamite\x1b[33m  and  " +
         num(settings.rockCount) + " \x1b[35mRock Formations";
}

Page thirdPage() {
  // Levels 5-8 are levels 1-4 with hidden rocks and a better-stocked rig.
  LevelSettings lower = levelSettings(1);
  // Level 5 is compared with level 1 because they hold the same place in their halves of the
  // table. The differences, 23 - 21 = 2 sections and 5 - 4 = 1 stick, are the same for the pairs 2
  // and 6, 3 and 7, 4 and 8.
  LevelSettings upper = levelSettings(5);
  int morePipe = upper.pipePerRig - lower.pipePerRig;
  // The sentence below says "stick" in the singular, which fits only while this difference is 1.
  int moreSticks = upper.dynamitePerRig - lower.dynamitePerRig;

  Page page;
  page.prompt = kPrompt3;
  page.lines = {
      {3, kParagraph,
       lit(kWhite, "FREE OIL RIG") + ": You get a free rig for each $" +
           dollars(kMoneyPerFreeRig) + " you earn and each time"},
      {4, kContinued, body("the board is cleared of all its oil.")},
      {6, kParagraph,
       lit(kGreen, "DIFFICULTY LEVELS") + ": There are eight levels of play."},
      {8, 10, levelLine(1)},
      {10, 10, levelLine(2)},
      {12, 10, levelLine(3)},
      {14, 10, levelLine(4)},
      {16, 10,
       lit(kBlue, "LEVELS 5 through 8") +
           " are the same as levels 1 through 4, except that the"},
      {17, 12,
       lit(kMagenta, "Rock Formations") +
           " are INVISIBLE!!  Such a level also gives " + num(morePipe) +
           " more"},
      {18, 12,
       body("sections of pipe and " + num(moreSticks) +
            " more stick of dynamite.")},
  };
  return page;
}

}  // namespace

void showInstructions(Door& door) {
  // All three pages are built before the first is shown, and again on each call.
  const std::array<Page, 3> pages = {firstPage(), secondPage(), thirdPage()};
  for (const Page& page : pages) {
    clearScreen(door);
    for (const PageLine& line : page.lines) {
      // outText is overwritten for every line, so each one has to be sent before the next is
      // stored.
      door.term.outText = cursorTo(line.row, line.column) + line.text;
      sendText(door);
    }
    // The prompt goes last: it relies on the colour left by the text, and the cursor then rests
    // after it while the key is awaited.
    door.term.outText = std::string(page.prompt);
    sendText(door);
    waitForKey(door);  // any key turns the page; it is not interpreted
  }
}
