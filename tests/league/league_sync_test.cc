// The league's commands on fake door folders: --league init, and boards
// whose packets a test carries from one's outbound folder to another's
// inbound, as the mailer would, with --league sync and --scores league.
#include "league/league_sync.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "league/league_files.h"
#include "league/league_json.h"
#include "tests/league/league_test_support.h"
#include "tests/scores/score_test_records.h"
#include "tests/support/fake_platform.h"
#include "visit/command_line.h"

namespace {

using namespace league_test;

// Runs the sysop commands in full, from argument list to exit status, on in-memory door folders.
// Each Board owns a fake platform with its own files, clock, log and streams, so boards share
// nothing except what carry moves between them. A usual test writes scores, syncs to fill the
// outbound folders, carries, syncs again to take the packets in, and then prints the tables. Files
// last from one command to the next within a board, so the order of the runs matters.
struct CommandRun {
  int status = -1;
  std::string out;
  std::string err;
};

// The program name goes in front because the parser expects it as the first argument. Both streams
// are emptied before the command, so the result holds this run's text alone. The log is not
// emptied: its lines add up over several runs until a test clears them.
CommandRun run(FakePlatform& platform, std::vector<std::string> args) {
  args.insert(args.begin(), "pelkorn");
  CommandLine line = parseCommandLine(args);
  EXPECT_EQ(line.error, "");
  platform.streams.output.clear();
  platform.streams.error.clear();
  CommandRun result;
  result.status = runSysopCommand(line, platform.seams());
  result.out = platform.streams.output;
  result.err = platform.streams.error;
  return result;
}

// The seed bytes count up from n * 31, cut to eight bits: board 1 starts 1f 20 21. It has to be
// the seed behind boardKeys(n), whose public key goes on the roster; otherwise a sync stops
// because the two keys do not match.
std::string seedHex(int n) {
  KeySeed seed{};
  for (size_t i = 0; i < seed.size(); ++i)
    seed[i] = static_cast<uint8_t>(n * 31 + static_cast<int>(i));
  return hexText(seed.data(), seed.size()) + "\n";
}

// Writes no inbound or outbound setting, so the boards use the default folders that outbox and
// carry name. The roster runs from 1 to boards and includes the board itself.
std::string leagueFile(int self, int boards) {
  std::string text = "league = Gulf\nboard = BOARD " + std::to_string(self) +
                     "\naddress = 1:100/" + std::to_string(self) + "\n";
  for (int n = 1; n <= boards; ++n) {
    PublicKey key = boardKeys(n).publicKey;
    text += "member = 1:100/" + std::to_string(n) + " " +
            hexText(key.data(), key.size()) + "\n";
  }
  return text;
}

// A door folder of the league.
struct Board {
  explicit Board(int number, int boards = 3) : n(number) {
    // The date lies in the week that starts on Sunday 2026-12-20, which is week 2973 in packets
    // and messages.
    platform.clock.date = "12-22-2026";  // a Tuesday
    platform.files.contents["LEAGUE.CFG"] = leagueFile(n, boards);
    platform.files.contents["LEAGUE.KEY"] = seedHex(n);
  }
  // Replaces the whole score file; records follow each other with nothing between them. A later
  // call must therefore repeat the old scores that should stay.
  void scores(const std::vector<std::string>& records) {
    std::string bytes;
    for (const std::string& r : records)
      bytes += r;
    platform.files.contents["PELKORN.DAT"] = bytes;
  }
  std::string outbox(int to) const {
    // The folder is the receiver's address with point 0 written out. The closing slash matters:
    // carry and filesIn cut this prefix off and need a bare file name to remain.
    return "league/out/1.100." + std::to_string(to) + ".0/";
  }
  int n;
  FakePlatform platform;
};

// What the mailer does: every file waiting in a board's outbound folder
// for another goes to that one's inbound folder.
void carry(std::vector<Board*> boards) {
  for (Board* from : boards) {
    for (Board* to : boards) {
      if (from == to)
        continue;
      std::string box = from->outbox(to->n);
      // The insertion below goes into another board's files, since from and to differ, so this
      // loop's iterator stays valid. After a removal the loop goes on from what erase returns;
      // stepping from the removed entry would be undefined.
      auto& files = from->platform.files.contents;
      for (auto it = files.begin(); it != files.end();) {
        if (it->first.starts_with(box)) {
          to->platform.files
              .contents["league/in/" + it->first.substr(box.size())] =
              it->second;
          it = files.erase(it);
        } else {
          ++it;
        }
      }
    }
  }
}

// The names of the files in a folder of the fake.
std::vector<std::string> filesIn(FakePlatform& platform,
                                 const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& [path, bytes] : platform.files.contents) {
    // The search starts behind the folder's name, which must end in a slash. A further slash means
    // a subfolder, so files in league/in/refused/ do not count as waiting in league/in/.
    if (path.starts_with(folder) &&
        path.find('/', folder.size()) == std::string::npos)
      names.push_back(path.substr(folder.size()));
  }
  return names;
}

using score_test::record;

TEST(LeagueInit, MakesAPrivateKeyAndALeagueFileToFillIn) {
  FakePlatform platform;
  CommandRun init = run(platform, {"--league", "init"});
  EXPECT_EQ(init.status, 0) << init.err;
  ASSERT_EQ(platform.files.privateFiles.count("LEAGUE.KEY"), 1u);
  std::string key = platform.files.contents["LEAGUE.KEY"];
  // The key is 64 hex digits and a line end.
  EXPECT_EQ(key.size(), 65u);
  EXPECT_EQ(platform.files.contents["LEAGUE.CFG"], leagueFileTemplate());
  EXPECT_NE(init.out.find("Made LEAGUE.KEY"), std::string::npos) << init.out;
  // Where the line starts is kept, because the second run is compared with the public key printed
  // here.
  size_t line = init.out.find("member = YOUR-ADDRESS ");
  ASSERT_NE(line, std::string::npos) << init.out;

  // Run again, with the address filled in: the key stays, and the line
  // names the board.
  platform.files.contents["LEAGUE.CFG"] = "address = 1:100/7\n";
  CommandRun again = run(platform, {"--league", "init"});
  EXPECT_EQ(again.status, 0);
  EXPECT_EQ(platform.files.contents["LEAGUE.KEY"], key);
  EXPECT_NE(again.out.find("Kept the key in LEAGUE.KEY.\nKept LEAGUE.CFG.\n"),
            std::string::npos)
      << again.out;
  // "member = YOUR-ADDRESS " is 22 characters long, so the 64 after it are the public key. Finding
  // it again behind the real address shows that the second run derived it from the same kept key.
  EXPECT_NE(
      again.out.find("member = 1:100/7 " + init.out.substr(line + 22, 64)),
      std::string::npos)
      << again.out;

  // No member yet: an empty table; a sync says what the file still lacks.
  platform.files.contents["LEAGUE.CFG"] = leagueFileTemplate();
  CommandRun scores = run(platform, {"--scores", "league", "--format", "csv"});
  EXPECT_EQ(scores.status, 0) << scores.err;
  EXPECT_EQ(scores.out, "level,rank,name,board,money\r\n");
  CommandRun sync = run(platform, {"--league", "sync"});
  EXPECT_EQ(sync.status, 1);
  EXPECT_EQ(sync.err,
            "pelkorn: league: LEAGUE.CFG gives no league, board, address\n");
  // The fault goes to the log as well, without the program name in front. Being the only line, it
  // also shows that the init and scores commands before it logged nothing.
  EXPECT_EQ(platform.log.lines,
            std::vector<std::string>{
                "league: LEAGUE.CFG gives no league, board, address"});
}

TEST(LeagueSync, ThreeBoardsMeetInOneTable) {
  Board one(1), two(2), three(3);
  // ADA plays on two boards and must stay two rows. The 500.4 is shown as 500 in the tables
  // further down.
  one.scores({record("ADA", 1, {{1, 28100}}), record("BO", 2, {{2, 500.4}})});
  two.scores({record("ADA", 1, {{1, 30000}})});
  // The escape character in this name has to come out as "?" in the tables.
  three.scores({record("CY \x1b[2J", 3, {{3, 7000}})});
  std::vector<Board*> boards = {&one, &two, &three};
  for (Board* b : boards)
    EXPECT_EQ(run(b->platform, {"--league", "sync"}).status, 0);
  // Each board sent its snapshot to the other two, and to no one else.
  EXPECT_EQ(filesIn(one.platform, one.outbox(2)).size(), 1u);
  EXPECT_EQ(filesIn(one.platform, one.outbox(3)).size(), 1u);
  EXPECT_TRUE(filesIn(one.platform, one.outbox(1)).empty());
  carry(boards);
  // This second sync takes in the two packets carried to each board and must leave the inbound
  // folder empty.
  for (Board* b : boards) {
    CommandRun sync = run(b->platform, {"--league", "sync"});
    EXPECT_EQ(sync.status, 0) << sync.err;
    EXPECT_TRUE(filesIn(b->platform, "league/in/").empty());
    // Nothing changed here since the first sync: nothing new goes out.
    EXPECT_TRUE(filesIn(b->platform, b->outbox(b->n % 3 + 1)).empty());
  }
  std::string json =
      run(one.platform, {"--scores", "league", "1", "--format", "json"}).out;
  EXPECT_EQ(json,
            "{\"league\": \"Gulf\", \"week\": \"2026-12-20\", \"levels\": "
            "[{\"level\": 1, \"name\": \"Beginner\", \"scores\": "
            "[{\"rank\": 1, \"name\": \"ADA\", \"board\": \"BOARD 2\", "
            "\"money\": 30000}, "
            "{\"rank\": 2, \"name\": \"ADA\", \"board\": \"BOARD 1\", "
            "\"money\": 28100}]}]}\n");
  std::string all =
      run(one.platform, {"--scores", "league", "all", "--format", "json"}).out;
  EXPECT_NE(all.find("{\"rank\": 1, \"name\": \"BO\", \"board\": \"BOARD 1\", "
                     "\"money\": 500}"),
            std::string::npos);
  EXPECT_NE(all.find("{\"rank\": 1, \"name\": \"CY ?[2J\", \"board\": "
                     "\"BOARD 3\", \"money\": 7000}"),
            std::string::npos)
      << all;
  // Boards that hold the same snapshots must print the same bytes, whichever of them is asked.
  for (Board* b : {&two, &three})
    EXPECT_EQ(
        run(b->platform, {"--scores", "league", "all", "--format", "json"}).out,
        all);
  // The text formats put each row's board between the name and the money.
  std::string ascii =
      run(two.platform, {"--scores", "league", "3", "--format", "ascii"}).out;
  EXPECT_NE(ascii.find("Gulf  -  week of 2026-12-20\r\n"), std::string::npos)
      << ascii;
  // The name fills 20 columns, 7 characters and 13 blanks, and the amount is set to the right.
  EXPECT_NE(
      ascii.find(std::string(11, ' ') + "1  CY ?[2J" + std::string(13, ' ') +
                 "  BOARD 3" + std::string(7, ' ') + "        $7,000\r\n"),
      std::string::npos)
      << ascii;

  // A new score on board 3: its next sync sends its whole snapshot again.
  three.scores({record("CY \x1b[2J", 3, {{3, 7000}, {4, 10}})});
  // The week is unchanged and the test does not move the clock, yet board one must take this
  // packet as newer than the one it holds, so its sequence has to be higher.
  EXPECT_EQ(run(three.platform, {"--league", "sync"}).status, 0);
  carry(boards);
  EXPECT_EQ(run(one.platform, {"--league", "sync"}).status, 0);
  EXPECT_NE(run(one.platform, {"--scores", "league", "4", "--format", "csv"})
                .out.find("4,1,CY ?[2J,BOARD 3,10\r\n"),
            std::string::npos);
}

TEST(LeagueSync, RefusedPacketsAreSetAsideWithTheirReasons) {
  Board one(1), two(2);
  two.scores({record("ADA", 1, {{1, 500}})});
  EXPECT_EQ(run(two.platform, {"--league", "sync"}).status, 0);
  std::vector<std::string> sent = filesIn(two.platform, two.outbox(1));
  ASSERT_EQ(sent.size(), 1u);
  // The packet is copied and not carried, so that the same bytes can be delivered again later in
  // the test.
  std::string good = two.platform.files.contents[two.outbox(1) + sent[0]];
  std::string forged = good;
  // The nine characters "ADA",500 are exchanged for nine others. The signature stays as it was and
  // no longer fits the body.
  forged.replace(forged.find("\"ADA\",500"), 9, "\"ADA\",900");
  auto& inbound = one.platform.files.contents;
  inbound["league/in/" + sent[0]] = good;
  inbound["league/in/pelkorn-forged.json"] = forged;
  inbound["league/in/pelkorn-garbage.json"] = "{\"scores\": ";
  inbound["league/in/pelkorn-foreign.json"] = encodePacket(
      "Reef", snapshotOf(2, 1, 1, {caller("X", {1})}), boardKeys(2));
  one.platform.files.links.insert("league/in/pelkorn-link.json");
  // A file that is not named like a league packet belongs to someone else and must be left where
  // it is.
  inbound["league/in/netmail.pkt"] = "not ours";
  // This takes the name under which the new garbage packet would be set aside, so that one has to
  // get the ending .1 and the earlier file is not overwritten.
  inbound["league/in/refused/pelkorn-garbage.json"] = "set aside before";

  CommandRun sync = run(one.platform, {"--league", "sync"});
  // One refusal is enough for status 1, although the good packet in the same run is taken, as the
  // table below shows.
  EXPECT_EQ(sync.status, 1);
  std::vector<std::string> expected = {
      "league: packet pelkorn-foreign.json refused: of another league; set "
      "aside as league/in/refused/pelkorn-foreign.json",
      "league: packet pelkorn-forged.json refused: badly signed: not by "
      "1:100/2's key; set aside as league/in/refused/pelkorn-forged.json",
      "league: packet pelkorn-garbage.json refused: not valid JSON; set aside "
      "as league/in/refused/pelkorn-garbage.json.1",
      "league: packet pelkorn-link.json refused: league/in/pelkorn-link.json "
      "is a symbolic link; set aside as league/in/refused/pelkorn-link.json",
  };
  EXPECT_EQ(one.platform.log.lines, expected);
  EXPECT_EQ(filesIn(one.platform, "league/in/"),
            std::vector<std::string>{"netmail.pkt"});
  EXPECT_EQ(inbound["league/in/refused/pelkorn-forged.json"], forged);
  EXPECT_EQ(
      one.platform.files.links.count("league/in/refused/pelkorn-link.json"),
      1u);
  EXPECT_NE(run(one.platform, {"--scores", "league", "1", "--format", "csv"})
                .out.find("1,1,ADA,BOARD 2,500\r\n"),
            std::string::npos);

  // The same packet again is no fault.
  inbound["league/in/" + sent[0]] = good;
  // Emptied so that the next check sees the lines of the repeated packet's sync and no older ones.
  one.platform.log.lines.clear();
  EXPECT_EQ(run(one.platform, {"--league", "sync"}).status, 0);
  EXPECT_TRUE(one.platform.log.lines.empty());
  // A newer one replaces it; the old one coming after it is refused.
  two.scores({record("ADA", 1, {{1, 600}})});
  // Moves board two's clock on before it makes the packet with the higher score.
  two.platform.clock.now += 10;
  EXPECT_EQ(run(two.platform, {"--league", "sync"}).status, 0);
  carry({&one, &two});
  EXPECT_EQ(run(one.platform, {"--league", "sync"}).status, 0);
  inbound["league/in/" + sent[0]] = good;
  // Here the old packet comes after the newer one, which makes it stale and no longer a harmless
  // repeat: it is refused, and 600 stays in the table.
  EXPECT_EQ(run(one.platform, {"--league", "sync"}).status, 1);
  // The log was last cleared before three syncs; a single line means that the two successful ones
  // wrote nothing.
  ASSERT_EQ(one.platform.log.lines.size(), 1u);
  EXPECT_NE(one.platform.log.lines[0].find(" is older than the week 2973 "),
            std::string::npos)
      << one.platform.log.lines[0];
  EXPECT_NE(run(one.platform, {"--scores", "league", "1", "--format", "csv"})
                .out.find("1,1,ADA,BOARD 2,600\r\n"),
            std::string::npos);
}

TEST(LeagueSync, ANewWeekStartsFromTheEmptyTable) {
  Board one(1, 2), two(2, 2);
  one.scores({record("ADA", 1, {{1, 500}})});
  two.scores({record("BO", 1, {{1, 800}})});
  for (Board* b : {&one, &two})
    EXPECT_EQ(run(b->platform, {"--league", "sync"}).status, 0);
  carry({&one, &two});
  EXPECT_EQ(run(one.platform, {"--league", "sync"}).status, 0);
  EXPECT_NE(run(one.platform, {"--scores", "league", "--format", "csv"})
                .out.find("1,1,BO,BOARD 2,800\r\n1,2,ADA,BOARD 1,500\r\n"),
            std::string::npos);

  // Sunday, before any visit: board one's file still holds last week's
  // score, which belongs to no table of the new week.
  one.platform.clock.date = "12-27-2026";
  CommandRun sync = run(one.platform, {"--league", "sync"});
  EXPECT_EQ(sync.status, 0) << sync.err;
  EXPECT_EQ(run(one.platform, {"--scores", "league", "--format", "csv"}).out,
            "level,rank,name,board,money\r\n");
  // The door's Sunday reset, then a new game.
  one.platform.files.contents["PELKORN.DAT"] = record("CY", 1, {{1, 50}});
  EXPECT_EQ(run(one.platform, {"--league", "sync"}).status, 0);
  EXPECT_EQ(run(one.platform, {"--scores", "league", "--format", "csv"}).out,
            "level,rank,name,board,money\r\n1,1,CY,BOARD 1,50\r\n");
}

TEST(LeagueSync, ARosterKeyThatIsNotThisBoardsStopsTheSync) {
  Board one(1);
  // The roster still lists the key of board 1, while the seed on disk is now that of board 5.
  one.platform.files.contents["LEAGUE.KEY"] = seedHex(5);
  CommandRun sync = run(one.platform, {"--league", "sync"});
  EXPECT_EQ(sync.status, 1);
  EXPECT_EQ(sync.err,
            "pelkorn: league: the roster's key of 1:100/1 (this board) is not "
            "the key in LEAGUE.KEY\n");
  // The sync has to stop before it writes its state file, so a board with the wrong key leaves
  // none behind.
  EXPECT_EQ(one.platform.files.contents.count("LEAGUE.DAT"), 0u);
}

}  // namespace
