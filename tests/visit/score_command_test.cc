// The sysop's --scores: what it reads and prints for a score file, in the
// viewer's order, and that it changes nothing.
#include "visit/score_command.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "scores/score_viewer.h"
#include "screen/score_texts.h"
#include "tests/scores/score_test_records.h"
#include "tests/support/door_fixture.h"
#include "visit/command_line.h"

namespace {

using score_test::record;

struct CommandRun {
  int status = -1;
  std::string out;
  std::string err;
};

CommandRun runScores(FakePlatform& platform,
                     const std::vector<std::string>& args) {
  std::vector<std::string> argv = {"pelkorn", "--scores"};
  argv.insert(argv.end(), args.begin(), args.end());
  CommandLine line = parseCommandLine(argv);
  EXPECT_EQ(line.error, "");
  platform.streams.output.clear();
  platform.streams.error.clear();
  CommandRun run;
  run.status = runSysopCommand(line, platform.seams());
  run.out = platform.streams.output;
  run.err = platform.streams.error;
  return run;
}

// One entry of a level's table as JSON gives it.
struct Entry {
  std::string name;
  std::string money;
  bool operator==(const Entry&) const = default;
};
using Tables = std::map<int, std::vector<Entry>>;

// A rank or an amount: the bulletin writes them as whole numbers, never
// with a fraction or an exponent, so their text is the number's digits.
std::string digitsOf(const nlohmann::json& number) {
  EXPECT_TRUE(number.is_number_integer()) << number;
  return number.dump();
}

// The tables the JSON bulletin holds, read back; ranks checked to run 1, 2,
// 3, ... on the way.
Tables tablesOf(const std::string& text) {
  nlohmann::json root;
  try {
    root = nlohmann::json::parse(text);
  } catch (const nlohmann::json::parse_error& e) {
    ADD_FAILURE() << e.what() << "\n" << text;
    return {};
  }
  Tables tables;
  if (!root.contains("levels"))
    return tables;
  for (const nlohmann::json& level : root.at("levels")) {
    std::vector<Entry>& table = tables[level.at("level").get<int>()];
    int rank = 0;
    for (const nlohmann::json& score : level.at("scores")) {
      EXPECT_EQ(digitsOf(score.at("rank")), std::to_string(++rank));
      table.push_back(
          {score.at("name").get<std::string>(), digitsOf(score.at("money"))});
    }
  }
  return tables;
}

TEST(ScoreCommand, TablesAreTheViewersForEveryKindOfFile) {
  // A negative score (the sign bit of all 0xFF) reads as 0; so does one
  // below a dollar: neither caller is listed on that level.
  std::string damaged = record("DAMAGED", 77, {{1, 500}});
  damaged.replace(22 + 10, 8, std::string(8, '\xff'));  // level 2's field
  struct Case {
    const char* name;
    std::string file;
    Tables all;
  } cases[] = {
      {"ties stay in file order",
       record("ANN", 1, {{1, 300}}) + record("BOB", 1, {{1, 500}}) +
           record("CAT", 1, {{1, 300}, {2, 100}}),
       {{1, {{"BOB", "500"}, {"ANN", "300"}, {"CAT", "300"}}},
        {2, {{"CAT", "100"}}},
        {3, {}},
        {4, {}},
        {5, {}},
        {6, {}},
        {7, {}},
        {8, {}}}},
      {"damaged values and cents",
       damaged + record("CENTS", 1, {{2, 0.75}, {3, 1e15}}),
       {{1, {{"DAMAGED", "500"}}},
        {2, {}},
        {3, {{"CENTS", "1000000000000000"}}},
        {4, {}},
        {5, {}},
        {6, {}},
        {7, {}},
        {8, {}}}},
      {"control bytes show as ? and high bytes in Unicode",
       record("EVIL\x1b[2J\x07", 1, {{4, 100}}) +
           record("Jos\x82", 1, {{4, 90}}),
       {{1, {}},
        {2, {}},
        {3, {}},
        {4, {{"EVIL?[2J?", "100"}, {"Jos\u00e9", "90"}}},
        {5, {}},
        {6, {}},
        {7, {}},
        {8, {}}}},
      {"an empty file",
       "",
       {{1, {}},
        {2, {}},
        {3, {}},
        {4, {}},
        {5, {}},
        {6, {}},
        {7, {}},
        {8, {}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakePlatform platform;
    platform.files.contents["PELKORN.DAT"] = c.file;
    CommandRun run = runScores(platform, {"--format", "json"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(tablesOf(run.out), c.all);
    // Read, never written: the file as it was, nothing else made.
    EXPECT_EQ(platform.files.contents.size(), 1u);
    EXPECT_EQ(platform.files.contents["PELKORN.DAT"], c.file);
  }
}

TEST(ScoreCommand, AllLevelsShowTheBestTenAndOneLevelShowsEveryCaller) {
  std::string file;
  // More callers than a table once held.
  for (int i = 0; i < 10050; ++i) {
    file += record("CALLER " + std::to_string(i), 3,
                   {{3, 100.0 * (i % 500 + 1)}, {5, 100.0 * i}});
  }
  FakePlatform platform;
  platform.files.contents["PELKORN.DAT"] = file;

  Tables all = tablesOf(runScores(platform, {"all", "--format=json"}).out);
  EXPECT_EQ(platform.files.recordsRead, 10050u);  // every level in one reading
  ASSERT_EQ(all[3].size(), 10u);
  ASSERT_EQ(all[5].size(), 10u);
  EXPECT_TRUE(all[1].empty());
  // 50,000 is reached by callers 499, 999, ... in file order.
  EXPECT_EQ(all[3][0], (Entry{"CALLER 499", "50000"}));
  EXPECT_EQ(all[3][1], (Entry{"CALLER 999", "50000"}));
  EXPECT_EQ(all[5][0], (Entry{"CALLER 10049", "1004900"}));

  Tables one = tablesOf(runScores(platform, {"5", "--format", "json"}).out);
  ASSERT_EQ(one.size(), 1u);
  ASSERT_EQ(one[5].size(), 10049u);  // caller 0 has no dollar on level 5
  EXPECT_EQ(one[5].back(), (Entry{"CALLER 1", "100"}));

  // The CSV bulletin has a row per caller and a header.
  std::string csv = runScores(platform, {"5", "--format", "csv"}).out;
  size_t rows = 0;
  for (char c : csv)
    rows += c == '\n';
  EXPECT_EQ(rows, 10049u + 1);
}

// A bulletin of one level is written out as its rows are read, in pieces;
// whatever the format, the look and the way out, its bytes are those of
// the bulletin made whole of the level's table.
TEST(ScoreCommand, OneLevelWrittenAsItIsReadIsTheWholeBulletin) {
  auto padded = [](std::string name) {
    name.resize(20, ' ');
    return name;
  };
  std::string damaged = record("DAMAGED", 2, {{2, 700}});
  damaged.replace(22 + 10, 8, std::string(8, '\xff'));  // level 2's field
  struct Fixture {
    const char* name;
    std::optional<std::string> file;  // none: no file yet
    std::vector<BulletinRow> rows;    // level 2's table
  };
  std::vector<Fixture> fixtures = {
      {"ties, odd names, cents and no whole dollar",
       record("ANN", 2, {{2, 300}}) + record("<b>&'\"BOB\"", 2, {{2, 500}}) +
           damaged + record("=SUM(A1),\"x\"", 2, {{2, 300.75}}) +
           record("EVIL\x1b[2J\x07", 2, {{2, 0.5}}) +
           record("Jos\x82 \xb0\xdb", 2, {{2, 1e15}, {1, 9}}) +
           record("TWENTY CHARS EXACTLY", 2, {{2, 300}}),
       {{padded("Jos\x82 \xb0\xdb"), 1e15},
        {padded("<b>&'\"BOB\""), 500},
        {padded("ANN"), 300},
        {padded("=SUM(A1),\"x\""), 300.75},
        {padded("TWENTY CHARS EXACTLY"), 300}}},
      {"no caller on the level", record("ANN", 1, {{1, 300}, {2, 0.99}}), {}},
      {"no file", std::nullopt, {}},
      // More than a piece of every format, ties by file order.
      {"thousands of callers", "", {}},
  };
  std::vector<std::pair<size_t, double>> many;
  for (size_t i = 0; i < 3000; ++i) {
    double money = 100.0 * ((i * 7919) % 97);
    fixtures.back().file->append(
        record("CALLER " + std::to_string(i), 2, {{2, money}}));
    if (money >= 1)
      many.push_back({i, money});
  }
  std::stable_sort(many.begin(), many.end(),
                   [](auto a, auto b) { return a.second > b.second; });
  for (auto [i, money] : many)
    fixtures.back().rows.push_back(
        {padded("CALLER " + std::to_string(i)), money});

  struct Look {
    const char* format;
    std::vector<std::string> args;
    BulletinLook look;
  };
  const std::string top = "<nav>TOP & \"head\"</nav>";
  const std::string end = "<footer>END</footer>\n";
  const std::string style = ".pelkorn-name { color: gold; }";
  std::vector<Look> looks;
  for (const char* text : {"ansi", "ascii", "utf8"}) {
    looks.push_back({text, {}, {}});
    looks.push_back(
        {text, {"--begin", "clear"}, {.start = BulletinStart::kClear}});
    looks.push_back(
        {text, {"--begin", "newline"}, {.start = BulletinStart::kNewline}});
    looks.push_back(
        {text, {"--begin", "none"}, {.start = BulletinStart::kNothing}});
  }
  looks.push_back({"json", {}, {}});
  looks.push_back({"csv", {}, {}});
  for (const char* web : {"html", "html-fragment"}) {
    looks.push_back({web, {}, {}});
    looks.push_back({web,
                     {"--html-header", "top.html", "--html-footer", "end.html"},
                     {.header = top, .footer = end}});
    looks.push_back({web, {"--html-style", "oil.css"}, {.styleSheet = style}});
    looks.push_back({web, {"--html-style", "empty.css"}, {.styleSheet = ""}});
  }

  for (const Fixture& f : fixtures) {
    SCOPED_TRACE(f.name);
    FakePlatform platform;
    if (f.file)
      platform.files.contents["PELKORN.DAT"] = *f.file;
    platform.files.contents["top.html"] = top;
    platform.files.contents["end.html"] = end;
    platform.files.contents["oil.css"] = style;
    platform.files.contents["empty.css"] = "";
    for (const Look& l : looks) {
      std::vector<std::string> args = {"2", "--format", l.format};
      args.insert(args.end(), l.args.begin(), l.args.end());
      SCOPED_TRACE(::testing::PrintToString(args));
      BulletinFormat format = BulletinFormat::kAnsi;
      ASSERT_TRUE(bulletinFormatNamed(l.format, &format));
      std::string whole = scoreBulletin({{2, f.rows}}, format, l.look);
      CommandRun run = runScores(platform, args);
      EXPECT_EQ(run.status, 0) << run.err;
      EXPECT_TRUE(run.out == whole)
          << run.out.size() << " bytes, not " << whole.size();
      args.insert(args.end(), {"-o", "out/oil.txt"});
      run = runScores(platform, args);
      EXPECT_EQ(run.status, 0) << run.err;
      EXPECT_EQ(run.out, "");
      EXPECT_TRUE(platform.files.contents["out/oil.txt"] == whole);
    }
  }
}

TEST(ScoreCommand, TheOrderIsTheViewersForTheSameFile) {
  // Many ties on level 2 and some on level 6, in a file order the two
  // levels rank differently.
  std::string file;
  for (int i = 0; i < 14; ++i) {
    file += record("P" + std::to_string(i), 2,
                   {{2, 100.0 * (i % 3)}, {6, 100.0 * (i % 4)}});
  }
  for (int level : {2, 6}) {
    SCOPED_TRACE(level);
    DoorFixture fixture;
    fixture.platform.files.contents["PELKORN.DAT"] = file;
    fixture.makeLocal();
    fixture.scores.levelNumber = level;
    fixture.platform.console.type(fixture.platform.clock.now + 1, "\r");
    showHighScores(fixture.door, fixture.scores);

    std::string ascii = runScores(fixture.platform,
                                  {std::to_string(level), "--format", "ascii"})
                            .out;
    // Every row of the bulletin, in its order, is the viewer's row.
    size_t at = 0;
    int rank = 0;
    std::istringstream lines(ascii);
    for (std::string row; std::getline(lines, row);) {
      if (row.size() != 65 || row.find("  P") != 12)
        continue;  // not a score row (64 columns and the CR)
      row.pop_back();
      ++rank;
      size_t found = fixture.platform.console.out.find(row, at);
      ASSERT_NE(found, std::string::npos) << "row " << rank << ": " << row;
      at = found + row.size();
    }
    EXPECT_GT(rank, 5);
  }
}

TEST(ScoreCommand, DefaultsMissingFileOutputFileAndFailures) {
  FakePlatform platform;
  // No file: no scores yet, and still no file.
  CommandRun run = runScores(platform, {});
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find("No scores yet.\r\n"), std::string::npos);
  // ansi off a terminal, which starts with a clear
  EXPECT_EQ(run.out.substr(0, 20), "\x1b[0m\x1b[2J\x1b[H\x1b[0;34;1m");
  EXPECT_EQ(platform.files.contents.count("PELKORN.DAT"), 0u);
  EXPECT_EQ(tablesOf(runScores(platform, {"--format", "json"}).out).size(), 8u);

  platform.files.contents["PELKORN.DAT"] = record("ANN", 1, {{1, 300}});
  // At a terminal the default is UTF-8.
  platform.streams.terminal = true;
  EXPECT_NE(runScores(platform, {"1"}).out.find("\u2500"), std::string::npos);

  // -o writes the file whole and prints nothing; its format is ansi.
  run = runScores(platform, {"-o", "bulletins/oil.ans"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(platform.files.contents["bulletins/oil.ans"],
            runScores(platform, {"--format", "ansi"}).out);

  // A file that cannot be written is not written, of every level or one.
  platform.files.unwritable.insert("ro/oil.ans");
  for (const char* level : {"all", "1"}) {
    run = runScores(platform, {level, "-o", "ro/oil.ans"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "pelkorn: cannot write ro/oil.ans\n");
    EXPECT_EQ(platform.files.contents.count("ro/oil.ans"), 0u);
  }

  platform.files.unopenable.insert("PELKORN.DAT");
  for (const char* level : {"all", "1"}) {
    run = runScores(platform, {level, "-o", "new.ans"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(
        run.err,
        "pelkorn: cannot read the high scores: cannot open PELKORN.DAT\n");
    EXPECT_EQ(platform.files.contents.count("new.ans"), 0u);
  }
  EXPECT_EQ(platform.console.out, "");
  EXPECT_EQ(platform.line.openCalls, 0);

  // Standard output that takes nothing (a closed pipe): 1 and the reason.
  platform.files.unopenable.clear();
  platform.streams.outputFails = true;
  for (const char* level : {"all", "1"}) {
    run = runScores(platform, {level});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              "pelkorn: cannot write the bulletin to standard output\n");
  }
}

// -o never takes the place of what the platform says may not be replaced,
// and the platform is told every file of the door's: the configuration,
// the drop file as named and as found, the data files and the league's.
TEST(ScoreCommand, OutputFileThatMayNotBeReplacedIsRefusedWithItsReason) {
  FakePlatform platform;
  platform.files.contents["PELKORN.DAT"] = record("ANN", 1, {{1, 300}});
  platform.files.contents["conf/OIL.CFG"] =
      "nodes/door.sys\r\nBBS\r\nSam\r\nSysop\r\n0\r\n0\r\n0\r\n0\r\nno\r\n";
  platform.files.contents["nodes/DOOR.SYS"] = "COM1:\r\n";
  platform.files.folders["nodes"] = {"DOOR.SYS"};
  platform.files.outputFileProblems["PELKORN.DAT"] =
      "PELKORN.DAT is one of the door's own files";
  CommandRun run = runScores(platform, {"-o", "PELKORN.DAT", "conf/OIL.CFG"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "pelkorn: the bulletin is not written: PELKORN.DAT is one of the "
            "door's own files\n");
  EXPECT_EQ(platform.files.contents["PELKORN.DAT"],
            record("ANN", 1, {{1, 300}}));
  EXPECT_EQ(platform.files.ownFilesAsked,
            (std::vector<std::string>{"conf/OIL.CFG", "PELKORN.DAT",
                                      "TODAY.DAT", "LEAGUE.CFG", "LEAGUE.KEY",
                                      "LEAGUE.DAT", "LEAGUE.LCK",
                                      "nodes/door.sys", "nodes/DOOR.SYS"}));
  // -d names the drop file in place of the configuration's.
  run = runScores(platform, {"-o", "oil.ans", "-d", "elsewhere/DOOR32.SYS"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(platform.files.ownFilesAsked,
            (std::vector<std::string>{"PELKORN.CFG", "PELKORN.DAT", "TODAY.DAT",
                                      "LEAGUE.CFG", "LEAGUE.KEY", "LEAGUE.DAT",
                                      "LEAGUE.LCK", "elsewhere/DOOR32.SYS"}));
}

TEST(ScoreCommand, AWrongLevelOrFormatIsAUsageError) {
  for (const std::vector<std::string>& argv :
       {std::vector<std::string>{"pelkorn", "--scores", "9"},
        {"pelkorn", "--scores", "0"},
        {"pelkorn", "--scores", "--format", "pdf"},
        {"pelkorn", "--scores", "--format"}}) {
    EXPECT_NE(parseCommandLine(argv).error, "") << argv.back();
  }
}

// --begin goes with the text formats, the HTML parts with the web ones,
// and all of them with --scores alone.
TEST(ScoreCommand, TheLooksOptionsGoWithTheirFormats) {
  struct Case {
    std::vector<std::string> argv;
    const char* error;
  } cases[] = {
      {{"--scores", "--begin", "none"}, ""},
      {{"--scores", "--format", "ascii", "--begin=clear"}, ""},
      {{"--scores", "league", "--format", "html-fragment", "--html-style",
        "s.css"},
       ""},
      {{"--scores", "--format", "html", "--html-header", "h.html",
        "--html-footer", "f.html"},
       ""},
      {{"--scores", "--begin", "top"},
       "--begin takes clear, newline or none, not \"top\""},
      {{"--scores", "--format", "json", "--begin", "clear"},
       "--begin goes with the ansi, ascii and utf8 formats"},
      {{"--scores", "--format", "html", "--begin", "clear"},
       "--begin goes with the ansi, ascii and utf8 formats"},
      {{"--scores", "--html-header", "h.html"},
       "--html-header, --html-footer and --html-style go with --format html "
       "or html-fragment"},
      {{"--scores", "--format", "csv", "--html-style", "s.css"},
       "--html-header, --html-footer and --html-style go with --format html "
       "or html-fragment"},
      {{"--check", "--begin", "clear"},
       "--begin and --html-header, --html-footer, --html-style go with "
       "--scores"},
      {{"--html-footer", "f.html"},
       "--begin and --html-header, --html-footer, --html-style go with "
       "--scores"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> argv = {"pelkorn"};
    argv.insert(argv.end(), c.argv.begin(), c.argv.end());
    SCOPED_TRACE(argv.back());
    EXPECT_EQ(parseCommandLine(argv).error, c.error);
  }
}

// The web bulletin takes the sysop's header, footer and style sheet from
// their files, whole, or is not written; -o never writes over one of them.
TEST(ScoreCommand, TheWebBulletinTakesTheSysopsFiles) {
  FakePlatform platform;
  platform.files.contents["PELKORN.DAT"] = record("ANN", 1, {{1, 300}});
  platform.files.contents["top.html"] = "<nav>THE OIL WELL</nav>\n";
  platform.files.contents["end.html"] = "<footer>bye</footer>\n";
  platform.files.contents["oil.css"] = ".pelkorn-name { color: gold; }\n";
  CommandRun run =
      runScores(platform, {"--format", "html", "--html-header", "top.html",
                           "--html-footer", "end.html", "--html-style",
                           "oil.css", "-o", "web/oil.html"});
  ASSERT_EQ(run.status, 0) << run.err;
  std::string page = platform.files.contents["web/oil.html"];
  EXPECT_NE(page.find("<style>\n.pelkorn-name { color: gold; }\n</style>\n"),
            std::string::npos);
  EXPECT_NE(page.find("<body>\n<nav>THE OIL WELL</nav>\n<div "
                      "class=\"pelkorn-scores\">"),
            std::string::npos);
  EXPECT_NE(page.find("</div>\n<footer>bye</footer>\n</body>"),
            std::string::npos);
  EXPECT_NE(page.find(">ANN</td>"), std::string::npos);
  EXPECT_EQ(platform.files.ownFilesAsked.back(), "oil.css");

  platform.files.contents["big.html"] = std::string(kLongestHtmlPart + 1, 'x');
  platform.files.contents["just.html"] = std::string(kLongestHtmlPart, 'x');
  struct Case {
    std::vector<std::string> args;
    const char* err;
  } cases[] = {
      {{"--html-header", "none.html"},
       "pelkorn: the bulletin is not written: cannot open none.html: No such "
       "file or directory\n"},
      {{"--html-footer", "big.html"},
       "pelkorn: the bulletin is not written: big.html is over 256 KiB\n"},
      {{"--html-style", "just.html"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    platform.files.contents.erase("web/new.html");
    std::vector<std::string> args = {"--format", "html-fragment", "-o",
                                     "web/new.html"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    run = runScores(platform, args);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.status, *c.err == '\0' ? 0 : 1);
    EXPECT_EQ(platform.files.contents.count("web/new.html"),
              *c.err == '\0' ? 1u : 0u);
  }
}

}  // namespace
