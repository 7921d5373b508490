// A file operation's Status in a test's assertions: ASSERT_TRUE(succeeded(
// files.writeWholeFile(...))) shows the failure's message when it fails.
#ifndef TESTS_SUPPORT_STATUS_TESTING_H_
#define TESTS_SUPPORT_STATUS_TESTING_H_

#include <gtest/gtest.h>

#include "platform/status.h"

inline ::testing::AssertionResult succeeded(const Status& status) {
  if (status.ok())
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << status.message();
}

#endif  // TESTS_SUPPORT_STATUS_TESTING_H_
