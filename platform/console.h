// The sysop's console and keyboard: a copy of every screen the caller gets,
// in code page 437 or translated to UTF-8, and the local keys. In a local
// run the console is the caller's own screen. POSIX: posix_console.cc.
#ifndef PLATFORM_CONSOLE_H_
#define PLATFORM_CONSOLE_H_

#include <string>
#include <string_view>

// What one read of the local keyboard gives.
enum class ConsoleInput {
  kNone,    // no key is waiting
  kKey,     // a key: one byte, or NUL and a PC scan code for an extended key
  kClosed,  // standard input is at end of file or failed; it stays closed
};

class Console {
 public:
  virtual ~Console() = default;

  // Writes code page 437 text with ANSI sequences without ever blocking:
  // the console is the sysop's copy and must not hold up the caller. A
  // console that cannot take all of a text now (a stalled terminal, a pipe
  // nobody drains) loses the rest of it and every text after it, until
  // startScreen finds room again.
  virtual void write(std::string_view bytes) = 0;
  // The texts that follow draw a whole new screen: a console that fell
  // behind is written again from here, once it has room.
  virtual void startScreen() = 0;
  // Never blocks. On kKey, *key holds one byte, or NUL + scan code.
  virtual ConsoleInput readKeyboard(std::string* key) = 0;

  // The console's encoding for a run on the line setting `line` ("" for a
  // local run): "utf8", "cp437", or "none" when there is no console (the
  // caller is on standard input and output, or a remote run's standard
  // output is no terminal and nobody asked for the console).
  virtual std::string encoding(const std::string& line) = 0;
  // True when the local keyboard is a terminal, so a sysop may be at it:
  // a BBS starts the door with something else on standard input.
  virtual bool keyboardIsTerminal() = 0;
};

#endif  // PLATFORM_CONSOLE_H_
