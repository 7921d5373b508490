// The rig and everything that happens in its column: the rig at rest and its
// one-text steps, the pipe going down and up, pumped cells, the smiley, and
// the frames of dynamite, explosions and blow-outs: their texts, each
// starting with an absolute position.
#ifndef SCREEN_RIG_DRAWING_H_
#define SCREEN_RIG_DRAWING_H_

#include <string>

#include "screen/cell_texts.h"

// The texts for the rig over board column rigColumn (1-24); rows are board
// rows. The rig's left edge is
// screen column c = 3 * rigColumn and its pipe column p = c + 3. All rig
// texts are bright white on black.
std::string rigText(int rigColumn);           // row 4 c..c+6, row 3 c+2..c+4
std::string eraseRigText(int rigColumn);      // row 4 c..c+5, row 3 c+2..c+3
std::string stepRigRightText(int rigColumn);  // rigColumn: the new column
std::string stepRigLeftText(int rigColumn);   // rigColumn: the new column
std::string pipeHeadText(int rigColumn);
std::string rigHubText(int rigColumn);
std::string pipeSectionText(int rigColumn, int row);
std::string restoreCentreText(int rigColumn, int row, CellLook look);
// The centre is skipped in the rig's own column, so the pipe stays.
std::string pumpedCellText(int rigColumn, int column, int row);
std::string smileyText(int column, int row);
std::string pipeHeadRedText(int rigColumn);
std::string stickText(int rigColumn, int row);
// The explosion's two frames, each over the cells of row and row - 1.
std::string explosionFireText(int rigColumn, int row);
std::string explosionClearText(int rigColumn, int row);
// Row's cell as the blow-out leaves it, and the flare in the cell above.
std::string flareText(int rigColumn, int row, CellLook look);
std::string wreckedDeckText(int rigColumn);  // row 4, c+1..c+5
// Row 3, c..c+6; names no colours and so keeps the wrecked deck's red.
std::string gusherText(int rigColumn);
std::string gusherGoneText(int rigColumn);  // seven blanks over the gusher

#endif  // SCREEN_RIG_DRAWING_H_
