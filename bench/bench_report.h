// What every benchmark program prints: one line per figure with its budget
// and whether it is met, and the few statistics the figures are made of.
// Figure lines go to standard output (bench/run.sh gathers them into the
// table); progress and details go to standard error.
#ifndef BENCH_BENCH_REPORT_H_
#define BENCH_BENCH_REPORT_H_

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

// One figure: "idle-cpu   0.004% of a core   budget <= 0.1%   MET".
inline void printFigure(const std::string& name, const std::string& measured,
                        const std::string& budget, bool met) {
  std::printf("%-30s %-40s budget %-16s %s\n", name.c_str(), measured.c_str(),
              budget.c_str(), met ? "MET" : "NOT MET");
  std::fflush(stdout);
}

// A line of detail on standard error, so it never mixes into the table.
__attribute__((format(printf, 1, 2))) inline void note(const char* pattern,
                                                       ...) {
  va_list args;
  va_start(args, pattern);
  std::vfprintf(stderr, pattern, args);
  va_end(args);
  std::fputc('\n', stderr);
}

// The value below which the fraction q (0 to 1) of the samples lie, by the
// nearest rank. REQUIRES: samples not empty.
inline double percentile(std::vector<double> samples, double q) {
  std::sort(samples.begin(), samples.end());
  double rank = std::ceil(q * static_cast<double>(samples.size()));
  size_t index = rank < 1 ? 0 : static_cast<size_t>(rank) - 1;
  return samples[std::min(index, samples.size() - 1)];
}

// The median; the mean of the two middle values for an even count.
// REQUIRES: samples not empty.
inline double median(std::vector<double> samples) {
  std::sort(samples.begin(), samples.end());
  size_t n = samples.size();
  return n % 2 == 1 ? samples[n / 2]
                    : (samples[n / 2 - 1] + samples[n / 2]) / 2;
}

// printf into a std::string (of up to 255 bytes).
__attribute__((format(printf, 1, 2))) inline std::string format(
    const char* pattern, ...) {
  char text[256];
  va_list args;
  va_start(args, pattern);
  std::vsnprintf(text, sizeof text, pattern, args);
  va_end(args);
  return text;
}

#endif  // BENCH_BENCH_REPORT_H_
