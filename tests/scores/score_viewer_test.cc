// The high-score viewer: heading, rows and pages byte for byte, the order of
// equal scores, level changes at the prompt, and the money format.
#include "scores/score_viewer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "door/watchdog.h"
#include "screen/score_texts.h"
#include "tests/scores/score_test_records.h"
#include "tests/support/door_fixture.h"

namespace {

using score_test::record;

// What the caller receives (serial line ends: CR, and CR LF CR for lines).
const std::string kTitle = "\x1b[1;28H\x1b[34;1mP E L K O R N     O I L\r\n\r";
// The rules stand over the columns of a row. The first starts after 14 blanks, where the name
// does, and the second ends in column 64, where the amount does: 14 + 20 + 10 + 20 here, 12 + 2 +
// 20 + 18 + 12 in a row.
const std::string kRule =
    "\x1b[31;1m              "
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
    "\xC4\xC4          "
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
    "\xC4\xC4\r\n\r";
const std::string kPrompt =
    "\x1b[23;12H\x1b[33;1mSelect Level To View [\x1b[37;1m1...8\x1b[33;1m] "
    "or Press [\x1b[37;1mENTER\x1b[33;1m] to Quit:\x1b[5;3H";
// Everything sent between two pages: the Enter prompt, blanks written over it once the key has
// come, then the clearing of the screen. The reset and clear pair occurs once in it, so tests can
// split the output into pages there.
const std::string kPageBreak =
    "\n\r\n\r"
    "\x1b[23;27H\x1b[33;40;1mPress [\x1b[37;1mEnter\x1b[33;1m] To Continue"
    "\x1b[5;3H"
    "\x1b[23;27H                           \x1b[5;3H"
    "\x1b[0m\x1b[2J\r"
    "\x1b[5;3H\x1b[40m\x1b[5;3H";
// Sent after a level digit at the prompt. It equals the tail of kPageBreak, without the Enter
// prompt and its erasing.
const std::string kClear = "\x1b[0m\x1b[2J\r\x1b[5;3H\x1b[40m\x1b[5;3H";

std::string levelLine(char digit) {
  return std::string("\x1b[3;29H\x1b[33;1mLEVEL  ") + digit +
         "  HIGH SCORES\x1b[4;1H\r\n\r";
}
// Differs from levelLine in two places: the rule's red is already set before the cursor moves, and
// one more CR comes before the line feed. The two can't be swapped in a byte-for-byte comparison.
std::string nextPageLevelLine(char digit) {
  return std::string("\x1b[3;29H\x1b[33;1mLEVEL  ") + digit +
         "  HIGH SCORES\x1b[31;1m\x1b[4;1H\r\r\n\r";
}

// A score row as the line receives it: rank in 12 columns, two blanks, the
// 20-byte name, 18 blanks, the 12-column amount.
std::string serialRow(int rank, std::string name, const std::string& amount) {
  // Rank 1 gets 11 blanks before it and rank 10050 gets 7. A number of more than 12 digits would
  // make the unsigned subtraction wrap round.
  std::string number = std::to_string(rank);
  name.resize(20, ' ');
  return "\x1b[32;1m" + std::string(12 - number.size(), ' ') + number + "  " +
         name + std::string(18, ' ') + amount + "\r\r\n\r";
}

size_t countOf(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos;
       at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

// The separators are dropped and the rest after the last one is added even when empty, so two page
// breaks give three parts and a text without a separator comes back whole.
std::vector<std::string> splitOn(const std::string& text,
                                 const std::string& separator) {
  std::vector<std::string> parts;
  size_t from = 0;
  for (size_t at = text.find(separator); at != std::string::npos;
       at = text.find(separator, from)) {
    parts.push_back(text.substr(from, at - from));
    from = at + separator.size();
  }
  parts.push_back(text.substr(from));
  return parts;
}

// Each test fills the score file, picks the opening level through scores.levelNumber, queues the
// keys and runs the viewer to its end. What was sent is then read from platform.line and
// platform.console, which receive the same screens with different line ends.
struct ScoreViewerTest : ::testing::Test, DoorFixture {
  ScoreViewerTest() {
    door.config.callerName = "ALICE SMITH";
    makeRemote();
    door.fileFaults = FileFaults::kAbandonTheOperation;
    // As the cleared screen before the viewer does: the clock checked, the
    // console's minutes written.
    checkDoorClock(door);
    // Empties the console of what the clock check wrote, so a test can compare the viewer's output
    // from its first byte.
    platform.console.take();
  }
  std::string& file() { return platform.files.contents["PELKORN.DAT"]; }

  // `count` callers with scores on `level` in rising order, so the sort
  // must reverse the file: CALLER 01 has 100, CALLER 02 200, ...
  void addScorers(int count, int level) {
    // Names are padded to two digits only, so from 100 on they grow longer: CALLER 01, CALLER 99,
    // CALLER 10050. Called on a file that has records already, it adds to them.
    for (int i = 1; i <= count; ++i) {
      std::string name =
          std::string("CALLER ") + (i < 10 ? "0" : "") + std::to_string(i);
      file() += record(name, level, {{level, 100.0 * i}});
    }
  }
  // Keys arrive one by one, well after the screen before each is drawn.
  void view(const std::vector<std::string>& keys) {
    // All keys are queued before the viewer starts, since it returns only when it is left. A list
    // therefore needs one Enter for each page break and, last, a key that leaves the prompt.
    double at = platform.clock.now;
    for (const std::string& key : keys)
      platform.console.type(at += 10, key);
    showHighScores(door, scores);
  }
};

TEST_F(ScoreViewerTest, LevelWithoutScorersShowsHeadingRuleAndPrompt) {
  file() = record("BOB", 1, {{1, 500}}) + record("CAROL", 2, {{2, 900}});
  struct Case {
    int level;
    char digit;
  } cases[] = {{3, '3'}, {0, '0'}};  // 0: no lookup has run yet
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    // Both outputs are emptied for each case, or the second would be compared with the first one's
    // screen in front.
    platform.line.take();
    platform.console.take();
    scores.levelNumber = c.level;
    view({"\r"});
    EXPECT_EQ(platform.line.take(),
              kTitle + levelLine(c.digit) + kRule + kPrompt);
    std::string console = platform.console.take();
    std::string consoleHeading =
        "\x1b[1;28H\x1b[34;1mP E L K O R N     O I L\r\n"
        "\x1b[3;29H\x1b[33;1mLEVEL  " +
        std::string(1, c.digit) + "  HIGH SCORES\x1b[4;1H\r\n" +
        kRule.substr(0, kRule.size() - 1) + kPrompt;
    EXPECT_EQ(console.substr(0, consoleHeading.size()), consoleHeading);
  }
}

TEST_F(ScoreViewerTest, ScoreRowGoesToBothChannelsWithTheirOwnLineEnds) {
  file() = record("ALICE SMITH", 4, {{4, 1234500}});
  scores.levelNumber = 4;
  view({"\r"});
  // The part both channels share. The line ends it with CR CR LF CR and the console with a plain
  // CR LF, which is why serialRow is not used here.
  const std::string row =
      "\x1b[32;1m           1  ALICE SMITH                           "
      "  $1,234,500";
  EXPECT_EQ(platform.line.out,
            kTitle + levelLine('4') + kRule + row + "\r\r\n\r" + kPrompt);
  EXPECT_NE(platform.console.out.find("\r\n" + row + "\r\n\x1b[23;12H"),
            std::string::npos);
}

TEST_F(ScoreViewerTest, StoredControlBytesAreShownAsQuestionMarks) {
  // A name stored by an older door or a damaged file: an escape sequence
  // and a bell in it never reach either screen; code page 437 letters do.
  std::string stored = std::string(
      "\x1b]0;X\x07\x81"
      "ber\x7f");
  file() = record(stored, 1, {{1, 100}});
  scores.levelNumber = 1;
  view({"\r"});
  // The name is in pieces because a hex escape takes every hex digit after it: written together,
  // the b and e of "ber" would become part of \x81.
  EXPECT_NE(platform.line.out.find(serialRow(1,
                                             "?]0;X?\x81"
                                             "ber?",
                                             "        $100")),
            std::string::npos);
  // The viewer's own colours and cursor moves begin with ESC too, so only ESC followed by a
  // bracket of this kind shows that the stored sequence got through.
  EXPECT_EQ(platform.line.out.find("\x1b]"), std::string::npos);
  EXPECT_EQ(platform.console.out.find("\x1b]"), std::string::npos);
  EXPECT_EQ(file().substr(0, stored.size()), stored);  // the file stays
}

TEST_F(ScoreViewerTest, LocalRunWritesRowsToTheConsoleOnly) {
  // Both settings are needed to undo the constructor's makeRemote: the mode and the open line.
  door.config.linkMode = LinkMode::kLocalFallback;
  platform.line.isOpen = false;
  file() = record("BOB", 1, {{1, 100}});
  scores.levelNumber = 1;
  view({"\r"});
  EXPECT_EQ(platform.line.out, "");
  EXPECT_NE(
      platform.console.out.find("\x1b[32;1m           1  BOB                 "
                                "                          $100\r\n"),
      std::string::npos);
}

TEST_F(ScoreViewerTest, FifteenScorersFitOnOnePage) {
  addScorers(15, 2);
  scores.levelNumber = 2;
  // A single Enter is enough because a table of exactly 15 has no page break; the key goes to the
  // level prompt.
  view({"\r"});
  std::string expected = kTitle + levelLine('2') + kRule;
  const char* amounts[] = {"      $1,500", "      $1,400", "      $1,300",
                           "      $1,200", "      $1,100", "      $1,000",
                           "        $900", "        $800", "        $700",
                           "        $600", "        $500", "        $400",
                           "        $300", "        $200", "        $100"};
  for (int rank = 1; rank <= 15; ++rank) {
    // The file rises and the table falls: rank 1 is CALLER 15 with $1,500, rank 15 is CALLER 01
    // with $100.
    int caller = 16 - rank;
    std::string name = std::string("CALLER ") + (caller < 10 ? "0" : "") +
                       std::to_string(caller);
    expected += serialRow(rank, name, amounts[rank - 1]);
  }
  expected += kPrompt;
  EXPECT_EQ(platform.line.out, expected);
}

TEST_F(ScoreViewerTest, SixteenthScorerGoesOnASecondPageWithoutTheTitle) {
  addScorers(16, 1);
  scores.levelNumber = 1;
  view({"\r", "\r"});  // the page's Enter, then Enter at the prompt
  std::string expected = kTitle + levelLine('1') + kRule;
  for (int rank = 1; rank <= 15; ++rank) {
    int caller = 17 - rank;
    std::string name = std::string("CALLER ") + (caller < 10 ? "0" : "") +
                       std::to_string(caller);
    // The thousands are put together by hand: caller 16 gives "$1," then 6 then "00". This holds
    // for callers 10 to 19 only.
    std::string amount = caller >= 10
                             ? "      $1," + std::to_string(caller - 10) + "00"
                             : "        $" + std::to_string(caller) + "00";
    expected += serialRow(rank, name, amount);
  }
  expected += kPageBreak + nextPageLevelLine('1') + kRule +
              serialRow(16, "CALLER 01", "        $100") + kPrompt;
  EXPECT_EQ(platform.line.out, expected);
}

TEST_F(ScoreViewerTest, FortyScorersGiveThreePages) {
  addScorers(40, 6);
  scores.levelNumber = 6;
  // Forty rows make pages of 15, 15 and 10: two Enters for the breaks and one to leave.
  view({"\r", "\r", "\r"});
  std::vector<std::string> pages = splitOn(platform.line.out, "\x1b[0m\x1b[2J");
  ASSERT_EQ(pages.size(), 3u);
  const size_t rows[] = {15, 15, 10};
  for (size_t p = 0; p < 3; ++p) {
    SCOPED_TRACE(p);
    // A row begins with this green and no heading, rule or prompt uses it, so counting the colour
    // counts the rows.
    EXPECT_EQ(countOf(pages[p], "\x1b[32;1m"), rows[p]);
    EXPECT_EQ(countOf(pages[p], "LEVEL  6  HIGH SCORES"), 1u);
    EXPECT_EQ(countOf(pages[p], "P E L K O R N"), p == 0 ? 1u : 0u);
    EXPECT_EQ(countOf(pages[p], "Press [\x1b[37;1mEnter"), p < 2 ? 1u : 0u);
  }
  EXPECT_NE(pages[2].find(serialRow(40, "CALLER 01", "        $100") + kPrompt),
            std::string::npos);
  // Rank and caller add up to 41, so page two opens with CALLER 25. Numbering goes on across
  // pages.
  EXPECT_NE(pages[1].find(serialRow(16, "CALLER 25", "      $2,500")),
            std::string::npos);
}

TEST_F(ScoreViewerTest, EveryCallerOfALevelIsListedPastTenThousand) {
  addScorers(10050, 2);
  scores.levelNumber = 2;
  double at = platform.clock.now;
  // 10050 rows at 15 a page fill exactly 670 pages. That takes 669 Enters between them and one
  // more at the prompt.
  for (int page = 1; page <= 670; ++page)
    platform.console.type(at += 1, "\r");
  showHighScores(door, scores);
  EXPECT_EQ(countOf(platform.line.out, "Press [\x1b[37;1mEnter"), 669u);
  EXPECT_EQ(countOf(platform.line.out, "\x1b[32;1m"), 10050u);
  EXPECT_NE(
      platform.line.out.find(serialRow(1, "CALLER 10050", "  $1,005,000")),
      std::string::npos);
  EXPECT_TRUE(platform.line.out.ends_with(
      serialRow(10050, "CALLER 01", "        $100") + kPrompt));
}

TEST_F(ScoreViewerTest, ZeroScoresAreNeverListed) {
  // ZED ONE has money on another level and ZED TWO has none at all. Neither takes up a rank, so
  // AMY is second although she stands after ZED ONE in the file.
  file() = record("ZED ONE", 1, {{2, 5000}}) + record("AMY", 1, {{1, 100}}) +
           record("ZED TWO", 1) + record("BEN", 1, {{1, 1700}});
  scores.levelNumber = 1;
  view({"\r"});
  EXPECT_EQ(platform.line.out, kTitle + levelLine('1') + kRule +
                                   serialRow(1, "BEN", "      $1,700") +
                                   serialRow(2, "AMY", "        $100") +
                                   kPrompt);
}

TEST_F(ScoreViewerTest, EqualScoresKeepFileOrderThenThePreviousSortsOrder) {
  file() = record("PAT", 1, {{1, 500}, {2, 100}}) +
           record("QUINN", 1, {{1, 500}, {2, 900}});
  scores.levelNumber = 1;
  // Level 1 ties at $500 and shows PAT first, as in the file. Level 2 puts QUINN ahead with $900
  // against $100. Back on level 1 the tie keeps that order, so QUINN is now first: the viewer must
  // remember the levels viewed, not just the current one.
  view({"2", "1", "\r"});
  std::vector<std::string> screens =
      splitOn(platform.line.out, "\x1b[0m\x1b[2J");
  ASSERT_EQ(screens.size(), 3u);
  const std::string pat = serialRow(1, "PAT", "        $500");
  const std::string quinnSecond = serialRow(2, "QUINN", "        $500");
  EXPECT_NE(screens[0].find(pat + quinnSecond), std::string::npos);
  EXPECT_NE(screens[1].find(serialRow(1, "QUINN", "        $900") +
                            serialRow(2, "PAT", "        $100")),
            std::string::npos);
  EXPECT_NE(screens[2].find(serialRow(1, "QUINN", "        $500") +
                            serialRow(2, "PAT", "        $500")),
            std::string::npos);
  EXPECT_EQ(scores.levelNumber, 1);
}

TEST_F(ScoreViewerTest, DigitShowsThatLevelReadAfresh) {
  file() = record("BOB", 1, {{1, 100}, {5, 200000}});
  scores.levelNumber = 1;
  view({"5", "\r"});
  // Each level is read when it is shown, so no file takes the memory.
  EXPECT_EQ(platform.files.opens["PELKORN.DAT"], 2);
  EXPECT_EQ(scores.levelNumber, 5);
  // Cuts off the first screen up to the end of its prompt, leaving what the digit 5 brought.
  std::string secondScreen = platform.line.out.substr(
      platform.line.out.find(kPrompt) + kPrompt.size());
  // The title comes back after a level change; only page breaks drop it.
  EXPECT_EQ(secondScreen, kClear + kTitle + levelLine('5') + kRule +
                              serialRow(1, "BOB", "    $200,000") + kPrompt);

  // The next call opens on the level last viewed.
  platform.line.take();
  view({"\r"});
  EXPECT_EQ(platform.files.opens["PELKORN.DAT"], 3);
  const std::string opening = kTitle + levelLine('5');
  EXPECT_EQ(platform.line.out.substr(0, opening.size()), opening);
}

TEST_F(ScoreViewerTest, AnyOtherKeyLeaves) {
  file() = record("BOB", 1, {{1, 100}});
  // 0 and 9 lie just outside the levels offered. The last two keys start with a zero byte, so
  // their length has to be given; otherwise the string would end before it began.
  const std::string keys[] = {"0",
                              "9",
                              "\r",
                              "\n",
                              "x",
                              " ",
                              std::string("\0H", 2),
                              std::string("\0;", 2)};
  for (const std::string& key : keys) {
    SCOPED_TRACE(static_cast<int>(key.back()));
    platform.line.take();
    scores.levelNumber = 3;
    view({key});
    // One prompt means that the key left the viewer and did not draw the level again.
    EXPECT_EQ(countOf(platform.line.out, kPrompt), 1u);
    EXPECT_EQ(scores.levelNumber, 3);
  }
}

TEST_F(ScoreViewerTest, IdleCallerAtThePromptIsDropped) {
  // No key is queued, so the clock runs on to this deadline while the prompt waits. The message
  // must follow the prompt directly.
  door.clock.idleDeadline = platform.clock.now + 300;
  scores.levelNumber = 1;
  EXPECT_EQ(runToTheEnd([&] { showHighScores(door, scores); }), 0);
  EXPECT_NE(
      platform.line.out.find(kPrompt + "USER FELL ASLEEP!  WHAT AN INSULT!"),
      std::string::npos);
}

TEST_F(ScoreViewerTest, AHangUpASignalOrTheTimeLimitEndsLongWorkAtOnce) {
  // A long file, a second's reading of it; the caller last in it. The
  // event comes a fifth of a second into the work and ends it within 50 ms,
  // with nothing of the viewer sent.
  constexpr int kCallers = 20000;
  for (int i = 1; i < kCallers; ++i)
    file() += record("CALLER " + std::to_string(i), 1, {{1, 100.0 * i}});
  file() += record("ALICE SMITH", 2, {{2, 700}});
  // The whole file takes one second to read. The event at 0.2 seconds comes after about 4000
  // records, and the 50 ms allowed add about 1000, well below the half of the file checked at the
  // end.
  platform.files.secondsPerRecordRead = 1.0 / kCallers;
  enum class Event { kHangUp, kSighup, kSigterm, kTimeLimit };
  struct Case {
    const char* name;
    Event event;
    Ending ending;
  } cases[] = {
      {"the line hangs up", Event::kHangUp, Ending::kCallerGone},
      {"SIGHUP", Event::kSighup, Ending::kCallerGone},
      {"SIGTERM", Event::kSigterm, Ending::kTerminated},
      {"the time limit", Event::kTimeLimit, Ending::kTimeLimit},
  };
  // The viewer's ranking and the caller's lookup both read through this long file, so each must
  // notice every event while reading.
  for (bool viewer : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(viewer ? "viewer, " : "lookup, ") + c.name);
      platform.line.take();
      platform.files.recordsRead = 0;
      // The hang-up and the time limit of an earlier case would otherwise still hold and end the
      // next one for the wrong reason.
      platform.line.carrierLostAt = kFakeNever;
      door.clock.endTime = platform.clock.now + 45 * 60;
      door.clock.idleDeadline = platform.clock.now + 300;
      double at = platform.clock.now + 0.2;
      switch (c.event) {
      case Event::kHangUp:
        platform.line.carrierLostAt = at;
        break;
      case Event::kSighup:
        platform.signals.send(at, DoorSignal::kHangUp);
        break;
      case Event::kSigterm:
        platform.signals.send(at, DoorSignal::kTerminate);
        break;
      case Event::kTimeLimit:
        door.clock.endTime = at;
        break;
      }
      scores.levelNumber = 1;
      std::optional<Ending> ending = endingOf([&] {
        if (viewer) {
          showHighScores(door, scores);
        } else {
          lookupScoreRecord(door, scores, 0);
        }
      });
      EXPECT_EQ(ending, c.ending);
      // Not before the event either: work that ended early for some other reason fails here.
      EXPECT_GE(platform.clock.now, at);
      EXPECT_LE(platform.clock.now, at + 0.05);
      EXPECT_LT(platform.files.recordsRead, static_cast<size_t>(kCallers / 2));
      EXPECT_EQ(platform.line.take(), "");
      EXPECT_EQ(scores.levelNumber, 1);  // the lookup was abandoned
      // A signal still queued from this case must not reach the next.
      platform.signals.due.clear();
      platform.clock.now += 1;
    }
  }
}

// Amounts are rounded to whole dollars, so 99.6 gives $100, and set right in 12 columns.
// $999,999,999 fills them exactly; anything longer is printed in full behind a % sign and makes
// the row wider, and a negative amount shows as $0.
TEST(FormatMoney, Examples) {
  struct Case {
    double dollars;
    const char* text;
  } cases[] = {
      {100, "        $100"},
      {1700, "      $1,700"},
      {250000, "    $250,000"},
      {1234500, "  $1,234,500"},
      {999999999, "$999,999,999"},
      {0, "          $0"},
      {99.6, "        $100"},
      {1000, "      $1,000"},
      {999999, "    $999,999"},
      {1000000000, "%$1,000,000,000"},
      {12345678900, "%$12,345,678,900"},
      {-100, "          $0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dollars);
    EXPECT_EQ(formatMoney(c.dollars), c.text);
  }
}

}  // namespace
