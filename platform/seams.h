// One of each seam to the operating system, as main builds them from the
// POSIX ones and a test from its fakes: what a visit or a sysop command is
// handed. Each seam's own header says what it does.
#ifndef PLATFORM_SEAMS_H_
#define PLATFORM_SEAMS_H_

class Clock;
class Console;
class Files;
class Line;
class Signals;
class StandardStreams;
class SystemLog;

struct Seams {
  Line& line;
  Console& console;
  Clock& clock;
  Files& files;
  SystemLog& log;
  Signals& signals;
  StandardStreams& streams;
};

#endif  // PLATFORM_SEAMS_H_
