// End-to-end tests of the scores a caller keeps: a game's money stored in
// PELKORN.DAT (read back here byte by byte), shown by the high-score viewer
// on the way out and on a later visit, and the one play a day.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/e2e/e2e_support.h"
#include "tests/scores/score_test_records.h"

namespace {

constexpr std::string_view kMenuTitle = "Select Difficulty Level";
constexpr std::string_view kViewerPrompt = "Select Level To View";

// The viewer's money format: a dollar sign before the digits, commas
// between groups of three, right-aligned in 12 columns.
std::string dollars(long long amount) {
  std::string digits = std::to_string(amount);
  std::string grouped;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0)
      grouped += ',';
    grouped += digits[i];
  }
  grouped = "$" + grouped;
  return std::string(12 - grouped.size(), ' ') + grouped;
}

std::string padded(std::string_view name) {
  std::string field(name);
  field.resize(20, ' ');
  return field;
}

// The row of the viewer that shows the name in columns 15-34; 0 for none.
int viewerRowOf(const EmulatedScreen& screen, std::string_view name) {
  for (int row = 6; row <= 20; ++row) {
    if (screen.text(row, 15, 20) == padded(name))
      return row;
  }
  return 0;
}

// Quits the door from the title menu: the viewer, Enter, the closing
// screen, the end.
void quitTheDoor(DoorRun& run) {
  ASSERT_EQ(pressKey(run, "Q"), Answer::kDrawn) << run.caller.dump();
  ASSERT_TRUE(run.caller.contains(kViewerPrompt)) << run.caller.dump();
  run.sendCaller("\r");
  EXPECT_EQ(run.waitForExit(5000), 0);
  EXPECT_TRUE(run.caller.contains("Returning to")) << run.caller.dump();
}

// The files a visit left behind, to be found by the next visit.
std::vector<std::pair<std::string, std::string>> leftBehind(const DoorRun& run,
                                                            bool withPlayLog) {
  std::vector<std::pair<std::string, std::string>> files;
  for (std::string name : {"PELKORN.DAT", "TODAY.DAT"}) {
    if (name == "TODAY.DAT" && !withPlayLog)
      continue;
    std::optional<std::string> bytes = fileBytes(run.folder() + "/" + name);
    if (bytes)
      files.emplace_back(name, *bytes);
  }
  return files;
}

TEST(ScoresE2e, MbfReaderDecodesKnownPatterns) {
  struct Case {
    std::string_view bytes;
    double value;
  };
  const Case cases[] = {
      {std::string_view("\0\0\0\0\0\0\0\0", 8), 0},
      {std::string_view("\x12\x34\0\0\0\x55\x66\0", 8), 0},  // E 0 is zero
      {std::string_view("\0\0\0\0\0\0\0\x81", 8), 1},
      {std::string_view("\0\0\0\0\0\0\x48\x87", 8), 100},
      {std::string_view("\0\0\0\0\0\x80\x54\x8B", 8), 1700},
      {std::string_view("\0\0\0\0\0\x50\x43\x92", 8), 200000},
      {std::string_view("\0\0\0\0\0\0\xC8\x87", 8), -100},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(mbfValue(c.bytes), c.value) << c.value;
  }
}

TEST(ScoresE2e, GameScoreIsStoredAndShownOnTheWayOutAndOnTheNextVisit) {
  DoorSetup setup;
  setup.caller.name = "SCORE KEEPER";
  long long money = 0;
  std::vector<std::pair<std::string, std::string>> files;
  {
    SCOPED_TRACE("first visit");
    DoorRun run(setup);
    ASSERT_TRUE(run.started());
    ASSERT_TRUE(waitForTitleMenu(run)) << run.caller.dump();
    // The first visit makes the caller's record at once.
    std::optional<std::string> fresh = fileBytes(run.folder() + "/PELKORN.DAT");
    ASSERT_TRUE(fresh);
    ASSERT_EQ(fresh->size(), kStoredRecordSize);
    EXPECT_EQ(fresh->substr(0, 20), padded("SCORE KEEPER"));
    EXPECT_EQ(fresh->substr(20, 2), std::string("\x01\x00", 2));

    std::string why;
    std::optional<long long> shown = playForMoney(run, 3, &why);
    ASSERT_TRUE(shown) << why;
    money = *shown;
    ASSERT_GT(money, 0);
    // The game's money is kept on leaving the game.
    ASSERT_EQ(pressKey(run, "Q"), Answer::kDrawn);
    ASSERT_TRUE(run.caller.contains(kMenuTitle)) << run.caller.dump();

    std::optional<std::string> bytes = fileBytes(run.folder() + "/PELKORN.DAT");
    ASSERT_TRUE(bytes);
    ASSERT_EQ(bytes->size(), kStoredRecordSize);
    // Byte by byte: the name, lastLevel 3, the level-3 field, and zero
    // scores with their padding elsewhere.
    EXPECT_EQ(bytes->substr(0, 20), padded("SCORE KEEPER"));
    EXPECT_EQ(bytes->substr(20, 2), std::string("\x03\x00", 2));
    const size_t offsets[] = {22, 32, 43, 58, 71, 83, 93, 103, 113};
    for (int level = 1; level <= 8; ++level) {
      SCOPED_TRACE("level " + std::to_string(level));
      size_t at = offsets[level - 1];
      std::string_view field = std::string_view(*bytes).substr(at, 8);
      if (level == 3) {
        EXPECT_EQ(mbfValue(field), static_cast<double>(money));
      } else {
        EXPECT_EQ(field, std::string_view("\0\0\0\0\0\0\0\0", 8));
      }
      EXPECT_EQ(bytes->substr(at + 8, offsets[level] - at - 8),
                std::string(offsets[level] - at - 8, ' '));
    }
    std::vector<StoredRecord> records = storedRecords(*bytes);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].damage, "");
    EXPECT_EQ(records[0].lastLevel, 3);

    // Quitting shows the viewer on the level just played.
    ASSERT_EQ(pressKey(run, "Q"), Answer::kDrawn) << run.caller.dump();
    EXPECT_EQ(run.caller.text(3, 29, 21), "LEVEL  3  HIGH SCORES")
        << run.caller.dump();
    int row = viewerRowOf(run.caller, "SCORE KEEPER");
    ASSERT_NE(row, 0) << run.caller.dump();
    EXPECT_EQ(run.caller.text(row, 1, 12), "           1");
    EXPECT_EQ(run.caller.text(row, 53, 12), dollars(money))
        << run.caller.dump();
    ASSERT_TRUE(run.caller.contains(kViewerPrompt));
    // A key, the closing screen and the end of the visit.
    run.sendCaller("\r");
    EXPECT_EQ(run.waitForExit(5000), 0);
    EXPECT_TRUE(run.caller.contains("Returning to")) << run.caller.dump();
    // Quitting wrote nothing more.
    EXPECT_EQ(fileBytes(run.folder() + "/PELKORN.DAT"), bytes);
    files = leftBehind(run, false);  // a new day: no TODAY.DAT
  }
  {
    SCOPED_TRACE("second visit");
    setup.files = files;
    DoorRun run(setup);
    ASSERT_TRUE(run.started());
    ASSERT_TRUE(waitForTitleMenu(run)) << run.caller.dump();
    // V opens the viewer on the level of the last saved score.
    ASSERT_EQ(pressKey(run, "V"), Answer::kDrawn);
    EXPECT_EQ(run.caller.text(3, 29, 21), "LEVEL  3  HIGH SCORES")
        << run.caller.dump();
    int row = viewerRowOf(run.caller, "SCORE KEEPER");
    ASSERT_NE(row, 0) << run.caller.dump();
    EXPECT_EQ(run.caller.text(row, 53, 12), dollars(money));
    // Another level has no score of the caller's.
    ASSERT_EQ(pressKey(run, "5"), Answer::kDrawn);
    EXPECT_EQ(run.caller.text(3, 29, 21), "LEVEL  5  HIGH SCORES")
        << run.caller.dump();
    EXPECT_EQ(viewerRowOf(run.caller, "SCORE KEEPER"), 0);
    // Enter goes back to the title menu.
    ASSERT_EQ(pressKey(run, "\r"), Answer::kDrawn);
    ASSERT_TRUE(run.caller.contains(kMenuTitle)) << run.caller.dump();
    quitTheDoor(run);
    // The returning caller has no second record.
    std::optional<std::string> bytes = fileBytes(run.folder() + "/PELKORN.DAT");
    ASSERT_TRUE(bytes);
    EXPECT_EQ(*bytes, files[0].second);
  }
}

TEST(ScoresE2e, EveryCallerKeepsABestScoreAndTheViewerRanksThem) {
  // Two callers on one day, then the first once more on the next: each
  // keeps the best of his games; the viewer puts the better first.
  struct Visit {
    const char* name;
    bool newDay;
  };
  const Visit visits[] = {
      {"ANNA DRILLER", false}, {"BOB PUMPER", false}, {"ANNA DRILLER", true}};
  std::vector<std::pair<std::string, std::string>> files;
  long long best[2] = {0, 0};  // Anna's, Bob's
  for (const Visit& visit : visits) {
    SCOPED_TRACE(visit.name);
    DoorSetup setup;
    setup.caller.name = visit.name;
    setup.files = files;
    if (visit.newDay) {
      std::erase_if(setup.files,
                    [](const auto& file) { return file.first == "TODAY.DAT"; });
    }
    DoorRun run(setup);
    ASSERT_TRUE(run.started());
    ASSERT_TRUE(waitForTitleMenu(run)) << run.caller.dump();
    std::string why;
    std::optional<long long> money = playForMoney(run, 2, &why);
    ASSERT_TRUE(money) << why;
    long long& mine = best[visit.name[0] == 'A' ? 0 : 1];
    mine = std::max(mine, *money);
    ASSERT_EQ(pressKey(run, "Q"), Answer::kDrawn);
    quitTheDoor(run);
    files = leftBehind(run, true);
    std::optional<std::string> bytes = fileBytes(run.folder() + "/PELKORN.DAT");
    ASSERT_TRUE(bytes);
    std::optional<StoredRecord> record = storedRecordOf(*bytes, visit.name);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->best[2], static_cast<double>(mine));
    EXPECT_EQ(record->lastLevel, 2);
    EXPECT_EQ(record->damage, "");
  }
  std::vector<StoredRecord> records = storedRecords(files[0].second);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].name, padded("ANNA DRILLER"));
  EXPECT_EQ(records[1].name, padded("BOB PUMPER"));
  EXPECT_EQ(files[0].second.size(), 2 * kStoredRecordSize);

  // A third caller looks at the table of level 2.
  DoorSetup setup;
  setup.caller.name = "CAROL LOOKER";
  setup.files = files;
  DoorRun run(setup);
  ASSERT_TRUE(run.started());
  ASSERT_TRUE(waitForTitleMenu(run)) << run.caller.dump();
  ASSERT_EQ(pressKey(run, "V"), Answer::kDrawn);
  // A new caller's viewer opens on level 1; 2 shows the table.
  EXPECT_EQ(run.caller.text(3, 29, 21), "LEVEL  1  HIGH SCORES");
  ASSERT_EQ(pressKey(run, "2"), Answer::kDrawn);
  EXPECT_EQ(run.caller.text(3, 29, 21), "LEVEL  2  HIGH SCORES")
      << run.caller.dump();
  int anna = viewerRowOf(run.caller, "ANNA DRILLER");
  int bob = viewerRowOf(run.caller, "BOB PUMPER");
  ASSERT_NE(anna, 0) << run.caller.dump();
  ASSERT_NE(bob, 0) << run.caller.dump();
  EXPECT_EQ(viewerRowOf(run.caller, "CAROL LOOKER"), 0);
  // Better first; equal scores keep the file's order.
  EXPECT_EQ(anna < bob, best[0] >= best[1]) << run.caller.dump();
  EXPECT_EQ(run.caller.text(anna, 53, 12), dollars(best[0]));
  EXPECT_EQ(run.caller.text(bob, 53, 12), dollars(best[1]));
  run.sendCaller("\r");
  ASSERT_TRUE(waitForTitleMenu(run)) << run.caller.dump();
  quitTheDoor(run);
}

TEST(DailyPlaysE2e, SecondVisitTheSameDayIsRefused) {
  DoorSetup setup;
  setup.caller.name = "EAGER BEAVER";
  std::vector<std::pair<std::string, std::string>> files;
  {
    DoorRun run(setup);
    ASSERT_TRUE(run.started());
    ASSERT_TRUE(waitForTitleMenu(run)) << run.caller.dump();
    quitTheDoor(run);
    files = leftBehind(run, true);
  }
  ASSERT_EQ(files.size(), 2u);
  std::string scoresBefore = files[0].second;
  for (int visit = 2; visit <= 3; ++visit) {
    SCOPED_TRACE("visit " + std::to_string(visit));
    setup.files = files;
    DoorRun run(setup);
    ASSERT_TRUE(run.started());
    ASSERT_TRUE(run.waitForCaller("Press [Enter] To Continue"))
        << run.caller.dump();
    EXPECT_EQ(run.caller.text(10, 10, 16), "You are allowed ")
        << run.caller.dump();
    // The refused visit is logged too, so a third one is number 3.
    EXPECT_EQ(run.caller.row(10),
              "         You are allowed  1 Plays per Day, This is number " +
                  std::to_string(visit));
    EXPECT_EQ(run.caller.text(23, 27, 25), "Press [Enter] To Continue");
    EXPECT_FALSE(run.caller.contains(kMenuTitle));
    // Other keys do not end the wait.
    run.sendCaller("Q ");
    run.pump(200);
    EXPECT_EQ(run.waitForExit(0), std::nullopt);
    run.sendCaller("\r");
    EXPECT_EQ(run.waitForExit(5000), 0);
    EXPECT_TRUE(run.caller.contains("Returning to")) << run.caller.dump();
    std::optional<std::string> log = fileBytes(run.folder() + "/TODAY.DAT");
    ASSERT_TRUE(log);
    EXPECT_EQ(log->size(), 30u * static_cast<size_t>(visit));
    EXPECT_EQ(log->substr(log->size() - 30, 20), padded("EAGER BEAVER"));
    // A refused visit leaves the scores alone.
    EXPECT_EQ(fileBytes(run.folder() + "/PELKORN.DAT"), scoresBefore);
    files = leftBehind(run, true);
  }
}

TEST(DailyPlaysE2e, AnotherCallerTheSameDayPlays) {
  std::vector<std::pair<std::string, std::string>> files;
  for (const char* name : {"FIRST CALLER", "SECOND CALLER"}) {
    SCOPED_TRACE(name);
    DoorSetup setup;
    setup.caller.name = name;
    setup.files = files;
    DoorRun run(setup);
    ASSERT_TRUE(run.started());
    ASSERT_TRUE(waitForTitleMenu(run)) << run.caller.dump();
    quitTheDoor(run);
    files = leftBehind(run, true);
  }
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[1].second.size(), 60u);
  EXPECT_EQ(files[1].second.substr(0, 20), padded("FIRST CALLER"));
  EXPECT_EQ(files[1].second.substr(30, 20), padded("SECOND CALLER"));
}

// ---- The sysop's bulletin ---------------------------------------------------

std::string withoutCr(std::string text) {
  std::erase(text, '\r');
  return text;
}

TEST(ScoreBulletinE2e, WaitsForAVisitsLockPrintsAndChangesNothing) {
  char pattern[] = "/tmp/pelkorn-bulletin-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  std::string folder = pattern;
  std::string scores = folder + "/PELKORN.DAT";
  std::string bytes = score_test::record("ADA DRILLER", 3, {{3, 28100}}) +
                      score_test::record("Bob, B", 1, {{1, 500}, {3, 28100}});
  std::ofstream(scores, std::ios::binary) << bytes;
  struct timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, scores.c_str(), times, 0), 0);

  // A visit's operation holds the score file's lock.
  int held = open(scores.c_str(), O_RDWR | O_CLOEXEC);
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  ASSERT_EQ(fcntl(held, F_OFD_SETLK, &lock), 0);
  DoorSetup setup;
  setup.folder = folder;
  setup.args = {"--scores", "3", "--format", "csv"};
  {
    DoorRun run(setup);
    ASSERT_TRUE(run.started());
    run.pump(600);
    EXPECT_EQ(run.consoleBytes, "");  // still waiting for the lock
    close(held);
    EXPECT_EQ(run.waitForExit(4000), 0);
    EXPECT_EQ(withoutCr(run.consoleBytes),
              "level,rank,name,money\n"
              "3,1,ADA DRILLER,28100\n"
              "3,2,\"Bob, B\",28100\n");
  }
  struct stat st {};
  ASSERT_EQ(stat(scores.c_str(), &st), 0);
  EXPECT_EQ(st.st_mtim.tv_sec, 1000000000);
  EXPECT_EQ(fileBytes(scores), bytes);

  // -o: the bulletin as a file, whole, beside nothing else of ours.
  setup.args = {"--scores", "-o", "oil.ans"};
  {
    DoorRun run(setup);
    ASSERT_TRUE(run.started());
    EXPECT_EQ(run.waitForExit(4000), 0);
    EXPECT_EQ(run.consoleBytes, "");
  }
  std::optional<std::string> bulletin = fileBytes(folder + "/oil.ans");
  ASSERT_TRUE(bulletin);
  // A display file for a BBS: it clears the screen first.
  EXPECT_EQ(bulletin->substr(0, 20), "\x1b[0m\x1b[2J\x1b[H\x1b[0;34;1m");
  EXPECT_NE(bulletin->find("ADA DRILLER"), std::string::npos);
  EXPECT_EQ(bulletin->substr(bulletin->size() - 4), "\x1b[0m");
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    EXPECT_NE(entry.path().filename().string().rfind(".pelkorn-", 0), 0u)
        << entry.path();
  }
  EXPECT_EQ(fileBytes(scores), bytes);
  std::filesystem::remove_all(folder);
}

// A bulletin of one level goes out while its callers' names are read: an
// output that takes nothing for a while (a pager the sysop reads slowly)
// keeps no lock of the score file meanwhile, so a visit saves its score,
// and the bulletin then comes out whole.
TEST(ScoreBulletinE2e, AnOutputThatWaitsKeepsNoVisitWaiting) {
  char pattern[] = "/tmp/pelkorn-bulletin-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  std::string folder = pattern;
  std::string scores = folder + "/PELKORN.DAT";
  const int callers = 40000;  // about a megabyte of CSV
  {
    std::string bytes;
    for (int i = 0; i < callers; ++i) {
      bytes += score_test::record("CALLER " + std::to_string(i), 1,
                                  {{1, 100.0 + i % 500}});
    }
    std::ofstream(scores, std::ios::binary) << bytes;
  }
  DoorSetup setup;
  setup.folder = folder;
  setup.args = {"--scores", "1", "--format", "csv"};
  DoorRun run(setup);
  ASSERT_TRUE(run.started());
  ASSERT_TRUE(run.waitUntil(
      [&] { return run.consoleBytes.find("1,1,") != std::string::npos; }));
  // Its output is read no more: the terminal fills and the door waits.
  int visit = open(scores.c_str(), O_RDWR | O_CLOEXEC);
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  bool locked = false;
  for (int tries = 0; tries < 100 && !locked; ++tries) {
    locked = fcntl(visit, F_OFD_SETLK, &lock) == 0;
    if (!locked)
      usleep(50000);
  }
  EXPECT_TRUE(locked);
  close(visit);
  EXPECT_EQ(run.waitForExit(10000), 0);
  size_t rows = 0;
  for (char c : run.consoleBytes)
    rows += c == '\n';
  EXPECT_EQ(rows, callers + 1u);
  EXPECT_NE(run.consoleBytes.find("\n1," + std::to_string(callers) + ","),
            std::string::npos);
  std::filesystem::remove_all(folder);
}

// The bulletin of every level, all eight with scores, shown as a BBS shows
// a display file after its menu on a caller's 80 by 24 screen: whether it
// starts with a clear (ansi) or a newline (ascii, utf8), the title, every
// level's heading and its best four callers are on the screen at once,
// none on the row of the BBS's prompt, with the cursor at the start of a
// row for the BBS's next prompt.
TEST(ScoreBulletinE2e, EveryLevelFitsACallersEightyByTwentyFour) {
  char pattern[] = "/tmp/pelkorn-bulletin-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  std::string folder = pattern;
  std::string bytes;
  auto name = [](int i) {
    return std::string("WILDCATTER NUMBER ") + (i < 10 ? "0" : "") +
           std::to_string(i);  // 20 bytes, the whole field
  };
  for (int i = 1; i <= 12; ++i) {
    std::map<int, double> money;
    for (int level = 1; level <= 8; ++level)
      money[level] = 1e6 * (13 - i) + level;  // $12,000,001
    bytes += score_test::record(name(i), 1, money);
  }
  std::ofstream(folder + "/PELKORN.DAT", std::ios::binary) << bytes;
  const char* levelTitles[] = {
      "LEVEL 1  -  Beginner",     "LEVEL 2  -  Novice",
      "LEVEL 3  -  Intermediate", "LEVEL 4  -  Advanced",
      "LEVEL 5  -  Expert",       "LEVEL 6  -  Beyond Expert",
      "LEVEL 7  -  Impossible",   "LEVEL 8  -  Insane!"};

  struct Case {
    std::vector<std::string> args;
    EmulatedScreen::Input input;
    bool clears;
  } cases[] = {
      {{"--scores", "-o", "oil.ans"}, EmulatedScreen::Input::kCp437, true},
      {{"--scores", "--format", "ascii", "-o", "oil.asc"},
       EmulatedScreen::Input::kCp437,
       false},
      {{"--scores", "--format", "utf8", "-o", "oil.utf"},
       EmulatedScreen::Input::kUtf8,
       false},
      {{"--scores", "--begin", "newline", "-o", "oil.nl"},
       EmulatedScreen::Input::kCp437,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    DoorSetup setup;
    setup.folder = folder;
    setup.args = c.args;
    {
      DoorRun run(setup);
      ASSERT_TRUE(run.started());
      ASSERT_EQ(run.waitForExit(4000), 0) << run.consoleBytes;
    }
    std::optional<std::string> bulletin =
        fileBytes(folder + "/" + c.args.back());
    ASSERT_TRUE(bulletin);

    // The BBS's menu fills the screen, its prompt on the last row.
    EmulatedScreen screen(c.input, 24);
    for (int row = 1; row < 24; ++row)
      screen.feed("menu line " + std::to_string(row) + "\r\n");
    screen.feed("Your choice: S");
    screen.feed(*bulletin);

    int titleRow = 0;
    for (int row = 1; row <= 24 && titleRow == 0; ++row) {
      if (screen.row(row).find("P E L K O R N     O I L") != std::string::npos)
        titleRow = row;
    }
    ASSERT_NE(titleRow, 0) << screen.dump();
    EXPECT_EQ(titleRow == 1, c.clears) << screen.dump();
    EXPECT_EQ(screen.row(titleRow).find("Your choice"), std::string::npos);
    EXPECT_EQ(screen.contains("Your choice"), !c.clears) << screen.dump();
    for (const char* title : levelTitles)
      EXPECT_TRUE(screen.contains(title)) << title << "\n" << screen.dump();
    for (int i = 1; i <= 5; ++i) {
      int shown = 0;
      for (int row = 1; row <= 24; ++row) {
        std::string text = screen.row(row);
        for (size_t at = text.find(name(i)); at != std::string::npos;
             at = text.find(name(i), at + 1)) {
          ++shown;
        }
      }
      EXPECT_EQ(shown, i <= 4 ? 8 : 0) << name(i) << "\n" << screen.dump();
    }
    EXPECT_TRUE(screen.contains("$12,000,008")) << screen.dump();
    EXPECT_EQ(screen.cursor().second, 1) << screen.dump();
  }
  std::filesystem::remove_all(folder);
}

// -o takes the place of nothing but a new file or a regular one of the
// sysop's: every file of the door's, by its name in any letter case or by
// another name for it, a FIFO, a device and a link are refused with the
// reason and left as they were.
TEST(ScoreBulletinE2e, OutputOverTheDoorsFilesOrNoRegularFileIsRefused) {
  char pattern[] = "/tmp/pelkorn-bulletin-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  std::string folder = pattern;
  std::string scores = score_test::record("ADA DRILLER", 3, {{3, 28100}});
  std::ofstream(folder + "/PELKORN.DAT", std::ios::binary) << scores;
  std::ofstream(folder + "/TODAY.DAT", std::ios::binary) << "today";
  // The configuration and the drop file each run writes again.
  std::ofstream(folder + "/PELKORN.CFG", std::ios::binary) << "config";
  std::ofstream(folder + "/DOOR.SYS", std::ios::binary) << "drop";
  ASSERT_EQ(
      link((folder + "/PELKORN.DAT").c_str(), (folder + "/scores.bak").c_str()),
      0);
  ASSERT_EQ(mkfifo((folder + "/pipe").c_str(), 0600), 0);
  ASSERT_EQ(symlink("/proc/self/fd/1", (folder + "/out").c_str()), 0);
  bool device =
      mknod((folder + "/null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
  if (!device)
    std::cout << "not root: the device node case is left out\n";

  struct Case {
    std::string target;
    std::string reason;
  };
  std::vector<Case> cases = {
      {"PELKORN.DAT", "PELKORN.DAT is one of the door's own files"},
      {"TODAY.DAT", "TODAY.DAT is one of the door's own files"},
      {"PELKORN.CFG", "PELKORN.CFG is one of the door's own files"},
      {"DOOR.SYS", "DOOR.SYS is the door's own file " + folder + "/DOOR.SYS"},
      {"pelkorn.dat", "pelkorn.dat is the door's own file PELKORN.DAT"},
      {"scores.bak", "scores.bak is the door's own file PELKORN.DAT"},
      {"pipe", "pipe is a FIFO, not a regular file"},
      {"out", "out is a symbolic link, not a regular file"},
  };
  if (device)
    cases.push_back({"null", "null is a device, not a regular file"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    std::string path = folder + "/" + c.target;
    struct stat before {};
    bool existed = lstat(path.c_str(), &before) == 0;  // pelkorn.dat is new
    std::optional<std::string> bytes =
        existed && S_ISREG(before.st_mode) ? fileBytes(path) : std::nullopt;
    DoorSetup setup;
    setup.folder = folder;
    setup.args = {"--scores", "-o", c.target};
    {
      DoorRun run(setup);
      ASSERT_TRUE(run.started());
      EXPECT_EQ(run.waitForExit(4000), 1);
      EXPECT_EQ(withoutCr(run.consoleBytes),
                "pelkorn: the bulletin is not written: " + c.reason + "\n");
    }
    struct stat after {};
    ASSERT_EQ(lstat(path.c_str(), &after) == 0, existed);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_ino, before.st_ino);
    if (bytes) {
      EXPECT_EQ(fileBytes(path), bytes);
    }
  }
  EXPECT_EQ(fileBytes(folder + "/PELKORN.DAT"), scores);

  // A regular file of the sysop's is replaced, and a new one made.
  std::ofstream(folder + "/old.ans", std::ios::binary) << "old";
  for (const char* target : {"old.ans", "new.ans"}) {
    SCOPED_TRACE(target);
    DoorSetup setup;
    setup.folder = folder;
    setup.args = {"--scores", "-o", target};
    DoorRun run(setup);
    ASSERT_TRUE(run.started());
    EXPECT_EQ(run.waitForExit(4000), 0);
    std::optional<std::string> bulletin = fileBytes(folder + "/" + target);
    ASSERT_TRUE(bulletin);
    EXPECT_NE(bulletin->find("ADA DRILLER"), std::string::npos);
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
