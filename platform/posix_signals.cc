// The door's signal flag, the process's only global, and the waits that
// let the signals in.
#include "platform/posix_signals.h"

#include <sys/signalfd.h>
#include <time.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>

#include "platform/posix_helpers.h"

namespace {

// How long the door may go without a wait before it looks for a signal
// the kernel holds for it: well within the 50 ms in which it must see one.
// The door asks for signals twice a key, so the clock that tells is read
// only every few asks.
constexpr double kSignalLookInterval = 0.01;
constexpr unsigned kSignalAsksPerClockRead = 8;

// 0 none, else a DoorSignal value: the first signal tells why we end.
volatile sig_atomic_t gPendingSignal = 0;

void onSignal(int signalNumber) {
  if (gPendingSignal != 0)
    return;
  gPendingSignal = static_cast<sig_atomic_t>(
      signalNumber == SIGHUP ? DoorSignal::kHangUp : DoorSignal::kTerminate);
}

constexpr std::array<int, 3> kDoorSignals = {SIGHUP, SIGTERM, SIGINT};

// What installDoorSignals found and changed; only touched on the main
// thread outside the handler.
struct Installed {
  bool active = false;
  std::array<struct sigaction, 4> actions{};  // the three, then SIGPIPE
  sigset_t savedMask{};
  sigset_t waitMask{};  // the saved mask without the door's signals
  int signalFd = -1;    // readable while a door signal waits blocked
};
Installed gInstalled;

timespec toTimespec(double seconds) {
  if (!(seconds > 0))
    seconds = 0;  // also for NaN
  seconds = std::min(seconds, 86400.0 * 365);
  double whole = std::floor(seconds);
  timespec ts{};
  ts.tv_sec = static_cast<time_t>(whole);
  ts.tv_nsec = static_cast<long>((seconds - whole) * 1e9);
  if (ts.tv_nsec >= 1000000000L)
    ts.tv_nsec = 999999999L;
  return ts;
}

}  // namespace

bool installDoorSignals() {
  if (gInstalled.active)
    return false;
  struct sigaction action {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  for (int s : kDoorSignals)
    sigaddset(&action.sa_mask, s);
  action.sa_flags = 0;  // no SA_RESTART: a wait must see the signal
  for (size_t i = 0; i < kDoorSignals.size(); ++i) {
    sigaction(kDoorSignals[i], &action, &gInstalled.actions[i]);
  }
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, &gInstalled.actions[kDoorSignals.size()]);

  sigset_t block = action.sa_mask;
  sigprocmask(SIG_BLOCK, &block, &gInstalled.savedMask);
  gInstalled.waitMask = gInstalled.savedMask;
  for (int s : kDoorSignals)
    sigdelset(&gInstalled.waitMask, s);
  gInstalled.signalFd = signalfd(-1, &block, SFD_NONBLOCK | SFD_CLOEXEC);
  gInstalled.active = true;
  return true;
}

void restoreDoorSignals() {
  if (!gInstalled.active)
    return;
  gInstalled.active = false;
  closeFd(gInstalled.signalFd);
  gInstalled.signalFd = -1;
  sigprocmask(SIG_SETMASK, &gInstalled.savedMask, nullptr);
  for (size_t i = 0; i < kDoorSignals.size(); ++i) {
    sigaction(kDoorSignals[i], &gInstalled.actions[i], nullptr);
  }
  sigaction(SIGPIPE, &gInstalled.actions[kDoorSignals.size()], nullptr);
}

bool doorSignalPending() {
  return gPendingSignal != 0;
}

DoorSignal takeDoorSignal() {
  // Outside a wait the signals are blocked, so nothing lands between the
  // read and the clear.
  sig_atomic_t pending = gPendingSignal;
  gPendingSignal = 0;
  switch (pending) {
  case static_cast<sig_atomic_t>(DoorSignal::kHangUp):
    return DoorSignal::kHangUp;
  case static_cast<sig_atomic_t>(DoorSignal::kTerminate):
    return DoorSignal::kTerminate;
  default:
    return DoorSignal::kNone;
  }
}

int blockedSignalFd() {
  return gInstalled.active ? gInstalled.signalFd : -1;
}

void takeBlockedDoorSignal() {
  if (!gInstalled.active || gPendingSignal != 0)
    return;
  sigset_t doorSignals;
  sigemptyset(&doorSignals);
  for (int s : kDoorSignals)
    sigaddset(&doorSignals, s);
  timespec none{};
  int taken = sigtimedwait(&doorSignals, nullptr, &none);
  if (taken > 0)
    onSignal(taken);
}

int pollWithSignals(pollfd* fds, nfds_t count, double seconds) {
  timespec ts = toTimespec(seconds);
  return ppoll(fds, count, seconds < 0 ? nullptr : &ts,
               gInstalled.active ? &gInstalled.waitMask : nullptr);
}

bool sleepUnlessSignalled(double seconds) {
  double end = monotonicSeconds() + seconds;
  for (;;) {
    if (doorSignalPending())
      return false;
    double left = end - monotonicSeconds();
    if (left <= 0)
      return true;
    // Any other interruption goes round again with the time that is left.
    pollWithSignals(nullptr, 0, left);
  }
}

DoorSignal PosixSignals::take() {
  // Only a wait lets the signals in, or sees one that waits: a moment
  // after the last wait or look, input that keeps the door from waiting
  // (a flood of keys that each take long) has a signal that waits taken
  // here, so the door sees it within that moment at any input rate.
  if (++asks_ % kSignalAsksPerClockRead == 0) {
    double now = coarseMonotonicSeconds();
    if (now - lastLook_ >= kSignalLookInterval) {
      lastLook_ = now;
      takeBlockedDoorSignal();
    }
  }
  return takeDoorSignal();
}

void PosixSignals::noteWaitLooked() {
  lastLook_ = coarseMonotonicSeconds();
}
