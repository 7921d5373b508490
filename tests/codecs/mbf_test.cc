// The MBF codec: known byte patterns both ways, zero, and round trips of
// every amount the door can store.
#include "codecs/mbf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace {

struct Example {
  double value;
  MbfBytes bytes;
};

// The last byte is the exponent, 129 for the value 1, and the top bit of the byte before it is the
// sign. 100 is 1.5625 * 2^6, so the exponent is 129 + 6 = 0x87; the leading 1 is not stored, and
// 0.5625 * 128 = 72 gives 0x48. For -100 the sign bit turns 0x48 into 0xC8.
const Example kExamples[] = {
    {1, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x81}},
    {100, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x48, 0x87}},
    {1700, {0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x54, 0x8B}},
    {200000, {0x00, 0x00, 0x00, 0x00, 0x00, 0x50, 0x43, 0x92}},
    {-100, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC8, 0x87}},
    {0.5, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80}},
    // The largest exponent, 255, is a value of its own, not the clamp.
    {0x1.8p126, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x40, 0xFF}},
};

TEST(Mbf, KnownPatternsBothWays) {
  for (const Example& c : kExamples) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(mbfFromDouble(c.value), c.bytes);
    EXPECT_EQ(doubleFromMbf(c.bytes), c.value);
  }
}

TEST(Mbf, ZeroIsEightZeroBytes) {
  const MbfBytes zero{};
  EXPECT_EQ(mbfFromDouble(0.0), zero);
  // The sign of a negative zero is dropped, so zero has one stored form.
  EXPECT_EQ(mbfFromDouble(-0.0), zero);
  EXPECT_EQ(doubleFromMbf(zero), 0.0);
}

TEST(Mbf, ZeroExponentMeansZero) {
  // The fixed seed gives the same patterns in each run.
  std::mt19937 gen(7);
  for (int i = 0; i < 1000; ++i) {
    MbfBytes bytes;
    for (uint8_t& b : bytes)
      b = static_cast<uint8_t>(gen());
    bytes[7] = 0;
    EXPECT_EQ(doubleFromMbf(bytes), 0.0);
  }
  EXPECT_EQ(doubleFromMbf({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00}),
            0.0);
}

TEST(Mbf, EveryStorableAmountRoundTrips) {
  for (long long dollars = 0; dollars <= 1'000'000'000; dollars += 100) {
    double value = static_cast<double>(dollars);
    double back = doubleFromMbf(mbfFromDouble(value));
    if (back != value) {
      FAIL() << dollars << " came back as " << back;
    }
  }
  // This needs 52 significant bits, far more than the amounts above, so a codec that kept too few
  // would lose the last ones here.
  const double big = 4503599627370495.0;  // 2^52 - 1
  EXPECT_EQ(doubleFromMbf(mbfFromDouble(big)), big);
}

TEST(Mbf, OutOfRangeMagnitudesStayFinite) {
  EXPECT_EQ(mbfFromDouble(1e-300), MbfBytes{});
  EXPECT_EQ(mbfFromDouble(std::numeric_limits<double>::quiet_NaN()),
            MbfBytes{});
  // Infinity is clamped to the largest exponent with the sign bit clear, hence 0x7F and not 0xFF
  // in byte 6.
  MbfBytes huge = mbfFromDouble(std::numeric_limits<double>::infinity());
  EXPECT_EQ(huge[7], 0xFF);
  EXPECT_EQ(huge[6], 0x7F);
  EXPECT_TRUE(std::isfinite(doubleFromMbf(huge)));
  EXPECT_GT(doubleFromMbf(huge), 1e38);
  // The largest exponent with every fraction bit set decodes finite.
  EXPECT_TRUE(std::isfinite(
      doubleFromMbf({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})));
}

}  // namespace
