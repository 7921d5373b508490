// End-to-end tests of the caller's character set: every screen of a visit
// read cell by cell as a code page 437, a UTF-8 and an ASCII caller sees
// it, against the sysop's console, which stays code page 437; the cursor
// probe with terminals that answer as UTF-8, as code page 437, never, or
// in pieces; the telnet terminal type; and UTF-8 keys.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "codecs/cp437.h"
#include "codecs/score_record.h"
#include "tests/e2e/e2e_support.h"

namespace {

enum class Reading { kCp437, kUtf8, kAscii };

const std::string kProbe = "\r\xEF\xBB\xBF\x1b[6n";
const std::string kClear = "\x1b[0m\x1b[2J";

const char* readingName(Reading reading) {
  switch (reading) {
  case Reading::kCp437:
    return "cp437";
  case Reading::kUtf8:
    return "utf8";
  case Reading::kAscii:
    return "ascii";
  }
  return "?";
}

// A score file of two callers on level 1, one name with an accent.
std::string scoreFile() {
  std::string anna = newScoreRecord("ANNA DRILLER");
  storeBestScore(&anna, 1, 4500);
  std::string jose = newScoreRecord("JOS\x90 PUMPER");  // É
  storeBestScore(&jose, 1, 1200);
  return anna + jose;
}

// What a caller's cell must show for the console's cell: the same glyph,
// or its ASCII look-alike; a cell never written is a blank either way.
char32_t expectedCell(const EmulatedScreen& console, int row, int column,
                      Reading reading) {
  int byte = console.cp437At(row, column);
  if (byte < 0)
    return U' ';
  auto b = static_cast<uint8_t>(byte);
  return reading == Reading::kAscii
             ? static_cast<char32_t>(cp437AsciiLookAlike(b))
             : cp437CodePoint(b);
}

std::string colourName(VTermColor colour) {
  if (VTERM_COLOR_IS_DEFAULT_FG(&colour) || VTERM_COLOR_IS_DEFAULT_BG(&colour))
    return "default";
  if (VTERM_COLOR_IS_INDEXED(&colour))
    return std::to_string(colour.indexed.idx);
  return "rgb";
}

bool sameColour(VTermColor a, VTermColor b) {
  return vterm_color_is_equal(&a, &b);
}

// Rows 1 to 24 of the caller's screen against the console's, cell by cell,
// glyph and colours; row 25 is the sysop's status bar. `screen` names the
// screen for failures.
void expectTheConsolesScreen(const DoorRun& run, Reading reading,
                             const std::string& screen) {
  SCOPED_TRACE(screen);
  int wrong = 0;
  for (int row = 1; row <= 24 && wrong < 5; ++row) {
    for (int column = 1; column <= 80 && wrong < 5; ++column) {
      char32_t want = expectedCell(run.console, row, column, reading);
      char32_t got = run.caller.cell(row, column);
      VTermScreenCell a = run.caller.rawCell(row, column);
      VTermScreenCell b = run.console.rawCell(row, column);
      // A blank shows no foreground.
      bool blank = want == U' ';
      if (got != want || !sameColour(a.bg, b.bg) ||
          (!blank &&
           (!sameColour(a.fg, b.fg) || a.attrs.blink != b.attrs.blink))) {
        ++wrong;
        ADD_FAILURE() << "row " << row << ", column " << column << ": U+"
                      << std::hex << static_cast<uint32_t>(got) << " for U+"
                      << static_cast<uint32_t>(want) << std::dec << " fg "
                      << colourName(a.fg) << " for " << colourName(b.fg)
                      << ", bg " << colourName(a.bg) << " for "
                      << colourName(b.bg) << "\n"
                      << run.caller.dump() << "\nconsole:\n"
                      << run.console.dump();
      }
    }
  }
}

// Every screen of a visit, from the title through a game with the pipe,
// dynamite and a pump to the viewer and the closing screen, reads the same
// for a code page 437, a UTF-8 and an ASCII caller as on the console; and
// the ASCII caller gets no byte above 127.
TEST(CharsetE2e, EveryScreenReadsAsTheConsoleShowsIt) {
  for (Reading reading : {Reading::kCp437, Reading::kUtf8, Reading::kAscii}) {
    SCOPED_TRACE(readingName(reading));
    DoorSetup setup;
    setup.files = {{"PELKORN.DAT", scoreFile()}};
    if (reading != Reading::kCp437) {
      setup.args = {"--charset", readingName(reading)};
      setup.callerInput = EmulatedScreen::Input::kUtf8;
    }
    DoorRun run(setup);
    ASSERT_TRUE(run.started());
    ASSERT_TRUE(waitForTitleMenu(run)) << run.caller.dump();
    expectTheConsolesScreen(run, reading, "the title");

    ASSERT_EQ(pressKey(run, "1"), Answer::kDrawn);
    expectTheConsolesScreen(run, reading, "level 1");
    // Three sections down, where they go, then a stick and a pump.
    for (int section = 1; section <= 3; ++section) {
      Answer answer = pressKey(run, "2");
      ASSERT_TRUE(answer == Answer::kDrawn || answer == Answer::kNothing)
          << answerName(answer);
      expectTheConsolesScreen(run, reading,
                              "section " + std::to_string(section));
    }
    for (const char* key : {"D", "P"}) {
      pressKey(run, key);
      expectTheConsolesScreen(run, reading, std::string("after ") + key);
    }
    ASSERT_EQ(pressKey(run, "Q"), Answer::kDrawn);
    ASSERT_TRUE(waitForTitleMenu(run)) << run.caller.dump();
    ASSERT_EQ(pressKey(run, "V"), Answer::kDrawn);
    expectTheConsolesScreen(run, reading, "the viewer");
    ASSERT_TRUE(run.caller.contains(
        reading == Reading::kAscii ? "JOSE PUMPER" : "JOS\u00C9 PUMPER"))
        << run.caller.dump();
    run.sendCaller("\r");
    ASSERT_TRUE(waitForTitleMenu(run)) << run.caller.dump();
    ASSERT_EQ(pressKey(run, "Q"), Answer::kDrawn);
    run.sendCaller("\r");
    EXPECT_EQ(run.waitForExit(5000), 0);
    expectTheConsolesScreen(run, reading, "the closing screen");
    if (reading == Reading::kAscii) {
      for (char c : run.callerBytes)
        ASSERT_LT(static_cast<uint8_t>(c), 0x80);
    }
  }
}

// The terminal doubles of the cursor probe on each line the door holds:
// one that answers from a UTF-8 screen, one from a code page 437 screen,
// one that never answers. The answer decides; a level shows its bar in the
// set chosen.
TEST(CharsetE2e, TheProbeOnEachLineTheDoorHolds) {
  using Line = DoorSetup::Line;
  struct Case {
    const char* name;
    Line line;
    bool answers;
    EmulatedScreen::Input input;
    bool utf8;
  };
  const Case cases[] = {
      {"a UTF-8 terminal on a device", Line::kDevice, true,
       EmulatedScreen::Input::kUtf8, true},
      {"a code page 437 terminal on a device", Line::kDevice, true,
       EmulatedScreen::Input::kCp437, false},
      {"a terminal that never answers", Line::kDevice, false,
       EmulatedScreen::Input::kCp437, false},
      {"a UTF-8 terminal on fd:", Line::kSocket, true,
       EmulatedScreen::Input::kUtf8, true},
      {"a UTF-8 terminal on tcp:", Line::kTcp, true,
       EmulatedScreen::Input::kUtf8, true},
      {"a code page 437 terminal on telnet:fd:", Line::kTelnetSocket, true,
       EmulatedScreen::Input::kCp437, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DoorSetup setup;
    setup.line = c.line;
    setup.args = {"--charset", "auto"};
    setup.callerInput = c.input;
    setup.answersCursorRequests = c.answers;
    DoorRun run(setup);
    ASSERT_TRUE(run.started());
    ASSERT_TRUE(waitForTitleMenu(run)) << run.caller.dump();
    EXPECT_NE(run.callerBytes.find(kProbe), std::string::npos);
    // The probe's traces are gone by the first screen: a screen fed what
    // came before it is blank, the cursor at the start of its row (telnet's
    // commands among the bytes would show on it).
    if (c.line != Line::kTelnetSocket) {
      std::string before =
          run.callerBytes.substr(0, run.callerBytes.find(kClear));
      EmulatedScreen fresh(c.input);
      fresh.feed(before);
      for (int column = 1; column <= 80; ++column) {
        char32_t cell = fresh.cell(1, column);
        // A zero-width no-break space shows nothing, wherever it is kept.
        EXPECT_TRUE(cell == U' ' || cell == U'\uFEFF')
            << "column " << column << ":\n"
            << fresh.dump();
      }
      EXPECT_EQ(fresh.dump(), fresh.row(1).empty()
                                  ? "(blank screen)\n"
                                  : " 1|" + fresh.row(1) + "\n");
      EXPECT_EQ(fresh.cursor().second, 1);
    }

    ASSERT_EQ(pressKey(run, "1"), Answer::kDrawn);
    if (c.utf8) {
      EXPECT_EQ(run.caller.text(2, 34, 11), "\u2561 LEVEL 1 \u255E")
          << run.caller.dump();
    } else {
      EXPECT_EQ(run.caller.cp437At(2, 34), 0xB5) << run.caller.dump();
      EXPECT_NE(run.callerBytes.find("\xb5 LEVEL"), std::string::npos);
    }
  }
}

// An answer in two pieces far apart, with keys typed around it: still one
// answer, and none of it a key (row 7 would be the level key 7).
TEST(CharsetE2e, AnAnswerInTwoPiecesWithKeysAround) {
  DoorSetup setup;
  setup.args = {"--charset", "auto"};
  setup.callerInput = EmulatedScreen::Input::kUtf8;
  DoorRun run(setup);
  ASSERT_TRUE(run.started());
  ASSERT_TRUE(run.waitUntil([&] {
    return run.callerBytes.find(kProbe) != std::string::npos;
  })) << run.callerBytes;
  run.sendCaller("x\x1b[7;");
  run.pump(300);
  run.sendCaller("1Rx");
  ASSERT_TRUE(waitForTitleMenu(run)) << run.caller.dump();
  run.pump(200);
  EXPECT_TRUE(run.waitsForInput());
  EXPECT_TRUE(run.caller.contains("Select Difficulty Level"))
      << run.caller.dump();
  ASSERT_EQ(pressKey(run, "1"), Answer::kDrawn);
  EXPECT_EQ(run.caller.text(2, 34, 11), "\u2561 LEVEL 1 \u255E")
      << run.caller.dump();
}

// A telnet client that names its terminal decides without a probe; one
// that refuses gets the probe.
TEST(CharsetE2e, TheTelnetTerminalTypeDecidesWithoutAProbe) {
  using Reply = DoorSetup::TerminalTypeReply;
  struct Case {
    Reply reply;
    const char* type;
    EmulatedScreen::Input input;
    bool probed;
    bool utf8;
  };
  const Case cases[] = {
      {Reply::kName, "xterm-256color", EmulatedScreen::Input::kUtf8, false,
       true},
      {Reply::kName, "SyncTERM", EmulatedScreen::Input::kCp437, false, false},
      {Reply::kRefuse, "", EmulatedScreen::Input::kUtf8, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    DoorSetup setup;
    setup.line = DoorSetup::Line::kTelnetSocket;
    setup.args = {"--charset", "auto"};
    setup.terminalTypeReply = c.reply;
    setup.terminalType = c.type;
    setup.callerInput = c.input;
    setup.answersCursorRequests = true;
    DoorRun run(setup);
    ASSERT_TRUE(run.started());
    ASSERT_TRUE(waitForTitleMenu(run)) << run.caller.dump();
    EXPECT_EQ(run.callerBytes.find(kProbe) != std::string::npos, c.probed);
    ASSERT_EQ(pressKey(run, "1"), Answer::kDrawn);
    if (c.utf8) {
      EXPECT_EQ(run.caller.cell(2, 3), U'\u2550') << run.caller.dump();
    } else {
      EXPECT_EQ(run.caller.cp437At(2, 3), 0xCD) << run.caller.dump();
    }
  }
}

// A UTF-8 character is one key: it turns one page of the instructions,
// whatever its length, and none of its bytes is a command.
TEST(CharsetE2e, AUtf8CharacterIsOneKey) {
  DoorSetup setup;
  setup.args = {"--charset", "utf8"};
  setup.callerInput = EmulatedScreen::Input::kUtf8;
  DoorRun run(setup);
  ASSERT_TRUE(run.started());
  ASSERT_TRUE(waitForTitleMenu(run)) << run.caller.dump();
  // At the title a character asks for nothing.
  EXPECT_EQ(pressKey(run, "\xC3\xA9"), Answer::kNothing);
  ASSERT_EQ(pressKey(run, "I"), Answer::kDrawn);
  ASSERT_EQ(run.caller.text(22, 26, 5), "Press") << run.caller.dump();
  ASSERT_EQ(pressKey(run, "\xF0\x9F\x9B\xA2"), Answer::kDrawn);  // an oil drum
  EXPECT_EQ(run.caller.text(16, 26, 5), "Press") << run.caller.dump();
  EXPECT_EQ(run.caller.text(22, 26, 5), "     ") << run.caller.dump();
  ASSERT_EQ(pressKey(run, "\xE2\x96\x88"), Answer::kDrawn);
  EXPECT_EQ(run.caller.text(21, 26, 5), "Press") << run.caller.dump();
}

}  // namespace
