// The local keyboard's escape sequences as NUL + scan code, with the lone
// Esc and the unfinished sequences that wait for more bytes.
#include "codecs/key_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace {

std::string extended(uint8_t scan) {
  return std::string(1, '\0') + static_cast<char>(scan);
}

// Every key the bytes give once they have all arrived and the lone-Esc
// time has passed.
std::vector<std::string> keysOf(const std::string& bytes) {
  KeyDecoder decoder;
  feedKeyBytes(decoder, bytes, 10.0);
  std::vector<std::string> keys;
  std::string key;
  while (takeKey(decoder, 10.0 + 2 * kLoneEscapeSeconds, &key)) {
    keys.push_back(key);
  }
  EXPECT_FALSE(hasPendingBytes(decoder));
  return keys;
}

TEST(KeyDecoder, SequencesGiveScanCodes) {
  struct Case {
    const char* bytes;
    uint8_t scan;
  };
  const Case cases[] = {
      // Cursor keys, normal (CSI) and application (SS3) mode.
      {"\x1b[A", 72},
      {"\x1b[B", 80},
      {"\x1b[C", 77},
      {"\x1b[D", 75},
      {"\x1bOA", 72},
      {"\x1bOB", 80},
      {"\x1bOC", 77},
      {"\x1bOD", 75},
      // Home and End in the xterm, vt and rxvt forms.
      {"\x1b[H", 71},
      {"\x1bOH", 71},
      {"\x1b[1~", 71},
      {"\x1b[7~", 71},
      {"\x1b[F", 79},
      {"\x1bOF", 79},
      {"\x1b[4~", 79},
      {"\x1b[8~", 79},
      // The editing block.
      {"\x1b[5~", 73},
      {"\x1b[6~", 81},
      {"\x1b[2~", 82},
      {"\x1b[3~", 83},
      // F1-F4: xterm, vt220, Linux console.
      {"\x1bOP", 59},
      {"\x1bOQ", 60},
      {"\x1bOR", 61},
      {"\x1bOS", 62},
      {"\x1b[11~", 59},
      {"\x1b[12~", 60},
      {"\x1b[13~", 61},
      {"\x1b[14~", 62},
      {"\x1b[[A", 59},
      {"\x1b[[B", 60},
      {"\x1b[[C", 61},
      {"\x1b[[D", 62},
      {"\x1b[[E", 63},
      // F5-F10.
      {"\x1b[15~", 63},
      {"\x1b[17~", 64},
      {"\x1b[18~", 65},
      {"\x1b[19~", 66},
      {"\x1b[20~", 67},
      {"\x1b[21~", 68},
      // xterm's modifiers are dropped.
      {"\x1b[1;5A", 72},
      {"\x1b[1;2D", 75},
      {"\x1b[1;3H", 71},
      {"\x1b[5;5~", 73},
      {"\x1b[3;2~", 83},
      {"\x1b[1;2P", 59},
      {"\x1b[15;2~", 63},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
    EXPECT_EQ(keysOf(c.bytes), std::vector<std::string>{extended(c.scan)});
  }
}

TEST(KeyDecoder, OrdinaryBytesAndMixedInput) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> keys;
  };
  const Case cases[] = {
      {"letters and Enter", "a1\r", {"a", "1", "\r"}},
      {"high bytes pass", "\x81\xff", {"\x81", "\xff"}},
      {"NUL passes", std::string(1, '\0'), {std::string(1, '\0')}},
      {"keys around a sequence", "x\x1b[Ay", {"x", extended(72), "y"}},
      {"two sequences back to back",
       "\x1b[B\x1bOD",
       {extended(80), extended(75)}},
      {"Esc then a letter is Alt: two keys", "\x1bx", {"\x1b", "x"}},
      {"Esc Esc", "\x1b\x1b", {"\x1b", "\x1b"}},
      {"Esc O then a blank", "\x1bO ", {"\x1b", "O", " "}},
      {"an unknown CSI is dropped whole", "\x1b[99~q", {"q"}},
      {"a mouse-style sequence is dropped", "\x1b[?25hq", {"q"}},
      {"an unknown SS3 is dropped whole", "\x1bOzq", {"q"}},
      // @ is the lowest final byte of each form.
      {"CSI @ is a sequence", "\x1b[@q", {"q"}},
      {"SS3 @ is a sequence", "\x1bO@q", {"q"}},
      {"Linux console @ is a sequence", "\x1b[[@q", {"q"}},
      {"a control inside a CSI cuts it short: the control alone is a key",
       "\x1b[12\x03",
       {"\x03"}},
      {"as does an ESC, which starts the next sequence",
       "\x1b[2\x1b[A",
       {extended(72)}},
      {"a Linux console key cut short: the byte after it is its own",
       "\x1b[[\r",
       {"\r"}},
      {"parameters after an intermediate: one malformed sequence",
       "\x1b[1!2Aq",
       {"q"}},
      // Only one modifier parameter is dropped: more name no key.
      {"six parameters are no Left", "\x1b[1;2;3;4;5;6D", {}},
      {"nor are private markers", "\x1b[?1;2Dx", {"x"}},
      {"nor a modifier without its key", "\x1b[;5A", {}},
      // A UTF-8 terminal's character: one key, whatever its bytes are.
      {"a UTF-8 character is one key",
       "a\xC3\xA9"
       "b",
       {"a", "\xC3\xA9", "b"}},
      {"three and four bytes",
       "\xE2\x96\x88\xF0\x9F\x98\x80",
       {"\xE2\x96\x88", "\xF0\x9F\x98\x80"}},
      {"cut short by a letter: its start is one key",
       "\xE2\x96q",
       {"\xE2\x96", "q"}},
      {"cut short by a sequence", "\xC3\x1b[A", {"\xC3", extended(72)}},
      {"unfinished at the end: one key once the time is up",
       "\xF0\x9F",
       {"\xF0\x9F"}},
      {"bytes that start no character are keys of their own",
       "\xC0\xAF\xF5",
       {"\xC0", "\xAF", "\xF5"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(keysOf(c.bytes), c.keys);
  }
}

TEST(KeyDecoder, UnfinishedSequenceWaitsThenGivesALoneEsc) {
  KeyDecoder decoder;
  std::string key;
  EXPECT_LT(secondsUntilKey(decoder, 5.0), 0);  // nothing pending
  feedKeyBytes(decoder, "\x1b[", 5.0);
  EXPECT_FALSE(takeKey(decoder, 5.0, &key));
  EXPECT_NEAR(secondsUntilKey(decoder, 5.0), kLoneEscapeSeconds, 1e-9);
  EXPECT_NEAR(secondsUntilKey(decoder, 5.04), kLoneEscapeSeconds - 0.04, 1e-9);
  EXPECT_FALSE(takeKey(decoder, 5.0 + kLoneEscapeSeconds / 2, &key));
  // Time runs out: the ESC is the Esc key, and the bracket no key at all.
  EXPECT_EQ(secondsUntilKey(decoder, 5.0 + kLoneEscapeSeconds), 0);
  ASSERT_TRUE(takeKey(decoder, 5.0 + kLoneEscapeSeconds, &key));
  EXPECT_EQ(key, "\x1b");
  EXPECT_FALSE(takeKey(decoder, 5.0 + kLoneEscapeSeconds, &key));
  EXPECT_FALSE(hasPendingBytes(decoder));
}

TEST(KeyDecoder, SequenceSplitAcrossReadsIsStillOneKey) {
  KeyDecoder decoder;
  std::string key;
  feedKeyBytes(decoder, "\x1b", 1.0);
  EXPECT_FALSE(takeKey(decoder, 1.0 + 0.8 * kLoneEscapeSeconds, &key));
  // Each arrival restarts the wait.
  feedKeyBytes(decoder, "[1", 1.0 + 0.9 * kLoneEscapeSeconds);
  EXPECT_FALSE(takeKey(decoder, 1.0 + 1.7 * kLoneEscapeSeconds, &key));
  feedKeyBytes(decoder, "5~", 1.0 + 1.8 * kLoneEscapeSeconds);
  ASSERT_TRUE(takeKey(decoder, 1.0 + 1.8 * kLoneEscapeSeconds, &key));
  EXPECT_EQ(key, extended(kScanF1 + 4));
}

TEST(KeyDecoder, KeysAheadOfAnUnfinishedSequenceComeFirst) {
  KeyDecoder decoder;
  std::string key;
  feedKeyBytes(decoder, "ab\x1b", 2.0);
  EXPECT_EQ(secondsUntilKey(decoder, 2.0), 0);
  ASSERT_TRUE(takeKey(decoder, 2.0, &key));
  EXPECT_EQ(key, "a");
  ASSERT_TRUE(takeKey(decoder, 2.0, &key));
  EXPECT_EQ(key, "b");
  EXPECT_FALSE(takeKey(decoder, 2.0, &key));
  EXPECT_GT(secondsUntilKey(decoder, 2.0), 0);
}

TEST(KeyDecoder, FlushGivesUpOnTheUnfinishedSequenceAtOnce) {
  KeyDecoder decoder;
  std::string key;
  feedKeyBytes(decoder, "\x1b[2", 3.0);
  flushKeys(decoder);
  ASSERT_TRUE(takeKey(decoder, 3.0, &key));
  EXPECT_EQ(key, "\x1b");
  EXPECT_FALSE(takeKey(decoder, 3.0, &key));
}

// A sequence longer than any key's, in reads far apart (the door fell
// behind, or the caller sends it slowly): none of it is ever a key, however
// long the reads are apart, and what waits stays small.
TEST(KeyDecoder, OverLongSequenceIsDroppedWholeHoweverItArrives) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string keys;
  };
  const Case cases[] = {
      {"digits: level and drill keys",
       "\x1b[" + std::string(100000, '2') + "Aq", "q"},
      {"parameters and intermediates",
       "\x1b[" + std::string(5000, ';') + "!!~q", "q"},
      {"cut short by a control", "\x1b[" + std::string(300, '6') + "\rq",
       "\rq"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (size_t read : {size_t{1}, size_t{7}, size_t{4096}}) {
      SCOPED_TRACE(read);
      KeyDecoder decoder;
      std::string keys;
      std::string key;
      double now = 1.0;
      size_t mostPending = 0;
      for (size_t at = 0; at < c.bytes.size(); at += read) {
        feedKeyBytes(decoder, std::string_view(c.bytes).substr(at, read), now);
        mostPending = std::max(mostPending, pendingBytes(decoder));
        while (takeKey(decoder, now, &key))
          keys += key;
        now += 10 * kLoneEscapeSeconds;
      }
      while (takeKey(decoder, now, &key))
        keys += key;
      EXPECT_EQ(keys, c.keys);
      EXPECT_LE(mostPending, read + kLongestKeySequence);
    }
  }
}

TEST(KeyDecoder, Utf8CharacterSplitAcrossReadsIsStillOneKey) {
  KeyDecoder decoder;
  std::string key;
  feedKeyBytes(decoder, "\xE2", 1.0);
  EXPECT_TRUE(waitsOnSequence(decoder));
  EXPECT_FALSE(takeKey(decoder, 1.0 + 0.8 * kLoneEscapeSeconds, &key));
  feedKeyBytes(decoder, "\x96", 1.0 + 0.9 * kLoneEscapeSeconds);
  EXPECT_FALSE(takeKey(decoder, 1.0 + 1.7 * kLoneEscapeSeconds, &key));
  feedKeyBytes(decoder, "\x88q", 1.0 + 1.8 * kLoneEscapeSeconds);
  EXPECT_FALSE(waitsOnSequence(decoder));
  ASSERT_TRUE(takeKey(decoder, 1.0 + 1.8 * kLoneEscapeSeconds, &key));
  EXPECT_EQ(key, "\xE2\x96\x88");
  ASSERT_TRUE(takeKey(decoder, 1.0 + 1.8 * kLoneEscapeSeconds, &key));
  EXPECT_EQ(key, "q");
}

// The keys left once every report the decoder finds is taken out.
std::vector<std::string> keysLeft(KeyDecoder& decoder, double now) {
  std::vector<std::string> keys;
  std::string key;
  while (takeKey(decoder, now, &key))
    keys.push_back(key);
  return keys;
}

// The answer to a cursor probe, among keys the caller typed: taken out
// whole wherever it stands, the keys left as they came.
TEST(KeyDecoder, CursorReportIsTakenOutOfTheKeys) {
  struct Case {
    const char* name;
    std::vector<std::string> reads;  // the answer's report is row 12,
                                     // column 4, unless `row` says
    std::vector<std::string> keys;
    int row = 12;
  };
  const Case cases[] = {
      {"alone", {"\x1b[12;4R"}, {}},
      {"among keys and a cursor key",
       {"a\x1b[A\x1b[12;4Rb"},
       {"a", extended(72), "b"}},
      {"in two pieces with keys around", {"x\x1b[1", "2;4Ry"}, {"x", "y"}},
      {"cut after its ESC", {"x\x1b", "[12;4R"}, {"x"}},
      {"byte by byte", {"\x1b", "[", "1", "2", ";", "4", "R"}, {}},
      {"after a UTF-8 character", {"\xC3\xA9\x1b[12;4R"}, {"\xC3\xA9"}},
      {"after a sequence that is no key", {"\x1b[?25h\x1b[12;4R"}, {}},
      {"row 1 is no F3 key", {"\x1b[1;4R"}, {}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KeyDecoder decoder;
    expectCursorReport(decoder, 1.0, 1.0);
    CursorReport report;
    bool taken = false;
    for (const std::string& read : c.reads) {
      EXPECT_FALSE(taken);
      feedKeyBytes(decoder, read, 1.0);
      taken = takeCursorReport(decoder, &report);
    }
    ASSERT_TRUE(taken);
    EXPECT_EQ(report.row, c.row);
    EXPECT_EQ(report.column, 4);
    EXPECT_FALSE(decoder.reportDue);
    EXPECT_EQ(keysLeft(decoder, 2.0), c.keys);
  }
}

TEST(KeyDecoder, WhatIsNoCursorReportStaysAsItWas) {
  const std::string notReports[] = {
      "\x1b[;4R",      "\x1b[12R",   "\x1b[12;R",   "\x1b[12;4;1R",
      "\x1b[12345;4R", "\x1b[12;4~", "\x1b[?12;4R",
  };
  for (const std::string& bytes : notReports) {
    SCOPED_TRACE(bytes.substr(1));
    KeyDecoder decoder;
    decoder.reportDue = true;
    feedKeyBytes(decoder, bytes + "q", 1.0);
    CursorReport report;
    EXPECT_FALSE(takeCursorReport(decoder, &report));
    EXPECT_TRUE(decoder.reportDue);
    EXPECT_EQ(pendingBytes(decoder), bytes.size() + 1);
  }
  // An unfinished one waits for the rest.
  KeyDecoder decoder;
  decoder.reportDue = true;
  feedKeyBytes(decoder, "\x1b[12;", 1.0);
  CursorReport report;
  EXPECT_FALSE(takeCursorReport(decoder, &report));
  EXPECT_EQ(pendingBytes(decoder), 5u);
}

// While the door waits for the report, one cut in two far apart is still
// one report, and no Esc key: its start is not due until the wait is over.
TEST(KeyDecoder, ACutReportWaitsForItsEndWhileTheDoorWaits) {
  KeyDecoder decoder;
  expectCursorReport(decoder, 1.0, 1.0);
  feedKeyBytes(decoder, "x\x1b[1", 1.1);
  std::string key;
  ASSERT_TRUE(takeKey(decoder, 1.5, &key));
  EXPECT_EQ(key, "x");
  EXPECT_FALSE(takeKey(decoder, 1.5, &key));
  EXPECT_NEAR(secondsUntilKey(decoder, 1.5), 0.5, 1e-9);
  feedKeyBytes(decoder, "2;4Ry", 1.6);
  CursorReport report;
  ASSERT_TRUE(takeCursorReport(decoder, &report));
  EXPECT_EQ(report.row, 12);
  EXPECT_EQ(keysLeft(decoder, 1.6), (std::vector<std::string>{"y"}));

  // An Esc key or a cursor key is no report: neither waits longer.
  KeyDecoder other;
  expectCursorReport(other, 1.0, 1.0);
  feedKeyBytes(other, "\x1b[?", 1.0);
  EXPECT_NEAR(secondsUntilKey(other, 1.0), kLoneEscapeSeconds, 1e-9);
  feedKeyBytes(other, "\x1bO", 1.0);
  EXPECT_NEAR(secondsUntilKey(other, 1.0), 0, 1e-9);  // ESC [ ? was cut
}

// A report that comes after the door stopped waiting for it: never a key,
// whole or cut in two far apart; once it came, the next one is a key again.
TEST(KeyDecoder, LateCursorReportIsNoKey) {
  KeyDecoder decoder;
  decoder.reportDue = true;
  feedKeyBytes(decoder, "a\x1b[1;4Rb", 1.0);
  EXPECT_EQ(keysLeft(decoder, 1.0), (std::vector<std::string>{"a", "b"}));
  EXPECT_FALSE(decoder.reportDue);
  feedKeyBytes(decoder, "\x1b[1;4R", 1.0);
  EXPECT_EQ(keysLeft(decoder, 1.0), (std::vector<std::string>{extended(61)}));

  KeyDecoder split;
  split.reportDue = true;
  feedKeyBytes(split, "a\x1b[12", 1.0);
  EXPECT_EQ(keysLeft(split, 1.0 + 10 * kLoneEscapeSeconds),
            (std::vector<std::string>{"a"}));
  feedKeyBytes(split, ";4Rb", 2.0);
  EXPECT_EQ(keysLeft(split, 2.0), (std::vector<std::string>{"b"}));
  // Without a report due, the same cut gives the Esc key as ever.
  KeyDecoder none;
  feedKeyBytes(none, "\x1b[12", 1.0);
  EXPECT_EQ(keysLeft(none, 1.0 + 10 * kLoneEscapeSeconds),
            (std::vector<std::string>{"\x1b"}));
}

}  // namespace
