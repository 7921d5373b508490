// The signals a BBS or the system sends the door: a hang-up, or an end.
#ifndef PLATFORM_SIGNALS_H_
#define PLATFORM_SIGNALS_H_

// A signal that arrived since the last call of take().
enum class DoorSignal {
  kNone,
  kHangUp,     // SIGHUP: the line or the console hung up
  kTerminate,  // SIGTERM or SIGINT from the BBS
};

class Signals {
 public:
  virtual ~Signals() = default;

  // The signal that arrived since the last call, and clears it.
  virtual DoorSignal take() = 0;
};

#endif  // PLATFORM_SIGNALS_H_
