// The console on POSIX: the sysop's keyboard in raw mode (put back as it
// was found) and a console written without ever blocking, translated to
// UTF-8 where the run asks for it. The caller's line and the clock's wait
// reach into it through the few calls below the Console ones.
#ifndef PLATFORM_POSIX_CONSOLE_H_
#define PLATFORM_POSIX_CONSOLE_H_

#include <termios.h>

#include <string>
#include <string_view>

#include "codecs/key_decoder.h"
#include "platform/console.h"
#include "platform/posix_options.h"

class PosixConsole : public Console {
 public:
  // Takes the keyboard into raw mode when it is a terminal.
  explicit PosixConsole(const PosixOptions& options);
  // Restores the console (restore()) and closes what it opened.
  ~PosixConsole() override;
  PosixConsole(const PosixConsole&) = delete;
  PosixConsole& operator=(const PosixConsole&) = delete;

  void write(std::string_view bytes) override;
  void startScreen() override;
  ConsoleInput readKeyboard(std::string* key) override;
  std::string encoding(const std::string& line) override;
  bool keyboardIsTerminal() override;

  // Puts the keyboard's terminal settings back as they were found, and
  // leaves a console the door wrote with its colours reset and the status
  // bar's row erased, the cursor at that row's start. Safe to call more
  // than once.
  void restore();
  // Whether the caller is on the line (a remote run); it decides the
  // automatic console mode.
  void setRemote(bool remote) { remote_ = remote; }

  // ---- For the caller's line -----------------------------------------
  // The keyboard's descriptor when the console holds its terminal raw,
  // else -1: the line leaves that terminal's settings to the console.
  int rawKeyboardFd() const { return termiosSaved_ ? options_.keyboardFd : -1; }
  // The line has opened: the run is remote, and with the caller on
  // standard input and output (callerOnStdio) the console sends nothing
  // and reads no key for the rest of the run.
  void lineOpened(bool callerOnStdio);

  // ---- For the clock's wait ------------------------------------------
  // The keyboard's descriptor while it is to be watched, else -1.
  int keyboardWatchFd() const;
  // Seconds until a key of the keyboard is ready (0: now), negative when
  // none is on its way; `now` in monotonic seconds.
  double secondsUntilKey(double now) const;
  // What the wait's poll saw of keyboardWatchFd(): its bytes are taken.
  void noteWait(bool readable);

 private:
  bool consoleIsUtf8(bool remote) const;
  // Whether PELKORN_CONSOLE names an encoding: the sysop wants the console.
  bool consoleAskedFor() const;
  // A remote run writes the console only to a terminal, unless the sysop
  // asks for it: a BBS's log file or pipe on standard output is no console.
  bool remoteConsoleWanted() const;
  void fillDecoder();
  void closeKeyboard();
  // In a stdio run standard input is the caller's, not the keyboard.
  bool keyboardOpen() const { return !keyboardClosed_ && !noConsole_; }

  // The sysop's console as the door writes it: never blocking.
  struct Out {
    int fd = -1;          // -1: no console
    bool ownsFd = false;  // a private non-blocking description of it
    bool socket = false;  // written with send(MSG_DONTWAIT)
    bool shared = false;  // a shared blocking description: small pieces,
                          // each after poll() saw room
    bool behind = false;  // it could not take a text: drop until a new
                          // screen finds room
    bool failed = false;  // gone (closed pipe, hung-up terminal)
  };
  static Out openOut(int fd);
  // Writes bytes, waiting for room up to `patience` seconds without
  // progress (0: not at all). False when the console took less: the rest
  // is dropped.
  static bool writeBytes(Out& out, std::string_view bytes, double patience);

  PosixOptions options_;
  bool termiosSaved_ = false;
  termios savedTermios_{};
  bool keyboardClosed_ = false;
  Out out_;
  bool written_ = false;  // the hand-back is owed at the end
  KeyDecoder decoder_;
  // What the last wait saw of the keyboard, and when it was last looked
  // at (see readKeyboard).
  bool keyboardReadable_ = false;
  double lastKeyboardLook_ = -1;
  bool remote_ = false;
  // The caller is on standard input and output: console output goes
  // nowhere and no local keys are read, for the rest of the run.
  bool noConsole_ = false;
  // A remote run's console that is no terminal: nothing is written to it.
  bool consoleOff_ = false;
};

#endif  // PLATFORM_POSIX_CONSOLE_H_
