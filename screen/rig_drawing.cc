// The texts of the rig, the pipe and the frames of the events in the rig's
// column.
#include "screen/rig_drawing.h"

#include "screen/ansi.h"
#include "screen/cell_texts.h"
#include "screen/glyphs.h"

namespace {

// Both rows are screen rows and go to cursorTo directly, while board rows go through screenRowOf
// first.
constexpr int kDeckRow = 4;  // the rig's deck, just above the sea line
constexpr int kMastRow = 3;
constexpr char kRigColours[] = "\x1b[37;40;1m";
constexpr char kRedOnBlack[] = "\x1b[31;40;1m";

// Each board column is three screen columns wide: rig column 1 starts at screen column 3, and 24
// at 72, where the seven columns of the rig end at 78.
int leftEdge(int rigColumn) {
  return 3 * rigColumn;
}
int pipeColumn(int rigColumn) {
  return cellCentreColumn(rigColumn);
}

// The deck from its second column: "═╩╩╤ " ends the rig's row 4 in every
// rig text; the first "╩" is over the pipe.
std::string deckTail() {
  // Starting from a std::string makes each "+" append; two chars alone would be added as numbers.
  return std::string(1, kDoubleHorizontal) + kRigHub + kRigHub + kRigLeg + " ";
}

}  // namespace

// With c the left edge, the leg lands on c+1, the mast's three characters on row 3 at c+2 to c+4,
// and the cursor then steps down and back to c+2 for the tail, which ends at c+6.
std::string rigText(int rigColumn) {
  return cursorTo(kDeckRow, leftEdge(rigColumn)) + kRigColours + " " + kRigLeg +
         kCursorUp + " " + kRigMast + " " + kCursorDown + kCursorLeft3 +
         deckTail();
}

// Skips c+6 on the deck row and c+4 on the mast row, since rigText leaves blanks there.
std::string eraseRigText(int rigColumn) {
  return cursorTo(kDeckRow, leftEdge(rigColumn)) + "\x1b[40;1m  " + kCursorUp +
         "  " + kCursorDown + kCursorLeft3 + "     ";
}

// The old rig stood three columns to the left, its leg on c-2 and its mast on c. The leading
// blanks on each row wipe those while the new rig is drawn, so no separate erase is needed.
std::string stepRigRightText(int rigColumn) {
  return cursorTo(kDeckRow, leftEdge(rigColumn) - 2) + kRigColours + "   " +
         kRigLeg + kCursorUp + kCursorLeft2 + "   " + kRigMast + " " +
         kCursorDown + kCursorLeft3 + deckTail();
}

// The mirror of the step right: the old mast stood on c+6 and the old deck ended with a leg on
// c+8, so here the blanks trail.
std::string stepRigLeftText(int rigColumn) {
  return cursorTo(kDeckRow, leftEdge(rigColumn)) + kRigColours + " " + kRigLeg +
         kCursorUp + " " + kRigMast + "   " + kCursorDown + kCursorLeft5 +
         deckTail() + "  ";
}

std::string pipeHeadText(int rigColumn) {
  return cursorTo(kDeckRow, pipeColumn(rigColumn)) + kRigColours + kPipeHead;
}

std::string rigHubText(int rigColumn) {
  return cursorTo(kDeckRow, pipeColumn(rigColumn)) + kRigColours + kRigHub;
}

std::string pipeSectionText(int rigColumn, int row) {
  return cursorTo(screenRowOf(row), pipeColumn(rigColumn)) + "\x1b[47;37m" +
         kDoubleVertical;
}

std::string restoreCentreText(int rigColumn, int row, CellLook look) {
  return cursorTo(screenRowOf(row), pipeColumn(rigColumn)) + centreText(look);
}

std::string pumpedCellText(int rigColumn, int column, int row) {
  std::string text = cursorTo(screenRowOf(row), cellLeftColumn(column));
  std::string block = kEmptyColours + std::string(1, kFullBlock);
  // In the rig's own column the cursor hops over the middle of the cell instead of writing it.
  if (column == rigColumn)
    return text + block + kCursorRight + block;
  return text + kEmptyColours + repeat(kFullBlock, 3);
}

std::string smileyText(int column, int row) {
  // "33;1;0" ends in a reset: the smiley alone blinks.
  return cursorTo(screenRowOf(row), cellCentreColumn(column)) +
         "\x1b[47;31;5m" + kSmiley + "\x1b[33;1;0m";
}

std::string pipeHeadRedText(int rigColumn) {
  return cursorTo(kDeckRow, pipeColumn(rigColumn)) + kRedOnBlack + kPipeHead;
}

// Sets only the foreground, so the ground and brightness are whatever the text sent before it left
// in force.
std::string stickText(int rigColumn, int row) {
  return cursorTo(screenRowOf(row), pipeColumn(rigColumn)) + "\x1b[31m" +
         kFullBlock;
}

// Three characters, then up one and back three, put the second row exactly over the first.
// explosionClearText covers the same six places, so it leaves no X behind.
std::string explosionFireText(int rigColumn, int row) {
  return cursorTo(screenRowOf(row), pipeColumn(rigColumn) - 1) +
         "\x1b[41;31;1mXXX" + kCursorUp + kCursorLeft3 + "XXX";
}

std::string explosionClearText(int rigColumn, int row) {
  std::string blocks = repeat(kFullBlock, 3);
  return cursorTo(screenRowOf(row), pipeColumn(rigColumn) - 1) +
         "\x1b[46;36;1m" + blocks + kCursorUp + kCursorLeft3 + blocks;
}

// The cell text must be three columns wide for the step back to line the flare up with it.
std::string flareText(int rigColumn, int row, CellLook look) {
  return cursorTo(screenRowOf(row), pipeColumn(rigColumn) - 1) +
         blowOutCellText(look) + kCursorUp + kCursorLeft3 + "\x1b[47;31m" +
         kFlare + kDoubleVertical + kFlare;
}

// Five characters once the escapes are read: two backslashes, a star and two slashes.
std::string wreckedDeckText(int rigColumn) {
  return cursorTo(kDeckRow, leftEdge(rigColumn) + 1) + kRedOnBlack + "\\\\*//";
}

// Seven characters once the escapes are read, with the bar fourth, on the pipe's column c+3.
std::string gusherText(int rigColumn) {
  return cursorTo(kMastRow, leftEdge(rigColumn)) + "\\\\\\|///";
}

std::string gusherGoneText(int rigColumn) {
  return cursorTo(kMastRow, leftEdge(rigColumn)) + kRigColours + repeat(' ', 7);
}
