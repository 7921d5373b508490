#include "game/random_source.h"

#include <cstring>

double nextUniform(RandomSource& random) {
  if (!random.scripted.empty()) {
    double value = random.scripted.front();
    random.scripted.pop_front();
    return value;
  }
  // splitmix64: small, fast and well distributed; 53 bits make the double.
  uint64_t z = (random.state += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  z ^= z >> 31;
  return static_cast<double>(z >> 11) * 0x1.0p-53;
}

int nextInRange(RandomSource& random, int low, int high) {
  int span = high - low + 1;
  int value = low + static_cast<int>(nextUniform(random) * span);
  // A scripted draw outside [0, 1) must still give a cell on the board.
  return value > high ? high : value < low ? low : value;
}

void seedFromClock(RandomSource& random, double timeOfDay) {
  uint64_t bits = 0;
  static_assert(sizeof(bits) == sizeof(timeOfDay));
  std::memcpy(&bits, &timeOfDay, sizeof(bits));
  random.state = bits ^ 0x2545F4914F6CDD1DULL;
}
