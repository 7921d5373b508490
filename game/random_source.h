// The game's one source of chance: uniform numbers in [0, 1). Tests put
// scripted draws in `scripted`; they are taken before the generator's own.
#ifndef GAME_RANDOM_SOURCE_H_
#define GAME_RANDOM_SOURCE_H_

#include <cstdint>
#include <deque>

struct RandomSource {
  std::deque<double> scripted;             // draws handed out first, in order
  uint64_t state = 0x9E3779B97F4A7C15ULL;  // generator state (splitmix64)
};

// A uniform number in [0, 1): the next scripted draw, else the generator's.
double nextUniform(RandomSource& random);

// A whole number from low to high, both included, from one uniform draw.
int nextInRange(RandomSource& random, int low, int high);

// Restarts the generator from a clock reading (seconds since midnight).
// Scripted draws stay queued.
void seedFromClock(RandomSource& random, double timeOfDay);

#endif  // GAME_RANDOM_SOURCE_H_
