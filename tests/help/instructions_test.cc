// The instruction pages: their fixed texts byte for byte, where every line
// is placed, the numbers they quote, and how a page is turned or left.
#include "help/instructions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "game/game_state.h"
#include "tests/support/door_fixture.h"

namespace {

// Runs showInstructions on the fake door and examines the recorded writes, not a rendered screen.
// The keys have to be queued before the call, since it returns only after the last page is
// answered. Afterwards pagesSent splits the writes into pages, lineAt picks a line by its cursor
// position, and visible strips the escape sequences so that wording and width can be checked. The
// later tests look at the virtual clock, the leftover keys and the ways a visit ends without an
// answer.
constexpr const char* kPark = "\x1b[5;3H";
// Matched against a whole write, so the reset, the clear and the carriage return have to go out
// together for a new page to be recognised.
constexpr const char* kClear = "\x1b[0m\x1b[2J\r";

struct InstructionsTest : testing::Test, DoorFixture {
  InstructionsTest() {
    door.config.callerName = "JOHN SMITH";
    makeRemote();
  }

  // Every text the caller received, one per write, split into pages at the
  // clear-screen; the status bar's share of each page is dropped.
  std::vector<std::vector<std::string>> pagesSent() const {
    std::vector<std::vector<std::string>> pages;
    for (const FakeWrite& write : platform.writes) {
      // Channel S is the caller's line; what is written elsewhere would double the texts.
      if (write.channel != 'S')
        continue;
      // Anything sent before the first clear-screen belongs to no page and is dropped.
      if (write.bytes == kClear) {
        pages.emplace_back();
      } else if (!pages.empty() &&
                 write.bytes != "\x1b[5;3H\x1b[40m\x1b[5;3H") {
        pages.back().push_back(write.bytes);
      }
    }
    return pages;
  }

  // Runs the pages to the end with a key for each, 10 seconds apart.
  void readAllPages() {
    // The three keys differ on purpose: Enter, a digit and a letter. The last one comes from the
    // local console, so both keyboards are shown to turn a page. The times count from the present
    // clock, in the order the pages ask for them.
    platform.line.type(platform.clock.now + 10, "\r");
    platform.line.type(platform.clock.now + 20, "7");
    platform.console.type(platform.clock.now + 30, "Q");
    showInstructions(door);
  }
};

// The text of the line sent at (row, column) on a page, cursor and park
// stripped; empty when there is none.
std::string lineAt(const std::vector<std::string>& page, int row, int column) {
  std::string cursor =
      "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
  for (const std::string& text : page) {
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test. The first write with that cursor position wins.
    if (text.rfind(cursor, 0) == 0) {
      // The 6 is the length of kPark: the escape character and the five characters of [5;3H.
      return text.substr(cursor.size(), text.size() - cursor.size() - 6);
    }
  }
  return {};
}

std::string visible(const std::string& text) {
  // Removes sequences made of an escape, a bracket, digits or semicolons and one letter, which
  // covers cursor moves as well as colours. "\x1b[34mLEVEL 1 " becomes "LEVEL 1 ".
  return std::regex_replace(text, std::regex("\x1b\\[[0-9;]*[A-Za-z]"), "");
}

TEST_F(InstructionsTest, PagesAreSentLineByLineInPlace) {
  readAllPages();
  auto pages = pagesSent();
  ASSERT_EQ(pages.size(), 3u);

  struct Expected {
    std::vector<std::pair<int, int>> cursors;  // row, column of each line
    std::string prompt;
  } expected[] = {
      {{{2, 34},
        {3, 34},
        {5, 4},
        {6, 1},
        {7, 4},
        {8, 1},
        {9, 4},
        {10, 4},
        {11, 1},
        {12, 1},
        {13, 4},
        {14, 1},
        {15, 1},
        {16, 1},
        {17, 1},
        {18, 1},
        {19, 1}},
       "\x1b[22;26HPress [\x1b[37;5mANY KEY\x1b[0m\x1b[33;1m] to continue"},
      {{{4, 4},
        {5, 1},
        {6, 4},
        {7, 1},
        {8, 1},
        {9, 1},
        {10, 4},
        {11, 1},
        {12, 1},
        {13, 4}},
       "\x1b[16;26H\x1b[33mPress [\x1b[37;5mANY KEY\x1b[0m\x1b[33;1m] to "
       "continue"},
      {{{3, 4},
        {4, 1},
        {6, 4},
        {8, 10},
        {10, 10},
        {12, 10},
        {14, 10},
        {16, 10},
        {17, 12},
        {18, 12}},
       "\x1b[21;26H\x1b[33mPress [\x1b[37;5mANY KEY\x1b[0m\x1b[33;1m] to "
       "continue"},
  };
  for (size_t p = 0; p < 3; ++p) {
    SCOPED_TRACE("page " + std::to_string(p + 1));
    const std::vector<std::string>& page = pages[p];
    const Expected& want = expected[p];
    // The exact count makes an extra or split write fail, and it has to hold before page[i] is
    // read below. Lines are then compared by index, so their order counts too.
    ASSERT_EQ(page.size(), want.cursors.size() + 1);  // the lines, the prompt
    for (size_t i = 0; i < want.cursors.size(); ++i) {
      auto [row, column] = want.cursors[i];
      std::string cursor =
          "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
      SCOPED_TRACE(cursor.substr(1));
      EXPECT_EQ(page[i].rfind(cursor, 0), 0u);
      ASSERT_GE(page[i].size(), 6u);
      EXPECT_EQ(page[i].substr(page[i].size() - 6), kPark);
      // Within the 80 columns: the cursor and the park are not shown.
      std::string shown = visible(page[i]);
      // Text starting at column 34 may be 47 characters long, since 33 + 47 = 80.
      EXPECT_LE(static_cast<size_t>(column) - 1 + shown.size(), 80u) << shown;
    }
    // The prompt is the last write of its page. On the first page it sets no colour before its
    // opening word and so keeps the one the line above it left; the other two set yellow
    // themselves.
    EXPECT_EQ(page.back(), want.prompt + kPark);
  }
}

TEST_F(InstructionsTest, FixedTextsAndHighlights) {
  readAllPages();
  auto pages = pagesSent();
  ASSERT_EQ(pages.size(), 3u);

  // Lines given whole.
  EXPECT_EQ(lineAt(pages[0], 2, 34), "\x1b[37;1mPELKORN  OIL");
  EXPECT_EQ(lineAt(pages[0], 3, 34), "\x1b[33;1mInstructions");
  EXPECT_EQ(lineAt(pages[2], 8, 10),
            "\x1b[34mLEVEL 1 \x1b[33m- 4 sticks of \x1b[31mDynamite\x1b[33m  "
            "and  20 \x1b[35mRock Formations");
  EXPECT_EQ(lineAt(pages[2], 10, 10),
            "\x1b[34mLEVEL 2 \x1b[33m- 3 sticks of \x1b[31mDynamite\x1b[33m  "
            "and  20 \x1b[35mRock Formations");
  EXPECT_EQ(lineAt(pages[2], 12, 10),
            "\x1b[34mLEVEL 3 \x1b[33m- 4 sticks of \x1b[31mDynamite\x1b[33m  "
            "and  30 \x1b[35mRock Formations");
  EXPECT_EQ(lineAt(pages[2], 14, 10),
            "\x1b[34mLEVEL 4 \x1b[33m- 3 sticks of \x1b[31mDynamite\x1b[33m  "
            "and  30 \x1b[35mRock Formations");

  // Highlighted words: bright in their colour, then back to bright yellow.
  struct Highlight {
    size_t page;
    int row, column;
    std::string text;
  } highlights[] = {
      {0, 5, 4, "\x1b[34;1mPELKORN OIL\x1b[33;1m"},
      {0, 6, 1, "MAKE SURE"},
      {0, 6, 1, "NUM LOCK"},
      {0, 7, 4, "\x1b[32;1mOBJECT\x1b[33;1m"},
      {0, 9, 4, "\x1b[32;1mMOVE\x1b[33;1m"},
      {0, 10, 4, "\x1b[32;1mDRILL\x1b[33;1m"},
      {0, 11, 1, "\x1b[35;1mROCK FORMATIONS\x1b[33;1m"},
      {0, 13, 4, "\x1b[32;1mPUMP\x1b[33;1m"},
      {0, 15, 1, "\x1b[36;1mNATURAL GAS\x1b[33;1m"},
      {0, 17, 1, "\x1b[31;1mSMILEY FACE\x1b[33;1m"},
      {1, 4, 4, "\x1b[31;1mDYNAMITE\x1b[33;1m"},
      {1, 6, 4, "\x1b[37;1mNEW RIG\x1b[33;1m"},
      {1, 10, 4, "\x1b[0m\x1b[33mREFRESH\x1b[33;1m"},
      {1, 13, 4, "\x1b[34;1mTIME REMAINING\x1b[33;1m"},
      {2, 3, 4, "\x1b[37;1mFREE OIL RIG\x1b[33;1m"},
      {2, 6, 4, "\x1b[32;1mDIFFICULTY LEVELS\x1b[33;1m"},
      {2, 16, 10, "\x1b[34;1mLEVELS 5 through 8\x1b[33;1m"},
      {2, 17, 12, "\x1b[35;1mRock Formations\x1b[33;1m are INVISIBLE!!"},
  };
  for (const Highlight& h : highlights) {
    SCOPED_TRACE(h.text);
    // A search inside the line, so the words around a highlight can change without touching this
    // table.
    EXPECT_NE(lineAt(pages[h.page], h.row, h.column).find(h.text),
              std::string::npos);
  }

  // Every other line names its first colour bright, so it does not depend
  // on what the line before it left behind. REFRESH alone opens dim.
  for (size_t p = 0; p < 3; ++p) {
    for (const std::string& text : pages[p]) {
      std::string shown = visible(text);
      // The blank after LEVEL matters: it exempts the four level lines, which open with a plain
      // colour, but not the line that begins with LEVELS 5 through 8.
      if (shown.rfind("LEVEL ", 0) == 0 || shown.rfind("Press [", 0) == 0 ||
          shown.rfind("REFRESH", 0) == 0) {
        continue;
      }
      SCOPED_TRACE(shown);
      std::smatch first;
      // Takes the first colour sequence directly behind the cursor position. "\x1b[37;1m" passes
      // the check below and "\x1b[34m" would not. The failure message leaves out the escape
      // character so that it can be read.
      ASSERT_TRUE(std::regex_search(
          text, first, std::regex("^\x1b\\[[0-9]+;[0-9]+H(\x1b\\[[0-9;]*m)")));
      EXPECT_TRUE(first[1].str().ends_with(";1m")) << first[1].str().substr(1);
    }
  }
}

// The numbers the pages quote agree with the level table.
TEST_F(InstructionsTest, QuotedNumbersFollowTheLevelTable) {
  readAllPages();
  auto pages = pagesSent();
  ASSERT_EQ(pages.size(), 3u);

  // The starting values lie outside the table's range, so the first level replaces both. The table
  // gives 3 and 5, and the page has to say "3 to 5 sticks of dynamite".
  int fewest = 99, most = 0;
  for (int level = 1; level <= kLevelCount; ++level) {
    fewest = std::min(fewest, levelSettings(level).dynamitePerRig);
    most = std::max(most, levelSettings(level).dynamitePerRig);
  }
  std::string newRig = visible(lineAt(pages[1], 9, 1));
  EXPECT_NE(newRig.find(std::to_string(fewest) + " to " + std::to_string(most) +
                        " sticks of dynamite"),
            std::string::npos)
      << newRig;
  EXPECT_NE(newRig.find(std::to_string(levelSettings(1).pipePerRig) +
                        " sections of pipe"),
            std::string::npos)
      << newRig;

  // Screen rows of the lines for levels 1 to 4, indexed by level - 1.
  const int rows[] = {8, 10, 12, 14};
  for (int level = 1; level <= 4; ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    LevelSettings settings = levelSettings(level);
    std::string shown = visible(lineAt(pages[2], rows[level - 1], 10));
    EXPECT_EQ(shown, "LEVEL " + std::to_string(level) + " - " +
                         std::to_string(settings.dynamitePerRig) +
                         " sticks of Dynamite  and  " +
                         std::to_string(settings.rockCount) +
                         " Rock Formations");
    EXPECT_FALSE(settings.hiddenRocks);

    // Its partner among levels 5-8: the same rocks, hidden, and more stock.
    LevelSettings upper = levelSettings(level + 4);
    EXPECT_EQ(upper.rockCount, settings.rockCount);
    EXPECT_TRUE(upper.hiddenRocks);
    std::string morePipe = visible(lineAt(pages[2], 17, 12));
    EXPECT_NE(
        morePipe.find(std::to_string(upper.pipePerRig - settings.pipePerRig) +
                      " more"),
        std::string::npos)
        << morePipe;
    std::string moreSticks = visible(lineAt(pages[2], 18, 12));
    EXPECT_NE(moreSticks.find(std::to_string(upper.dynamitePerRig -
                                             settings.dynamitePerRig) +
                              " more stick"),
              std::string::npos)
        << moreSticks;
  }
  // This sum is compared as a literal; it is not worked out from the level table like the numbers
  // above.
  EXPECT_NE(lineAt(pages[2], 3, 4).find("$200,000"), std::string::npos);
}

TEST_F(InstructionsTest, AnyKeyTurnsAPageAndTheLastReturns) {
  double start = platform.clock.now;
  readAllPages();
  // Each page waited for its own key, so the visit ends exactly when the third one arrives.
  EXPECT_EQ(platform.clock.now, start + 30);
  EXPECT_TRUE(platform.line.in.empty());
  EXPECT_TRUE(platform.console.keys.empty());
  // The last key also restarts the 300 seconds of allowed inactivity, counted from the moment it
  // was read.
  EXPECT_EQ(door.clock.idleDeadline, start + 30 + 300);
}

TEST_F(InstructionsTest, KeyTypedWhileAPageIsDrawnDoesNotTurnIt) {
  double start = platform.clock.now;
  platform.line.type(start, "x");  // already waiting when the page starts
  readAllPages();
  // Page 1 still waited for the key at +10: all three keys were needed.
  EXPECT_EQ(platform.clock.now, start + 30);
  EXPECT_TRUE(platform.line.in.empty());
  EXPECT_TRUE(platform.console.keys.empty());
}

TEST_F(InstructionsTest, UnansweredPageEndsTheVisit) {
  struct Case {
    const char* name;
    double idleAfter, endAfter;
    std::string message;
  } cases[] = {
      {"inactivity", 300, 1e6, "USER FELL ASLEEP!  WHAT AN INSULT!"},
      {"time limit", 300, 120, "TIME LIMIT EXCEEDED!!!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both cases share one platform, so text and writes of the first must go before the second;
    // pagesSent reads the whole record.
    platform.line.take();
    platform.writes.clear();
    // Set from the present clock, because the first case has already moved it on.
    door.clock.idleDeadline = platform.clock.now + c.idleAfter;
    door.clock.endTime = platform.clock.now + c.endAfter;
    // This key puts the idle deadline off to +310. In the first case that is what ends the wait on
    // page 2; in the second the time limit at +120 comes sooner.
    platform.line.type(platform.clock.now + 10, " ");  // turns page 1 only
    // The visit ends inside showInstructions, so the call is wrapped in runToTheEnd, which hands
    // back the result checked here.
    EXPECT_EQ(runToTheEnd([&] { showInstructions(door); }), 0);
    std::string sent = platform.line.take();
    EXPECT_NE(sent.find(c.message + kPark), std::string::npos);
    EXPECT_EQ(pagesSent().size(), 2u);  // page 3 never came
  }
}

}  // namespace
