// The signals a BBS sends the door (SIGHUP, SIGTERM, SIGINT) and the one
// way every POSIX wait lets them in. The signals stay blocked except inside
// a wait, so none slips in between a check of the flag and the wait that
// follows it; a wait that a signal cuts short returns at once, and its
// caller looks at the flag next.
#ifndef PLATFORM_POSIX_SIGNALS_H_
#define PLATFORM_POSIX_SIGNALS_H_

#include <poll.h>
#include <signal.h>

#include "platform/platform.h"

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
// let it in: a door that never waits (its input keeps it busy) would
// otherwise never see it. One system call; nothing when the handlers are
// not installed or a signal is noted already.
void takeBlockedDoorSignal();

// poll() on fds that also wakes for the door's signals: ppoll with the
// signals let in while the handlers are installed, EINTR not retried.
// seconds < 0 waits without a limit. The result is ppoll's.
int pollWithSignals(pollfd* fds, nfds_t count, double seconds);

// Sleeps up to `seconds`; returns false at once when a door signal is
// pending or arrives meanwhile, true once the time has passed.
bool sleepUnlessSignalled(double seconds);

#endif  // PLATFORM_POSIX_SIGNALS_H_
