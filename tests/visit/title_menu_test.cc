// The title menu: its texts, the sysop line's column, the keys it takes and
// the ones it ignores, and where each key leads.
#include "visit/title_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen/title_menu.h"
#include "tests/support/door_fixture.h"

namespace {

// Moves the cursor to row 5, column 3. The expected streams carry this move after each text, so a
// text compared without it would not match the received bytes.
constexpr char kPark[] = "\x1b[5;3H";

// The 14 texts for sysop "John Smith" with 45 minutes left.
const std::vector<std::string> kMenuTexts = {
    "\x1b[40m\x1b[2;28H\x1b[0;1;32mP E L K O R N    O I L\x1b[4;30H\x1b[31m"
    "Drill, pump, profit!",
    "\x1b[6;24H\x1b[34mA game of oil, rock and luck",
    "\x1b[8;28H\x1b[33mSelect Difficulty Level\x1b[0m",
    "\x1b[10;30H\x1b[33;1m[\x1b[37m1\x1b[33m]  -  Beginner\x1b[0m",
    "\x1b[11;30H\x1b[33m[\x1b[37m2\x1b[33m]  -  Novice",
    "\x1b[12;30H\x1b[33m[\x1b[37m3\x1b[33m]  -  Intermediate",
    "\x1b[13;30H\x1b[33m[\x1b[37m4\x1b[33m]  -  Advanced",
    "\x1b[14;30H\x1b[33m[\x1b[37m5\x1b[33m]  -  Expert",
    "\x1b[15;30H\x1b[33m[\x1b[37m6\x1b[33m]  -  Beyond Expert",
    "\x1b[16;30H\x1b[33m[\x1b[37m7\x1b[33m]  -  Impossible",
    "\x1b[17;30H\x1b[33m[\x1b[37m8\x1b[33m]  -  Insane!",
    "\x1b[21;28H\x1b[33;1m Time Remaining  [\x1b[37;1m45\x1b[33;1m]",
    "\x1b[19;12H\x1b[33;1mPress  [\x1b[37mI\x1b[33m] For Instructions, "
    "[\x1b[37mV\x1b[33m] View Scores, [\x1b[37mQ\x1b[33m] to Quit\x1b[0m",
    "\x1b[23;28H\x1b[33;1mYour Sysop is \x1b[34mJohn Smith",
};

// The menu as the caller receives it: every text followed by the park.
std::string menuBytes() {
  std::string bytes;
  for (const std::string& text : kMenuTexts)
    bytes += text + kPark;
  return bytes;
}

// A remote caller at the menu of sysop John Smith.
struct MenuDoor : DoorFixture {
  // Names the sysop as in kMenuTexts and sets both clocks, so that the received menu can be
  // compared byte for byte.
  MenuDoor() {
    makeRemote();
    door.config.sysopFirstName = "John";
    door.config.sysopLastName = "Smith";
    // 45 minutes and a bit: the clock check that clearScreen runs keeps
    // the minutes at 45 through the tests.
    door.clock.endTime = platform.clock.now + 45 * 60 + 50;
    // The idle limit lies 300 seconds ahead and endTime 45 * 60 + 50 = 2750 seconds ahead, so a
    // run without keys ends by inactivity and not because the time is used up.
    door.clock.idleDeadline = platform.clock.now + 300;
  }

  // Runs the menu until the visit ends; with no more keys that is the
  // inactivity time-out. Returns what the caller received.
  std::string runMenu() {
    // EXPECT and not ASSERT: a visit that ends with another status is reported, and its output
    // still goes back to the test.
    EXPECT_EQ(runToTheEnd([&] { titleMenu(visit); }), 0);
    return platform.line.out;
  }
};

// MenuDoor stays apart from the GoogleTest base so that a plain TEST can also build doors of its
// own, as EachDigitStartsItsOwnLevel does. GoogleTest makes a new object for each TEST_F, so no
// door state passes from one test to the next.
class TitleMenuTest : public ::testing::Test, public MenuDoor {
 protected:
  // Counts overlapping matches too, because the search resumes one byte after the last match
  // began: "aa" is found twice in "aaa".
  static size_t count(const std::string& haystack, const std::string& needle) {
    size_t n = 0;
    for (size_t at = haystack.find(needle); at != std::string::npos;
         at = haystack.find(needle, at + 1)) {
      ++n;
    }
    return n;
  }
};

// The inactivity message with its park. Tests use it as the exact end of a timed-out stream, and
// its absence as proof that the visit ended another way.
constexpr char kAsleep[] = "USER FELL ASLEEP!  WHAT AN INSULT!\x1b[5;3H";

}  // namespace

TEST(TitleMenuTexts, FourteenTextsByteForByte) {
  DoorConfig config;
  config.sysopFirstName = "John";
  config.sysopLastName = "Smith";
  config.minutesLeft = "45";
  // Comparing the whole vectors checks the number and the order of the texts as well as their
  // bytes.
  EXPECT_EQ(titleMenuTexts(config.minutesLeft, config.sysopFirstName,
                           config.sysopLastName),
            kMenuTexts);
}

// The expected columns follow floor(33 - length / 2). Length 47 gives 9.5 and so 9; length 67
// gives -0.5 and so -1, where rounding towards zero would give 0. The text is two characters wide:
// 9 gets a leading space, -10 keeps only "10" and -100 only "00".
TEST(TitleMenuTexts, SysopColumnIsTheFloorOfHalfTheNameBack) {
  struct Case {
    int length;
    int column;
    const char* text;
  } cases[] = {
      {1, 32, "32"},   {10, 28, "28"},  {11, 27, "27"},  {46, 10, "10"},
      {47, 9, " 9"},   {48, 9, " 9"},   {65, 0, " 0"},   {66, 0, " 0"},
      {67, -1, "-1"},  {68, -1, "-1"},  {69, -2, "-2"},  {84, -9, "-9"},
      {85, -10, "10"}, {86, -10, "10"}, {87, -11, "11"}, {266, -100, "00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    EXPECT_EQ(sysopLineColumn(c.length), c.column);
    EXPECT_EQ(sysopColumnText(c.column), c.text);
  }
}

// The length counts the space between the names: 20 + 1 + 25 = 46. At 40 + 1 + 45 = 86 the column
// is -10, whose text is "10", so that line begins just as the one of length 46 does.
TEST(TitleMenuTexts, SysopLineWithLongNames) {
  struct Case {
    int first;
    int last;
    const char* start;
  } cases[] = {
      {20, 25, "\x1b[23;10H"},  // L = 46
      {20, 26, "\x1b[23; 9H"},  // L = 47
      {30, 36, "\x1b[23;-1H"},  // L = 67
      {40, 45, "\x1b[23;10H"},  // L = 86, column -10
  };
  for (const Case& c : cases) {
    DoorConfig config;
    config.sysopFirstName = std::string(static_cast<size_t>(c.first), 'F');
    config.sysopLastName = std::string(static_cast<size_t>(c.last), 'L');
    // The sysop line is taken with back(), so it must stay the last of the texts. The minutes keep
    // their default because their line is not compared.
    std::string line = titleMenuTexts(config.minutesLeft, config.sysopFirstName,
                                      config.sysopLastName)
                           .back();
    EXPECT_EQ(line, std::string(c.start) + "\x1b[33;1mYour Sysop is \x1b[34m" +
                        config.sysopFirstName + " " + config.sysopLastName)
        << c.first + c.last + 1;
  }
}

TEST(TitleMenuTexts, KeysAndWhatTheyAskFor) {
  struct Case {
    // A std::string, not a char pointer, so that a key can hold a zero byte. The extended key
    // needs its length of 2 for the same reason: without it the literal would end at the zero and
    // repeat the empty case.
    std::string key;
    MenuChoice::Kind kind;
    int level;
  } cases[] = {
      {"Q", MenuChoice::kQuit, 0},
      {"q", MenuChoice::kQuit, 0},
      {"I", MenuChoice::kInstructions, 0},
      {"i", MenuChoice::kInstructions, 0},
      {"V", MenuChoice::kScores, 0},
      {"v", MenuChoice::kScores, 0},
      {"1", MenuChoice::kPlay, 1},
      {"5", MenuChoice::kPlay, 5},
      {"8", MenuChoice::kPlay, 8},
      {"0", MenuChoice::kIgnore, 0},
      {"9", MenuChoice::kIgnore, 0},
      {"\r", MenuChoice::kIgnore, 0},
      {" ", MenuChoice::kIgnore, 0},
      {"x", MenuChoice::kIgnore, 0},
      {"N", MenuChoice::kIgnore, 0},
      {"", MenuChoice::kIgnore, 0},
      {std::string("\0Q", 2), MenuChoice::kIgnore, 0},  // an extended key
      {"qq", MenuChoice::kIgnore, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    MenuChoice choice = menuChoice(c.key);
    EXPECT_EQ(choice.kind, c.kind);
    EXPECT_EQ(choice.level, c.level);
  }
}

TEST_F(TitleMenuTest, DrawsItsTextsAfterClearingTheScreen) {
  std::string received = runMenu();
  size_t clear = received.find("\x1b[2J");
  size_t menu = received.find(kMenuTexts[0]);
  ASSERT_NE(clear, std::string::npos);
  ASSERT_NE(menu, std::string::npos);
  EXPECT_LT(clear, menu);
  // The comparison runs from the first text to the end of the stream, so anything sent between the
  // menu and the time-out message would fail it.
  EXPECT_EQ(received.substr(menu), menuBytes() + kAsleep);
}

TEST_F(TitleMenuTest, IgnoredKeysChangeNothingOnTheScreen) {
  // The eight line keys arrive 10 to 80 seconds in and the console key at 90, all before the idle
  // deadline of 300.
  double at = platform.clock.now + 10;
  for (const char* key : {"0", "9", "\r", " ", "a", "Z", "n", "R"}) {
    platform.line.type(at, key);
    at += 10;
  }
  platform.console.type(at, std::string("\0H", 2));  // a local cursor key
  std::string received = runMenu();
  EXPECT_EQ(received.substr(received.find(kMenuTexts[0])),
            menuBytes() + kAsleep);
  // Empty queues show that the keys were read and dropped. Without these checks, keys left unread
  // would give the same screen.
  EXPECT_TRUE(platform.line.in.empty());
  EXPECT_TRUE(platform.console.keys.empty());
}

TEST_F(TitleMenuTest, EntryRecordsABetterScore) {
  game.state.level = 3;
  game.state.money = 4200;
  scores.bestScore = 1000;
  // No key is typed, so the 4200 must replace the 1000 without the caller choosing anything.
  runMenu();
  EXPECT_EQ(scores.bestScore, 4200);
}

TEST_F(TitleMenuTest, InstructionsThenTheMenuAgain) {
  // One key per page, each after its page is drawn.
  double at = platform.clock.now;
  for (const char* key : {"i", "x", "x", "x"}) {
    // The time is raised before it is used, so "i" comes at 10 seconds and the three page keys at
    // 20, 30 and 40.
    platform.line.type(at += 10, key);
  }
  std::string received = runMenu();
  // The needle is the complete menu, so a second drawing counts only if all its texts are sent
  // again.
  EXPECT_EQ(count(received, menuBytes()), 2u);
  EXPECT_TRUE(platform.line.in.empty());
}

TEST_F(TitleMenuTest, HighScoresThenTheMenuAgain) {
  platform.line.type(platform.clock.now + 10, "V");
  platform.line.type(platform.clock.now + 20, "\r");  // leaves the viewer
  std::string received = runMenu();
  EXPECT_EQ(count(received, menuBytes()), 2u);
  EXPECT_NE(received.find("HIGH SCORES"), std::string::npos);
}

TEST_F(TitleMenuTest, QuitEndsTheVisitThroughTheViewer) {
  door.config.bbsName = "THE OIL WELL";
  platform.line.type(platform.clock.now + 10, "q");
  platform.line.type(platform.clock.now + 20, "\r");
  std::string received = runMenu();
  size_t viewer = received.find("HIGH SCORES");
  size_t closing = received.find("Returning to");
  ASSERT_NE(viewer, std::string::npos);
  ASSERT_NE(closing, std::string::npos);
  EXPECT_LT(viewer, closing);
  // Together with the single menu below, this shows that the visit ended by the quit key: it
  // neither timed out nor came back to the menu.
  EXPECT_EQ(received.find(kAsleep), std::string::npos);
  EXPECT_EQ(count(received, menuBytes()), 1u);
}

TEST(TitleMenuGames, EachDigitStartsItsOwnLevel) {
  for (int level = 1; level <= 8; ++level) {
    SCOPED_TRACE(level);
    // A new door for each level, so that neither the game state nor the output of the level before
    // can satisfy the checks.
    MenuDoor fresh;
    char digit = static_cast<char>('0' + level);
    fresh.platform.line.type(fresh.platform.clock.now + 10,
                             std::string(1, digit));
    std::string received = fresh.runMenu();
    // The bar fills 78 columns: 2 blanks, 31 line bytes, 8 for the left end and the word, 1 digit,
    // 2 for the right end and 34 line bytes. The digit ties the screen to the level, and the check
    // below ties the game state to it.
    std::string bar = "\x1b[2;1H\x1b[36;40m  " + std::string(31, '\xCD') +
                      "\xB5 LEVEL " + std::string(1, digit) + " \xC6" +
                      std::string(34, '\xCD') + kPark;
    EXPECT_NE(received.find(bar), std::string::npos);
    EXPECT_EQ(fresh.game.state.level, level);
  }
}
