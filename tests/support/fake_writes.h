// The writes the fakes of the line and the console record, in one list,
// so a test sees their order across both channels.
#ifndef TESTS_SUPPORT_FAKE_WRITES_H_
#define TESTS_SUPPORT_FAKE_WRITES_H_

#include <string>
#include <vector>

struct FakeWrite {
  char channel = 'C';  // 'C' console, 'S' serial line
  std::string bytes;
  double at = 0;  // the virtual time of the write
};

using FakeWrites = std::vector<FakeWrite>;

#endif  // TESTS_SUPPORT_FAKE_WRITES_H_
