// The texts of the status line, the bars, the sea line and the dirt rows,
// and of the board as a new deal and a refresh draw it.
#include "screen/game_screen.h"

#include "screen/ansi.h"
#include "screen/cell_texts.h"
#include "screen/glyphs.h"

namespace {

constexpr int kBarWidth = 76;          // columns 3 to 78
constexpr size_t kTimeFieldWidth = 3;  // columns 76 to 78 of row 24
// Columns 1 and 2 of every row from the sea line down stay black.
constexpr char kBlackMargin[] = "\x1b[40m  ";

// The two dirt columns each side of the field in a refreshed row.
std::string dirtBorderText() {
  return kDirtColours + repeat(kLightShade, 2);
}

std::string countFieldText(int column, const char* colours, char glyph,
                           int count) {
  return cursorTo(1, column) + colours + repeat(glyph, count) + " ";
}

}  // namespace

std::string spareRigsFieldText(int spareRigs) {
  return countFieldText(3, "\x1b[40;37;1m", kRigIcon, spareRigs);
}

std::string dynamiteFieldText(int dynamite) {
  return countFieldText(19, "\x1b[40;31;1m", kDynamiteIcon, dynamite);
}

std::string pipeStockFieldText(int pipeStock) {
  return countFieldText(34, "\x1b[40;33m", kDoubleVertical, pipeStock);
}

std::string moneyFieldText(long long money) {
  return cursorTo(1, 66) + "\x1b[40;32;1m$" + numberText(money);
}

std::string timeFieldText(const std::string& minutesLeft) {
  return cursorTo(24, 76) + "\x1b[44;37;1m" +
         fieldText(minutesLeft, kTimeFieldWidth);
}

std::string commandBarText() {
  return cursorTo(24, 3) +
         "\x1b[37;44;1m [Q]uit  [N]ew Oil Rig  [P]ump  [D]ynamite  "
         "2,4,6,8=Rig  [R]efresh  Time=   " +
         cursorTo(1, 1);
}

std::string levelBarText(int level) {
  // Columns 1-2 blank, 31 bars to column 33, the caption in 34-44
  // ("╡ LEVEL 1 ╞"), 34 bars to column 78.
  return cursorTo(2, 1) + "\x1b[36;40m  " + repeat(kDoubleHorizontal, 31) +
         kCaptionLeft + " LEVEL" + numberText(level) + " " + kCaptionRight +
         repeat(kDoubleHorizontal, 34);
}

std::string seaLineText() {
  return cursorTo(screenRowOf(1), 1) + kBlackMargin + "\x1b[43;34;1m" +
         repeat(kFullBlock, kBarWidth) + "\x1b[0m";
}

std::string dirtRowText(int screenRow) {
  // No reset at the end: the cells drawn into the row later rely on bright
  // staying on.
  return cursorTo(screenRow, 1) + kBlackMargin + kDirtColours +
         repeat(kLightShade, kBarWidth);
}

std::string boardRowText(int boardRow, const BoardRowLooks& cells) {
  std::string text = cursorTo(screenRowOf(boardRow), 1) + kBlackMargin;
  text += dirtBorderText();
  for (CellLook look : cells)
    text += cellText(look);
  text += dirtBorderText();
  return text;
}

std::string oilCavernText(int column, int boardRow) {
  return cursorTo(screenRowOf(boardRow), cellLeftColumn(column)) + kOilColours +
         repeat(' ', 3);
}

std::string rockText(int column, int boardRow) {
  return cursorTo(screenRowOf(boardRow), cellLeftColumn(column)) +
         "\x1b[35;45m" + repeat(kRock, 3);
}
