// The sysop commands' standard output and standard error (--check,
// --scores, --init, --league): a visit writes neither, since a BBS keeps
// its log there.
#ifndef PLATFORM_STANDARD_STREAMS_H_
#define PLATFORM_STANDARD_STREAMS_H_

#include <string_view>

class StandardStreams {
 public:
  virtual ~StandardStreams() = default;

  // True when standard output is a terminal, so a sysop reads it there.
  virtual bool outputIsTerminal() = 0;
  // The command's text on standard output, whole; false when it could not
  // all be written.
  virtual bool writeOutput(std::string_view text) = 0;
  // A complaint on standard error.
  virtual void writeError(std::string_view text) = 0;
};

#endif  // PLATFORM_STANDARD_STREAMS_H_
