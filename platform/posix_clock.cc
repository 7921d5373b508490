// Time and the one wait on POSIX.
#include "platform/posix_clock.h"

#include <poll.h>
#include <time.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <ctime>

#include "platform/posix_console.h"
#include "platform/posix_helpers.h"
#include "platform/posix_line_port.h"
#include "platform/posix_signals.h"

PosixClock::PosixClock(PosixLinePort& line, PosixConsole& console,
                       PosixSignals& signals)
    : line_(line), console_(console), signals_(signals) {
  timespec wall{};
  clock_gettime(CLOCK_REALTIME, &wall);
  tm local{};
  localtime_r(&wall.tv_sec, &local);
  startOfDay_ = local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec +
                static_cast<double>(wall.tv_nsec) / 1e9;
  monotonicStart_ = coarseMonotonicSeconds();
}

double PosixClock::timeOfDay() {
  // The door's deadlines need no finer clock than the kernel's tick, and
  // it is read for every key the caller sends.
  return startOfDay_ + (coarseMonotonicSeconds() - monotonicStart_);
}

std::string PosixClock::todayDate() {
  time_t now = time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  char text[48];  // room for any int the compiler can imagine
  std::snprintf(text, sizeof text, "%02d-%02d-%04d", local.tm_mon + 1,
                local.tm_mday, local.tm_year + 1900);
  return text;
}

int PosixClock::weekday() {
  time_t now = time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  return local.tm_wday;
}

void PosixClock::pause(double seconds) {
  // A signal of the door's cuts the pause short, so the door can end.
  sleepUnlessSignalled(seconds);
}

void PosixClock::waitForInput(double maxSeconds) {
  if (doorSignalPending())
    return;
  double timeout = maxSeconds > 0 ? maxSeconds : 0;
  // A key (or a lone Esc) ready on either side ends the wait at once; an
  // unfinished escape sequence shortens it to when its ESC counts alone.
  double now = monotonicSeconds();
  for (double keyDue :
       {console_.secondsUntilKey(now), line_.secondsUntilKey()}) {
    if (keyDue == 0)
      return;
    if (keyDue > 0)
      timeout = std::min(timeout, keyDue);
  }

  std::array<pollfd, 3> fds{};
  nfds_t n = 0;
  int lineSlot = -1, keyboardSlot = -1, signalSlot = -1;
  // A line that hung up would report POLLHUP at once for ever; it is no
  // longer watched, and the next key read ends the visit. A flood the
  // door does not answer is read a moment apart.
  LineWatch watch = line_.watch(now);
  if (watch.fd >= 0) {
    lineSlot = static_cast<int>(n);
    fds[n++] = {watch.fd, watch.events, 0};
    if (watch.pacedFor > 0)
      timeout = std::min(timeout, watch.pacedFor);
  }
  int keyboard = console_.keyboardWatchFd();
  if (keyboard >= 0) {
    keyboardSlot = static_cast<int>(n);
    fds[n++] = {keyboard, POLLIN, 0};
  }
  // Input that is ready at once ends the poll before it lets a signal in:
  // the poll watches for one that waits, too.
  if (blockedSignalFd() >= 0) {
    signalSlot = static_cast<int>(n);
    fds[n++] = {blockedSignalFd(), POLLIN, 0};
  }
  // Any error, EINTR from a signal above all, just ends the wait: the
  // caller polls its inputs and the signal flag next. What the poll saw
  // is what the next looks at the inputs find.
  int polled = pollWithSignals(fds.data(), n, timeout);
  signals_.noteWaitLooked();
  if (polled < 0)
    return;
  if (signalSlot >= 0 && fds[static_cast<size_t>(signalSlot)].revents != 0)
    takeBlockedDoorSignal();
  if (lineSlot >= 0)
    line_.noteWait(watch, fds[static_cast<size_t>(lineSlot)].revents);
  if (keyboardSlot >= 0)
    console_.noteWait(fds[static_cast<size_t>(keyboardSlot)].revents != 0);
}
