// Conversion between IEEE 754 doubles and the 8-byte Microsoft Binary Format
// doubles that hold the money in the high-score file.
//
// Byte layout, bytes 0 to 7 in file order:
//   byte 7        exponent E, unsigned, biased by 129; E = 0 means zero
//   byte 6 bit 7  sign S, 1 = negative
//   byte 6 bits 6-0, bytes 5, 4, 3, 2, 1, 0
//                 the 55-bit fraction F, most significant bits first; byte 0
//                 holds its least significant 8 bits
//   value = (-1)^S * (1 + F / 2^55) * 2^(E - 129)
// An IEEE double (sign s, biased exponent e, 52-bit fraction f) maps to
// S = s, E = e - 1023 + 129, F = f << 3, so every whole number below 2^52
// converts exactly in both directions.
#ifndef CODECS_MBF_H_
#define CODECS_MBF_H_

#include <array>
#include <bit>
#include <cstdint>

using MbfBytes = std::array<uint8_t, 8>;

// The layout above, for the conversions.
constexpr int kIeeeBias = 1023;
constexpr int kMbfBias = 129;
constexpr int kMbfBiasShift = kIeeeBias - kMbfBias;  // e = E + this
constexpr uint64_t kIeeeFractionMask = (uint64_t{1} << 52) - 1;
constexpr uint64_t kMbfFractionMask = (uint64_t{1} << 55) - 1;
constexpr int kMbfFractionShift = 3;  // F carries 55 bits, f only 52

// The MBF bytes of value. Zero (of either sign) gives eight zero bytes, and
// so do magnitudes too small for E = 1 and NaN; magnitudes too large for
// E = 255 (infinity included) give the largest MBF magnitude of that sign.
MbfBytes mbfFromDouble(double value);

// The value of MBF bytes. An exponent byte of 0 gives 0 whatever the other
// bytes hold. The 3 lowest fraction bits, which a double cannot carry, are
// dropped. The result is always finite.
double doubleFromMbf(const MbfBytes& bytes);

// The same for the 8 bytes read as one little-endian word (byte 0 its
// lowest): inline, for scans that decode a field of every record.
inline double doubleFromMbfWord(uint64_t mbf) {
  uint64_t exponent = mbf >> 56;
  if (exponent == 0)
    return 0;
  uint64_t sign = (mbf >> 55) & 1;
  uint64_t fraction = (mbf & kMbfFractionMask) >> kMbfFractionShift;
  // E of 1 to 255 gives e of 895 to 1149: always a normal, finite double.
  uint64_t ieee = (sign << 63) | ((exponent + kMbfBiasShift) << 52) | fraction;
  return std::bit_cast<double>(ieee);
}

#endif  // CODECS_MBF_H_
