// Builds high-score records byte by byte for the score tests, from the
// record layout written out here once more, independently of score_file.
#ifndef TESTS_SCORES_SCORE_TEST_RECORDS_H_
#define TESTS_SCORES_SCORE_TEST_RECORDS_H_

#include <array>
#include <map>
#include <string>

#include "codecs/mbf.h"

namespace score_test {

// Widths of the eight score fields, levels 1 to 8.
constexpr std::array<size_t, 8> kFieldWidths = {10, 11, 15, 13, 12, 10, 10, 10};

// One 113-byte record: the name padded to 20 bytes, lastLevel as two
// little-endian bytes, then each level's MBF score and padding spaces.
inline std::string record(std::string name, int lastLevel,
                          const std::map<int, double>& scores = {}) {
  name.resize(20, ' ');
  std::string bytes = name;
  bytes += static_cast<char>(lastLevel & 0xFF);
  bytes += static_cast<char>((lastLevel >> 8) & 0xFF);
  for (int level = 1; level <= 8; ++level) {
    auto it = scores.find(level);
    MbfBytes mbf = mbfFromDouble(it == scores.end() ? 0 : it->second);
    bytes.append(mbf.begin(), mbf.end());
    bytes.append(kFieldWidths[level - 1] - 8, ' ');
  }
  return bytes;
}

}  // namespace score_test

#endif  // TESTS_SCORES_SCORE_TEST_RECORDS_H_
