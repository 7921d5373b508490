// The signals a BBS sends the door (SIGHUP, SIGTERM, SIGINT) and the one
// way every POSIX wait lets them in. The signals stay blocked except inside
// a wait, so none slips in between a check of the flag and the wait that
// follows it; a wait that a signal cuts short returns at once, and its
// caller looks at the flag next.
#ifndef PLATFORM_POSIX_SIGNALS_H_
#define PLATFORM_POSIX_SIGNALS_H_

#include <poll.h>
#include <signal.h>

#include "platform/signals.h"

// Installs the handlers (SIGPIPE ignored) and blocks the three signals
// outside waits. Returns false and installs nothing when they are already
// installed: one platform per process at a time.
bool installDoorSignals();
// Puts back the handlers and the signal mask found by installDoorSignals.
// A signal still pending reaches our handler first and only sets the flag.
void restoreDoorSignals();

// True when a door signal arrived and takeDoorSignal has not taken it.
bool doorSignalPending();
// The signal that arrived since the last call, and clears it.
DoorSignal takeDoorSignal();
// Takes a door signal that the kernel holds blocked, as a wait would have
// let it in: a poll that finds input ready at once returns before it lets
// a signal in, so a door busy with its input would otherwise never see
// one. One system call; nothing when the handlers are not installed or a
// signal is noted already.
void takeBlockedDoorSignal();
// A descriptor that is readable while a door signal waits blocked, for a
// wait to watch beside its input (then takeBlockedDoorSignal takes it); -1
// when the handlers are not installed.
int blockedSignalFd();

// poll() on fds that also wakes for the door's signals: ppoll with the
// signals let in while the handlers are installed, EINTR not retried.
// seconds < 0 waits without a limit. The result is ppoll's.
int pollWithSignals(pollfd* fds, nfds_t count, double seconds);

// Sleeps up to `seconds`; returns false at once when a door signal is
// pending or arrives meanwhile, true once the time has passed.
bool sleepUnlessSignalled(double seconds);

// The door's Signals: installs the handlers while it lives, when asked to
// (one at a time in a process), and takes the flag.
class PosixSignals : public Signals {
 public:
  explicit PosixSignals(bool install)
      : installed_(install && installDoorSignals()) {}
  ~PosixSignals() override {
    if (installed_)
      restoreDoorSignals();
  }
  PosixSignals(const PosixSignals&) = delete;
  PosixSignals& operator=(const PosixSignals&) = delete;

  DoorSignal take() override;
  // A wait has looked for a signal (its poll lets them in): the next looks
  // of take() need not ask the kernel for a while.
  void noteWaitLooked();

 private:
  bool installed_;
  double lastLook_ = -1;  // coarse monotonic seconds
  unsigned asks_ = 0;     // calls of take
};

#endif  // PLATFORM_POSIX_SIGNALS_H_
