// The code page 437 bytes the game screens draw with, one named constant
// each, so no bare byte value stands in a drawing. Plain ASCII characters
// (blanks, "X", the gusher's slashes) are written as themselves.
#ifndef SCREEN_GLYPHS_H_
#define SCREEN_GLYPHS_H_

// Cells and lines.
constexpr char kFullBlock = '\xDB';   // █ sea line, emptied caverns, stick
constexpr char kLightShade = '\xB0';  // ░ dirt and hidden rock
constexpr char kRock = '\xD8';        // ╪ a rock formation
constexpr char kSmiley = '\x02';      // ☻ the smiley face

// Status line.
constexpr char kRigIcon = '\xE3';       // π one spare rig
constexpr char kDynamiteIcon = '\xDD';  // ▌ one stick of dynamite

// Double lines: the pipe (status, ground, blow-out) and the bars and deck.
constexpr char kDoubleVertical = '\xBA';    // ║
constexpr char kDoubleHorizontal = '\xCD';  // ═

// The level caption's two ends.
constexpr char kCaptionLeft = '\xB5';   // ╡
constexpr char kCaptionRight = '\xC6';  // ╞

// The rig.
constexpr char kRigLeg = '\xD1';    // ╤
constexpr char kRigMast = '\xB3';   // │
constexpr char kRigHub = '\xCA';    // ╩ the deck above the pipe
constexpr char kPipeHead = '\xCE';  // ╬ the deck while pipe is down

// The blow-out flare climbing the pipe.
constexpr char kFlare = '\xF0';  // ≡

#endif  // SCREEN_GLYPHS_H_
