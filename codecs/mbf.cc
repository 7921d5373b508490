// MBF <-> IEEE double by moving the sign, exponent and fraction bits.
#include "codecs/mbf.h"

#include <bit>
#include <cmath>

MbfBytes mbfFromDouble(double value) {
  MbfBytes bytes{};
  if (value == 0 || std::isnan(value))
    return bytes;
  uint64_t ieee = std::bit_cast<uint64_t>(value);
  uint64_t sign = ieee >> 63;
  int e = static_cast<int>((ieee >> 52) & 0x7FF);
  uint64_t fraction = (ieee & kIeeeFractionMask) << kMbfFractionShift;
  // For 1.0, e is 1023, so the exponent is 1023 - 894 = 129 and byte 7 becomes 0x81, the other
  // bytes zero.
  int exponent = e - kMbfBiasShift;
  // Subnormal doubles have e = 0 and land here too.
  if (exponent < 1)
    return bytes;
  // Without this clamp the shift by 56 would keep only the exponent's low 8 bits: infinity (e =
  // 2047) gives 1153, whose low byte is 129, and would be stored as 1.0.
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
  return doubleFromMbfWord(mbf);
}
