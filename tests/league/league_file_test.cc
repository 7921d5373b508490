// The league file read line by line, FidoNet addresses, and the calendar
// of league weeks.
#include "league/league_file.h"

#include <gtest/gtest.h>

#include <string>

#include "league/snapshot.h"

namespace {

// Hands league files, addresses and dates as plain text to the parsers and compares results and
// exact error texts. A parse fills a LeagueConfig, which is then asked for its gaps, a member's
// key and the member line to pass on. Missing settings are reported apart from faulty lines, so a
// half-filled file still parses. The address and week tests need no config.
const std::string kKey1(64, 'a');
// Sixteen digits four times make the 64 a key needs. The second run has capitals: the parser must
// take both cases, while hexText prints small letters.
const std::string kKey2 =
    "0123456789abcdef0123456789ABCDEF0123456789abcdef0123456789abcdef";

TEST(LeagueFile, ReadsWhatTheSysopWrites) {
  LeagueConfig config;
  std::string err;
  // Blanks around "=" are optional, blanks and a carriage return before the line end are dropped,
  // and a tab may part address and key.
  ASSERT_TRUE(
      parseLeagueFile("# comment\n"
                      "league = Gulf Coast League \r\n"
                      "\n"
                      "board=THE OIL WELL\n"
                      "address = 1:100/1@fidonet\n"
                      "outbound = /var/spool/pelkorn/out\n"
                      "member = 1:100/1 " +
                          kKey1 +
                          "\n"
                          "member = 1:100/2.5\t" +
                          kKey2 + "\n",
                      &config, &err))
      << err;
  EXPECT_EQ(config.league, "Gulf Coast League");
  EXPECT_EQ(config.boardName, "THE OIL WELL");
  EXPECT_EQ(addressText(config.address), "1:100/1");
  EXPECT_EQ(config.outbound, "/var/spool/pelkorn/out");
  // The text sets no inbound folder, so this is the default.
  EXPECT_EQ(config.inbound, "league/in");
  ASSERT_EQ(config.members.size(), 2u);
  EXPECT_EQ(addressText(config.members[1].address), "1:100/2.5");
  EXPECT_EQ(hexText(config.members[1].publicKey.data(), kPublicKeySize),
            "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef");
  EXPECT_EQ(leagueFileGaps(config), "");
  EXPECT_NE(memberKey(config, config.address), nullptr);
  EXPECT_EQ(memberLine(config, config.members[0].publicKey),
            "member = 1:100/1 " + kKey1);
}

TEST(LeagueFile, TheTemplateParsesAndNamesItsGaps) {
  LeagueConfig config;
  std::string err;
  ASSERT_TRUE(parseLeagueFile(leagueFileTemplate(), &config, &err)) << err;
  // Parsing succeeds with three settings missing, so code that needs them has to ask for the gaps
  // as well.
  EXPECT_EQ(leagueFileGaps(config),
            "LEAGUE.CFG gives no league, board, address");
  EXPECT_EQ(memberLine(config, PublicKey{}),
            "member = YOUR-ADDRESS " + std::string(64, '0'));
}

TEST(LeagueFile, FaultsNameTheirLine) {
  struct Case {
    std::string text;
    std::string err;
  } cases[] = {
      {"league = A\nplayers = 5\n", "LEAGUE.CFG line 2: unknown key players"},
      {"just words\n", "LEAGUE.CFG line 1: no \"key = value\""},
      {"address = 100/1\n",
       "LEAGUE.CFG line 1: no FidoNet address (zone:net/node): 100/1"},
      {"member = 1:100/1 abc\n",
       "LEAGUE.CFG line 1: no \"member = ADDRESS KEY\" (a key of 64 hex "
       "digits)"},
      {"member = 1:100/1 " + kKey1 + "\nmember = 1:100/1@fidonet " + kKey2 +
           "\n",
       "LEAGUE.CFG line 2: 1:100/1 is on the roster twice"},
      {"board = " + std::string(31, 'B') + "\n",
       "LEAGUE.CFG line 1: board is longer than 30 bytes"},
      {"inbound =\n", "LEAGUE.CFG line 1: inbound names no folder"},
  };
  // The suffix @fidonet does not tell two addresses apart, so the second member line is a repeat
  // although its key differs. The board name is one byte past its limit.
  for (const Case& c : cases) {
    LeagueConfig config;
    std::string err;
    EXPECT_FALSE(parseLeagueFile(c.text, &config, &err)) << c.text;
    EXPECT_EQ(err, c.err);
  }
  std::string roster;
  // The loop includes kMostMembers, giving 501 members, 1:0/1 to 1:500/1. They share one key:
  // addresses must differ, keys need not.
  for (size_t n = 0; n <= kMostMembers; ++n)
    roster += "member = 1:" + std::to_string(n) + "/1 " + kKey1 + "\n";
  LeagueConfig config;
  std::string err;
  EXPECT_FALSE(parseLeagueFile(roster, &config, &err));
  EXPECT_EQ(err, "LEAGUE.CFG line 501: more than 500 members");
}

TEST(FidoAddress, ReadsTheUsualFormsOnly) {
  struct Case {
    const char* text;
    const char* canonical;  // nullptr: refused
    const char* folder;
  } cases[] = {
      {"1:100/2", "1:100/2", "1.100.2.0"},
      {"2:5020/999.1@fidonet", "2:5020/999.1", "2.5020.999.1"},
      {"21:1/100.0", "21:1/100", "21.1.100.0"},
      {"0:100/2", nullptr, nullptr},
      {"1:100", nullptr, nullptr},
      {"1:100/x", nullptr, nullptr},
      {"1:32768/1", nullptr, nullptr},
      {"1/100:2", nullptr, nullptr},
      {"1:100/2.", nullptr, nullptr},
      {"", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    FidoAddress address;
    bool read = parseFidoAddress(c.text, &address);
    EXPECT_EQ(read, c.canonical != nullptr) << c.text;
    // Both conditions are needed: a wrongly accepted address would otherwise be compared with a
    // null pointer.
    if (read && c.canonical != nullptr) {
      EXPECT_EQ(addressText(address), c.canonical);
      // The folder form writes out point 0, which the text form drops: 1:100/2 gives 1.100.2.0.
      EXPECT_EQ(addressFolder(address), c.folder);
    }
  }
}

TEST(LeagueWeek, RunsFromSundayToSaturday) {
  long long sunday = 0, week = 0;
  ASSERT_TRUE(leagueWeekOf("12-20-2026", &sunday));
  EXPECT_EQ(leagueWeekStart(sunday), "2026-12-20");
  for (const char* day : {"12-21-2026", "12-24-2026", "12-26-2026"}) {
    ASSERT_TRUE(leagueWeekOf(day, &week));
    EXPECT_EQ(week, sunday) << day;
  }
  ASSERT_TRUE(leagueWeekOf("12-19-2026", &week));
  EXPECT_EQ(week, sunday - 1);
  ASSERT_TRUE(leagueWeekOf("12-27-2026", &week));
  EXPECT_EQ(week, sunday + 1);
  EXPECT_EQ(leagueWeekStart(sunday + 2), "2027-01-03");
  // This day was a Thursday, so its week starts four days before the epoch and the calendar must
  // work for negative days too.
  ASSERT_TRUE(leagueWeekOf("01-01-1970", &week));
  EXPECT_EQ(leagueWeekStart(week), "1969-12-28");
  ASSERT_TRUE(leagueWeekOf("02-29-2000", &week));
  EXPECT_EQ(leagueWeekStart(week), "2000-02-27");
  for (const char* bad : {"2026-12-20", "13-01-2026", "12/20/2026", ""})
    EXPECT_FALSE(leagueWeekOf(bad, &week)) << bad;

  long long seconds = 0;
  // One full day is 86400 seconds; of the 3600.5 after midnight the half is dropped, giving 90000.
  ASSERT_TRUE(leagueSeconds("01-02-1970", 3600.5, &seconds));
  EXPECT_EQ(seconds, 86400 + 3600);
}

}  // namespace
