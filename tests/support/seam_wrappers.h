// Forwarding wrappers of the seams, for a test that breaks or watches one
// call of a real or a fake seam and leaves the rest as they are: derive
// from the wrapper, override that call, and hand the visit the wrapper in
// the seam's place (withSeam). A fault test of the real files, say:
//
//   struct FullDisk : FilesWrapper {
//     using FilesWrapper::FilesWrapper;
//     Status writeWholeFile(const std::string& path,
//                           std::string_view) override {
//       return Status::error("cannot write " + path + ": No space left");
//     }
//   };
//   FullDisk full(posix->files());
//   runSysopCommand(line, withSeam(posix->seams(), full));
#ifndef TESTS_SUPPORT_SEAM_WRAPPERS_H_
#define TESTS_SUPPORT_SEAM_WRAPPERS_H_

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/line.h"
#include "platform/seams.h"
#include "platform/signals.h"
#include "platform/standard_streams.h"
#include "platform/system_log.h"

// Passes each call of a line to the target, which is held by reference and must outlive the
// wrapper. Only calls made through the wrapper reach an override: when the target calls one of its
// own methods, the target's version runs.
class LineWrapper : public Line {
 public:
  explicit LineWrapper(Line& target) : target_(target) {}
  Status open(const std::string& port, const std::string& line,
              const std::string& speed) override {
    return target_.open(port, line, speed);
  }
  void finish() override { target_.finish(); }
  void close() override { target_.close(); }
  // An override that does not forward must set *written itself, because the target is then not
  // there to do it. The count matters apart from the status, as a write can fail after part of the
  // bytes went out.
  LineStatus write(std::string_view bytes, size_t* written) override {
    return target_.write(bytes, written);
  }
  LineStatus readKey(std::string* key) override { return target_.readKey(key); }
  uint8_t modemStatus() override { return target_.modemStatus(); }
  bool hasModemLines() override { return target_.hasModemLines(); }
  bool askTerminalType() override { return target_.askTerminalType(); }
  void expectCursorReport(double seconds) override {
    target_.expectCursorReport(seconds);
  }
  // The answers are filled in by the target, so an override can forward first and then change what
  // the caller sees.
  LineStatus readAnswers(TerminalAnswers* answers) override {
    return target_.readAnswers(answers);
  }
  std::string target(const std::string& port) override {
    return target_.target(port);
  }
  bool givenFor(const std::string& port) override {
    return target_.givenFor(port);
  }

 private:
  Line& target_;
};

// Forwards a console's calls. Output and keyboard are separate calls, so a test can close the
// keyboard by overriding readKeyboard while writes still reach the target.
class ConsoleWrapper : public Console {
 public:
  explicit ConsoleWrapper(Console& target) : target_(target) {}
  void write(std::string_view bytes) override { target_.write(bytes); }
  void startScreen() override { target_.startScreen(); }
  ConsoleInput readKeyboard(std::string* key) override {
    return target_.readKeyboard(key);
  }
  std::string encoding(const std::string& line) override {
    return target_.encoding(line);
  }
  bool keyboardIsTerminal() override { return target_.keyboardIsTerminal(); }

 private:
  Console& target_;
};

// Forwards a clock's calls. The time of day, the date and the weekday are asked for separately, so
// a test that moves one of them must override the others too if they are to agree. Overriding
// pause does not affect waitForInput.
class ClockWrapper : public Clock {
 public:
  explicit ClockWrapper(Clock& target) : target_(target) {}
  double timeOfDay() override { return target_.timeOfDay(); }
  std::string todayDate() override { return target_.todayDate(); }
  int weekday() override { return target_.weekday(); }
  void pause(double seconds) override { target_.pause(seconds); }
  void waitForInput(double maxSeconds) override {
    target_.waitForInput(maxSeconds);
  }

 private:
  Clock& target_;
};

// Forwards a folder's and its files' operations with their Status unchanged. An override covers
// just its own call: a test that makes writing fail through writeWholeFile leaves
// writeWholeFileInPieces, createNewFile and createPrivateFile working.
class FilesWrapper : public Files {
 public:
  explicit FilesWrapper(Files& target) : target_(target) {}
  Status readTextFile(const std::string& path, size_t maxBytes,
                      std::string* text) override {
    return target_.readTextFile(path, maxBytes, text);
  }
  // The RecordFile comes from the target, so its reads and writes bypass this wrapper. To break
  // one of them, an override has to put a RecordFile of its own into *file.
  Status openRecordFile(const std::string& path, size_t recordSize,
                        std::unique_ptr<RecordFile>* file) override {
    return target_.openRecordFile(path, recordSize, file);
  }
  Status openRecordFileToRead(const std::string& path, size_t recordSize,
                              std::unique_ptr<RecordFile>* file) override {
    return target_.openRecordFileToRead(path, recordSize, file);
  }
  // This returns nothing, so an override cannot report a failure here; removeFile is the one with
  // a Status.
  void deleteFile(const std::string& path) override {
    target_.deleteFile(path);
  }
  Status writeWholeFile(const std::string& path,
                        std::string_view bytes) override {
    return target_.writeWholeFile(path, bytes);
  }
  // The target is handed `make` itself, so an override that does not forward leaves it uncalled
  // unless it calls it.
  Status writeWholeFileInPieces(const std::string& path,
                                const TextMaker& make) override {
    return target_.writeWholeFileInPieces(path, make);
  }
  Status createNewFile(const std::string& path,
                       std::string_view bytes) override {
    return target_.createNewFile(path, bytes);
  }
  Status createPrivateFile(const std::string& path,
                           std::string_view bytes) override {
    return target_.createPrivateFile(path, bytes);
  }
  Status readDataFile(const std::string& path, size_t maxBytes,
                      std::string* bytes) override {
    return target_.readDataFile(path, maxBytes, bytes);
  }
  Status moveFile(const std::string& from, const std::string& to) override {
    return target_.moveFile(from, to);
  }
  Status removeFile(const std::string& path) override {
    return target_.removeFile(path);
  }
  Status makeFolder(const std::string& path) override {
    return target_.makeFolder(path);
  }
  Status listFolder(const std::string& path,
                    std::vector<std::string>* names) override {
    return target_.listFolder(path, names);
  }
  bool isFolder(const std::string& path) override {
    return target_.isFolder(path);
  }
  // The time comes back through *seconds, so an override that reports success without forwarding
  // must set it.
  Status modificationTime(const std::string& path, double* seconds) override {
    return target_.modificationTime(path, seconds);
  }
  Status dataFileProblem(const std::string& path) override {
    return target_.dataFileProblem(path);
  }
  Status outputFileProblem(const std::string& path,
                           const std::vector<std::string>& ownFiles) override {
    return target_.outputFileProblem(path, ownFiles);
  }

 private:
  Files& target_;
};

// `seams` with one seam in place of its own.
inline Seams withSeam(const Seams& s, Line& line) {
  // The seams are given by position, in the order line, console, clock, files, log, signals,
  // streams; a new seam must be added to each overload. `s` itself is unchanged, and the
  // replacement must live as long as the result is used.
  return {line, s.console, s.clock, s.files, s.log, s.signals, s.streams};
}
// The overload is chosen by the argument's base class, so a class derived from ConsoleWrapper
// lands here without a cast.
inline Seams withSeam(const Seams& s, Console& console) {
  return {s.line, console, s.clock, s.files, s.log, s.signals, s.streams};
}
inline Seams withSeam(const Seams& s, Clock& clock) {
  return {s.line, s.console, clock, s.files, s.log, s.signals, s.streams};
}
// Calls can be nested to replace several seams: withSeam(withSeam(s, files), clock) keeps the new
// files and changes the clock.
inline Seams withSeam(const Seams& s, Files& files) {
  return {s.line, s.console, s.clock, files, s.log, s.signals, s.streams};
}
// No wrapper is defined above for the log, the signals or the streams; a test passes its own
// SystemLog, Signals or StandardStreams to these last overloads.
inline Seams withSeam(const Seams& s, SystemLog& log) {
  return {s.line, s.console, s.clock, s.files, log, s.signals, s.streams};
}
inline Seams withSeam(const Seams& s, Signals& signals) {
  return {s.line, s.console, s.clock, s.files, s.log, signals, s.streams};
}
inline Seams withSeam(const Seams& s, StandardStreams& streams) {
  return {s.line, s.console, s.clock, s.files, s.log, s.signals, streams};
}

#endif  // TESTS_SUPPORT_SEAM_WRAPPERS_H_
