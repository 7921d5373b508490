// The system log, where the sysop hears of a problem the door met while no
// one was looking: a data file it cannot use, a caller it did not serve.
#ifndef PLATFORM_SYSTEM_LOG_H_
#define PLATFORM_SYSTEM_LOG_H_

#include <string>

class SystemLog {
 public:
  virtual ~SystemLog() = default;

  // One line, never waiting for the log: control bytes become "?".
  virtual void report(const std::string& message) = 0;
};

#endif  // PLATFORM_SYSTEM_LOG_H_
