// The caller's character set in whole start-ups on the fake platform: the
// choice, the telnet terminal type and the cursor probe with terminals
// that answer as UTF-8, as code page 437, never, or in pieces, and what
// the caller's line and the sysop's console get.
#include "door/caller_charset.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "door/terminal.h"
#include "tests/support/door_fixture.h"
#include "visit/run_visit.h"

namespace {

const std::string kProbe = "\r\xEF\xBB\xBF\x1b[6n";
const std::string kErase = "\r   \r";
// What the title's first screen starts with: the clear.
const std::string kClear = "\x1b[0m\x1b[2J";
constexpr double kStart = 36000;  // the fake's time when a visit starts

const std::string kConfig =
    "DOOR.SYS\r\nTHE OIL WELL\r\nSam\r\nSysop\r\n0\r\n0\r\n0\r\n0\r\nno\r\n";

std::string dropFile(const std::string& mark = "GR") {
  std::string lines[] = {"COM1:", "2400",       "8",        "1",  "2400",
                         "Y",     "Y",          "Y",        "Y",  "JOE CALLER",
                         "TOWN",  "555-0100",   "555-0199", "-",  "100",
                         "12",    "12-01-2026", "3600",     "60", mark,
                         "24",    "Y",          "1",        "1"};
  std::string file;
  for (const std::string& line : lines)
    file += line + "\r\n";
  return file;
}

struct CallerCharsetTest : ::testing::Test {
  FakePlatform platform;
  RandomSource random;
  Visit visit{platform.seams(), random};
  Door& door = visit.door;
  StartOptions options;

  CallerCharsetTest() {
    platform.files.contents["PELKORN.CFG"] = kConfig;
    platform.files.contents["DOOR.SYS"] = dropFile();
    options.charset = CharsetChoice::kAuto;
  }
  // A whole visit; with no keys scripted it ends by the inactivity
  // time-out at the title menu's key wait.
  int run() { return runVisit(visit, options); }

  // The line's bytes before the title's first screen.
  std::string beforeTheTitle() const {
    const std::string& out = platform.line.out;
    return out.substr(0, out.find(kClear));
  }
  // When the title's first screen went out.
  double titleAt() const {
    for (const FakeWrite& write : platform.writes) {
      if (write.channel == 'S' && write.bytes.starts_with(kClear))
        return write.at;
    }
    return -1;
  }
  // The one log line of the visit's character set.
  std::string charsetLog() const {
    for (const std::string& line : platform.log.lines) {
      if (line.find(" sends ") != std::string::npos)
        return line;
    }
    return "";
  }
};

// The probe's answers, as terminals give them. Row 7 is the level key 7:
// had any byte of it become a key, the title menu would start level 7.
TEST_F(CallerCharsetTest, TheProbeDecidesByTheAnswer) {
  struct Case {
    const char* name;
    std::vector<FakeLine::TimedBytes> answer;
    Charset charset;
    std::string sent;  // before the title
    double decidedBy;  // seconds after the start, at the latest
    const char* how;
  };
  const Case cases[] = {
      {"a UTF-8 terminal",
       {{kStart + 0.08, "\x1b[7;1R"}},
       Charset::kUtf8,
       kProbe,
       0.08,
       "auto: the cursor probe: column 1"},
      {"a code page 437 terminal",
       {{kStart + 0.08, "\x1b[7;4R"}},
       Charset::kCp437,
       kProbe + kErase,
       0.08,
       "auto: the cursor probe: column 4"},
      {"no answer",
       {},
       Charset::kCp437,
       kProbe + kErase,
       1.0,
       "auto: no answer to the cursor probe within 1 second"},
      {"two pieces far apart with keys around them",
       {{kStart + 0.1, "x\x1b[7;"}, {kStart + 0.6, "1Rx"}},
       Charset::kUtf8,
       kProbe,
       0.6,
       "auto: the cursor probe: column 1"},
      {"a late answer",
       {{kStart + 1.5, "\x1b[7;1R"}},
       Charset::kCp437,
       kProbe + kErase,
       1.0,
       "auto: no answer to the cursor probe within 1 second"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakePlatform fresh;
    fresh.files.contents = platform.files.contents;
    for (const FakeLine::TimedBytes& piece : c.answer)
      fresh.line.type(piece.at, piece.bytes);
    Visit v(fresh.seams(), random);
    runVisit(v, options);
    EXPECT_EQ(v.door.term.lineCharset, c.charset);
    const std::string& out = fresh.line.out;
    EXPECT_EQ(out.substr(0, out.find(kClear)), c.sent);
    double title = -1;
    for (const FakeWrite& write : fresh.writes) {
      if (write.channel == 'S' && write.bytes.starts_with(kClear)) {
        title = write.at;
        break;
      }
    }
    EXPECT_NEAR(title, kStart + c.decidedBy, 1e-6);
    // No byte of the answer was a key: the title menu waited until the
    // caller was let go, and nothing of it reached the sysop's screen.
    EXPECT_EQ(fresh.console.out.find("LEVEL"), std::string::npos);
    EXPECT_NE(fresh.console.out.find("USER FELL ASLEEP"), std::string::npos);
    for (const char* piece : {"7;1R", "7;4R", "[7;", "1Rx"})
      EXPECT_EQ(fresh.console.out.find(piece), std::string::npos) << piece;
    EXPECT_EQ(fresh.console.out.find(kProbe), std::string::npos);
    ASSERT_EQ(fresh.log.lines.size(), 1u);
    EXPECT_EQ(fresh.log.lines[0], "the visit of JOE CALLER sends " +
                                      std::string(charsetName(c.charset)) +
                                      " (" + c.how + ")");
  }
}

// On a telnet line the client's terminal type decides where it can; the
// probe goes only where it does not, after the client's answer or once its
// second is over.
TEST_F(CallerCharsetTest, TheTelnetTerminalTypeDecidesFirst) {
  struct Case {
    const char* name;
    TerminalTypeAnswer reply;
    const char* type;
    Charset charset;
    double probeAt;  // seconds after the start; -1: no probe
    const char* how;
  };
  const Case cases[] = {
      {"xterm", TerminalTypeAnswer::kNamed, "XTERM-256COLOR", Charset::kUtf8,
       -1, "auto: the telnet terminal type \"XTERM-256COLOR\""},
      {"SyncTERM", TerminalTypeAnswer::kNamed, "syncterm", Charset::kCp437, -1,
       "auto: the telnet terminal type \"syncterm\""},
      {"a type that decides nothing", TerminalTypeAnswer::kNamed, "vt100",
       Charset::kUtf8, 0.05,
       "auto: the telnet terminal type \"vt100\" decides nothing; the cursor "
       "probe: column 1"},
      {"a refusal", TerminalTypeAnswer::kRefused, "", Charset::kUtf8, 0.05,
       "auto: the telnet client gives no terminal type; the cursor probe: "
       "column 1"},
      {"a broken answer", TerminalTypeAnswer::kBroken, "", Charset::kUtf8, 0.05,
       "auto: the telnet client's terminal type is no name; the cursor probe: "
       "column 1"},
      {"no answer", TerminalTypeAnswer::kAsked, "", Charset::kUtf8, 1.0,
       "auto: the telnet client named no terminal type within 1 second; the "
       "cursor probe: column 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakePlatform fresh;
    fresh.files.contents = platform.files.contents;
    fresh.line.telnet = true;
    fresh.line.terminalTypeReply = c.reply;
    fresh.line.terminalTypeName = c.type;
    // A UTF-8 terminal answers the probe a moment after it.
    if (c.probeAt >= 0)
      fresh.line.type(kStart + c.probeAt + 0.02, "\x1b[7;1R");
    Visit v(fresh.seams(), random);
    runVisit(v, options);
    EXPECT_DOUBLE_EQ(fresh.line.terminalTypeAskedAt, kStart);
    if (c.probeAt < 0) {
      EXPECT_EQ(fresh.line.cursorReportDueAt, -1);
    } else {
      EXPECT_NEAR(fresh.line.cursorReportDueAt, kStart + c.probeAt, 1e-6);
    }
    EXPECT_EQ(v.door.term.lineCharset, c.charset);
    ASSERT_EQ(fresh.log.lines.size(), 1u);
    EXPECT_EQ(fresh.log.lines[0], "the visit of JOE CALLER sends " +
                                      std::string(charsetName(c.charset)) +
                                      " (" + c.how + ")");
  }
}

// Where auto sends no probe, and a choice that needs none: nothing goes
// before the title, and the choice is kept.
TEST_F(CallerCharsetTest, NoProbeWhereItCannotTellOrIsNotAsked) {
  struct Case {
    const char* name;
    std::optional<CharsetChoice> option;
    std::string environment;
    const char* line;
    const char* mark;
    Charset charset;
    const char* logged;  // "" for no line
  };
  const Case cases[] = {
      {"stdio, behind a BBS", CharsetChoice::kAuto, "", "stdio", "GR",
       Charset::kCp437,
       "the visit of JOE CALLER sends cp437 (auto: no cursor probe on stdio, "
       "where the BBS speaks for the caller)"},
      {"a caller without ANSI", CharsetChoice::kAuto, "", "", "NG",
       Charset::kCp437,
       "the visit of JOE CALLER sends cp437 (auto: no cursor probe for a "
       "caller without ANSI)"},
      {"--charset utf8", CharsetChoice::kUtf8, "", "", "GR", Charset::kUtf8,
       ""},
      {"--charset over the environment", CharsetChoice::kAscii, "utf8", "",
       "GR", Charset::kAscii, ""},
      {"PELKORN_CHARSET as Synchronet writes it", std::nullopt, "US-ASCII", "",
       "GR", Charset::kAscii, ""},
      {"PELKORN_CHARSET that names none", std::nullopt, "latin1", "", "GR",
       Charset::kCp437, ""},
      {"nothing chosen", std::nullopt, "", "", "GR", Charset::kCp437, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakePlatform fresh;
    fresh.files.contents = platform.files.contents;
    fresh.files.contents["DOOR.SYS"] = dropFile(c.mark);
    fresh.line.type(kStart + 0.02, "\x1b[7;1R");  // never asked for
    Visit v(fresh.seams(), random);
    StartOptions chosen;
    chosen.charset = c.option;
    chosen.environmentCharset = c.environment;
    chosen.line = c.line;
    runVisit(v, chosen);
    EXPECT_EQ(v.door.term.lineCharset, c.charset);
    EXPECT_EQ(fresh.line.cursorReportDueAt, -1);
    EXPECT_EQ(fresh.line.out.find(kProbe), std::string::npos);
    std::vector<std::string> expected;
    if (*c.logged != '\0')
      expected.push_back(c.logged);
    EXPECT_EQ(fresh.log.lines, expected);
  }
}

// The caller's texts in the set chosen, the console's as they are.
TEST_F(CallerCharsetTest, TheLineGetsTheCallersSetTheConsoleCodePage437) {
  struct Case {
    Charset charset;
    std::string line;
  };
  const std::string cell = "\x1b[46;36m\xdb\x1b[47;31;5m\x02\x1b[0m";
  const Case cases[] = {
      {Charset::kCp437, cell},
      {Charset::kUtf8,
       "\x1b[46;36m\xE2\x96\x88\x1b[47;31;5m\xE2\x98\xBB\x1b[0m"},
      {Charset::kAscii, "\x1b[46;36m#\x1b[47;31;5m@\x1b[0m"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(charsetName(c.charset)));
    DoorFixture f;
    f.makeRemote();
    f.door.term.lineCharset = c.charset;
    sendDrawing(f.door, cell);
    EXPECT_EQ(f.platform.line.out, c.line + "\x1b[5;3H");
    EXPECT_EQ(f.platform.console.out, cell + "\x1b[5;3H");
  }
}

// A code page 437 caller gets the very bytes with --charset cp437, with
// PELKORN_CHARSET=cp437 and with nothing chosen: the same visit, key for
// key, on the same clock.
TEST_F(CallerCharsetTest, ACodePage437CallersBytesAreTheSameChosenOrNot) {
  auto visitWith = [&](std::optional<CharsetChoice> option,
                       const std::string& environment) {
    FakePlatform fresh;
    fresh.files.contents = platform.files.contents;
    // Level 1, the rig right and left, a section down and up, the viewer,
    // then quit.
    double at = kStart + 1;
    for (const char* key : {"1", "6", "4", "2", "8", "Q", "V", "\r", "Q"}) {
      fresh.line.type(at, key);
      at += 5;
    }
    Visit v(fresh.seams(), random);
    StartOptions chosen;
    chosen.charset = option;
    chosen.environmentCharset = environment;
    runVisit(v, chosen);
    return fresh.line.out;
  };
  std::string plain = visitWith(std::nullopt, "");
  EXPECT_NE(plain.find("\xb5 LEVEL"), std::string::npos);  // the game ran
  EXPECT_EQ(visitWith(CharsetChoice::kCp437, ""), plain);
  EXPECT_EQ(visitWith(std::nullopt, "cp437"), plain);
  EXPECT_EQ(visitWith(std::nullopt, "CP437"), plain);
}

// A caller who hangs up while the door waits for the probe's answer is
// gone at once: the wait does not run on.
TEST_F(CallerCharsetTest, AHangUpDuringTheProbeEndsTheVisit) {
  platform.line.carrierLostAt = kStart + 0.3;
  EXPECT_EQ(run(), 0);
  EXPECT_NEAR(platform.clock.now, kStart + 0.3, 1e-6);
  EXPECT_EQ(platform.line.out, kProbe);
}

}  // namespace
