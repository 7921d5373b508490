// MBF <-> IEEE double by moving the sign, exponent and fraction bits.
#include "codecs/mbf.h"

#include <bit>
#include <cmath>

namespace {

constexpr int kIeeeBias = 1023;
constexpr int kMbfBias = 129;
constexpr int kBiasShift = kIeeeBias - kMbfBias;  // e = E + kBiasShift
constexpr uint64_t kIeeeFractionMask = (uint64_t{1} << 52) - 1;
constexpr uint64_t kMbfFractionMask = (uint64_t{1} << 55) - 1;
constexpr int kFractionShift = 3;  // F carries 55 bits, f only 52

}  // namespace

MbfBytes mbfFromDouble(double value) {
  MbfBytes bytes{};
  if (value == 0 || std::isnan(value))
    return bytes;
  uint64_t ieee = std::bit_cast<uint64_t>(value);
  uint64_t sign = ieee >> 63;
  int e = static_cast<int>((ieee >> 52) & 0x7FF);
  uint64_t fraction = (ieee & kIeeeFractionMask) << kFractionShift;
  int exponent = e - kBiasShift;
  // Subnormal doubles have e = 0 and land here too.
  if (exponent < 1)
    return bytes;
  if (exponent > 255) {
    exponent = 255;
    fraction = kMbfFractionMask;
  }
  uint64_t mbf = (static_cast<uint64_t>(exponent) << 56) | (sign << 55) |
                 (fraction & kMbfFractionMask);
  for (size_t i = 0; i < bytes.size(); ++i) {
    bytes[i] = static_cast<uint8_t>(mbf >> (8 * i));
  }
  return bytes;
}

double doubleFromMbf(const MbfBytes& bytes) {
  uint64_t mbf = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    mbf |= static_cast<uint64_t>(bytes[i]) << (8 * i);
  }
  uint64_t exponent = mbf >> 56;
  if (exponent == 0)
    return 0;
  uint64_t sign = (mbf >> 55) & 1;
  uint64_t fraction = (mbf & kMbfFractionMask) >> kFractionShift;
  // E of 1 to 255 gives e of 895 to 1149: always a normal, finite double.
  uint64_t ieee = (sign << 63) | ((exponent + kBiasShift) << 52) | fraction;
  return std::bit_cast<double>(ieee);
}
