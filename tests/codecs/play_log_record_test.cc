// The play log's record: its 30 bytes, its date, and whose visit it counts.
#include "codecs/play_log_record.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A record is a 20-byte name followed by a 10-byte date, and each part is cut or padded on its
// own, so the date starts at offset 20 whatever the name's length. The eight bytes of "1-2-2026"
// get two trailing blanks, and "12-22-20260" loses its last digit.
TEST(PlayLogRecord, ARecordIsTheStoredNameAndTheDate) {
  struct Case {
    const char* name;
    const char* date;
    const char* record;
  } cases[] = {
      {"JOHN SMITH", "12-22-2026", "JOHN SMITH          12-22-2026"},
      {"ABCDEFGHIJKLMNOPQRSTU", "12-22-2026", "ABCDEFGHIJKLMNOPQRST12-22-2026"},
      {"", "1-2-2026", "                    1-2-2026  "},
      {"AL", "12-22-20260", "AL                  12-22-2026"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string record = playLogRecord(c.name, c.date);
    EXPECT_EQ(record, c.record);
    EXPECT_EQ(playDateOf(record), std::string(c.record).substr(20));
    EXPECT_EQ(playDateField(c.date), std::string(c.record).substr(20));
  }
}

// The match is a case-sensitive substring search, so BOB counts a visit by BOBBY JONES but not the
// other way round. It must stop at byte 20: T and 1 are neighbours across the name and date
// boundary, and a search of the whole record would find them.
TEST(PlayLogRecord, AVisitCountsWhereTheNameOccursInItsField) {
  struct Case {
    const char* record;
    const char* caller;
    bool counts;
  } cases[] = {
      {"JOHN SMITH          12-22-2026", "JOHN SMITH", true},
      {"JOHN SMITH          12-22-2026", "JANE DOE", false},
      {"BOBBY JONES         12-22-2026", "BOB", true},
      {"BOB                 12-22-2026", "BOBBY JONES", false},
      {"john smith          12-22-2026", "JOHN SMITH", false},
      {"JOHN SMITH          12-22-2026", " ", true},  // the padding
      {"ABCDEFGHIJKLMNOPQRST12-22-2026", " ", false},
      {"ABCDEFGHIJKLMNOPQRST12-22-2026", "T1", false},  // not into the date
      {"ABCDEFGHIJKLMNOPQRST12-22-2026", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.record) + " / " + c.caller);
    EXPECT_EQ(loggedFor(c.record, c.caller), c.counts);
  }
}

}  // namespace
