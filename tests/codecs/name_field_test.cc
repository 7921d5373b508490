// The name field: a caller's name stored in 20 bytes, cut or padded.
#include "codecs/name_field.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(NameField, StoredNamesAreCutOrPaddedToTwentyBytes) {
  struct Case {
    std::string name;
    std::string stored;
  } cases[] = {
      {"", std::string(20, ' ')},
      {"JOE", "JOE                 "},
      {"ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNOPQRST"},
      {"ABCDEFGHIJKLMNOPQRSTU", "ABCDEFGHIJKLMNOPQRST"},
      {"  Ann  ", "  Ann               "},  // blanks are the name's own
      {std::string("A\0B", 3), std::string("A\0B", 3) + std::string(17, ' ')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(storedName(c.name), c.stored);
    EXPECT_EQ(nameField(c.stored + "12-22-2026"), c.stored);
  }
}

}  // namespace
