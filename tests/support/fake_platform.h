// An in-memory platform for tests: scripted keys and line bytes arriving at
// virtual times, a virtual clock that moves only when the door waits, files
// in a map, and switches for line faults.
#ifndef TESTS_SUPPORT_FAKE_PLATFORM_H_
#define TESTS_SUPPORT_FAKE_PLATFORM_H_

#include <deque>
#include <limits>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/key_decoder.h"
#include "platform/platform.h"

// Thrown when the virtual clock runs past giveUpAt: a door that would hang.
struct FakeClockRanAway : std::runtime_error {
  FakeClockRanAway() : std::runtime_error("virtual clock ran away") {}
};

class FakePlatform : public Platform {
 public:
  static constexpr double kNever = std::numeric_limits<double>::infinity();

  struct TimedInput {
    double at = 0;      // virtual time from which it is waiting
    std::string bytes;  // a local key, or bytes on the line
  };
  struct Write {
    char channel = 'C';  // 'C' console, 'S' serial line
    std::string bytes;
    double at = 0;  // the virtual time of the write
  };

  // ---- What a test scripts -------------------------------------------
  double now = 36000;  // 10:00:00
  std::string date = "12-22-2026";
  int weekdayNumber = 2;           // Tuesday
  double giveUpAt = 40 * 86400.0;  // the clock never gets this far

  std::deque<TimedInput> consoleKeys;  // one local key per entry
  bool keyboardClosesWhenEmpty = false;
  std::deque<TimedInput> serialIn;  // bytes received on the line

  bool serialOpenFails = false;
  std::string serialOpenError = "no such device";
  bool carrier = true;
  double carrierLostAt = kNever;  // from then on the carrier is gone
  // The line is a serial device whose driver gives no hang-up: a carrier
  // that is gone shows in modemStatus and in writes, but reads go on
  // finding nothing, as on a real port.
  bool deviceLine = false;
  double ctsLowUntil = 0;  // clear-to-send is low before this time
  // Line faults handed out by the next serialWrite calls, one per call; a
  // fault writes the first `after` bytes and then fails.
  struct WriteFault {
    size_t after = 0;
    LineStatus status = LineStatus::kTimeout;
  };
  std::deque<WriteFault> writeFaults;

  std::map<std::string, std::string> files;
  // The virtual time a record file's reading takes, per record: a long
  // file's scan takes time as a real one would.
  double secondsPerRecordRead = 0;
  std::set<std::string> unopenable;  // openRecordFile / readTextFile fail
  std::set<std::string> unwritable;  // writeRecord fails
  // Folders, with names listed in them besides the files of `files` that
  // lie directly inside ("." holds the files without a slash). A file's
  // folder is listed even when it is not declared here, but only declared
  // folders are folders to isFolder.
  std::map<std::string, std::vector<std::string>> folders;

  std::deque<std::pair<double, DoorSignal>> signals;

  // ---- What a test reads ---------------------------------------------
  std::string consoleOut;
  std::string serialOut;
  std::vector<Write> writes;  // every write call, in order
  bool serialIsOpen = false;
  std::string openedPort, openedLine, openedSpeed;
  int serialFinishes = 0;  // calls of serialFinish
  int serialOpenCalls = 0;
  int serialCloses = 0;
  std::vector<std::string> deleted;  // paths deleteFile was called with
  std::vector<std::string> logged;   // what logProblem was given
  std::map<std::string, int> opens;  // openRecordFile calls, by path
  int screensStarted = 0;            // calls of consoleStartScreen
  int waits = 0;                     // calls of waitForInput
  size_t recordsRead = 0;            // records read from record files

  // ---- Helpers for tests ---------------------------------------------
  void typeKey(double at, std::string key) {
    consoleKeys.push_back({at, std::move(key)});
  }
  void typeSerial(double at, std::string bytes) {
    serialIn.push_back({at, std::move(bytes)});
  }
  // Every write to one channel ('C' console, 'S' line), in order.
  std::vector<std::string> writesTo(char channel) const {
    std::vector<std::string> found;
    for (const Write& write : writes) {
      if (write.channel == channel)
        found.push_back(write.bytes);
    }
    return found;
  }
  // Console bytes written since the last call, and clears them.
  std::string takeConsole() { return std::exchange(consoleOut, {}); }
  std::string takeSerial() { return std::exchange(serialOut, {}); }

  // ---- Platform ------------------------------------------------------
  void consoleWrite(std::string_view bytes) override;
  ConsoleInput readConsoleKey(std::string* key) override;
  bool serialOpen(const std::string& port, const std::string& line,
                  const std::string& speed, std::string* err) override;
  void serialFinish() override {
    ++serialFinishes;
    serialClose();
  }
  void serialClose() override;
  LineStatus serialWrite(std::string_view bytes, size_t* written) override;
  LineStatus serialReadKey(std::string* key) override;
  uint8_t modemStatus() override;
  bool lineHasModemLines() override { return serialIsOpen && deviceLine; }
  void waitForInput(double maxSeconds) override;
  void pause(double seconds) override;
  double timeOfDay() override { return now; }
  std::string todayDate() override { return date; }
  int weekday() override { return weekdayNumber; }
  bool readTextFile(const std::string& path, size_t maxBytes, std::string* text,
                    std::string* err) override;
  std::unique_ptr<RecordFile> openRecordFileToRead(const std::string& path,
                                                   size_t recordSize,
                                                   bool* missing,
                                                   std::string* err) override;
  bool writeWholeFile(const std::string& path, std::string_view bytes,
                      std::string* err) override;
  // A folder is made in `folders`; a path in `files` is no folder, and one
  // in `unwritable` cannot be made or written.
  bool makeFolder(const std::string& path, std::string* err) override;
  bool createNewFile(const std::string& path, std::string_view bytes,
                     bool* existed, std::string* err) override;
  // What outputFileProblem gives for each path ("" for any other), and the
  // door's own files it was last asked about.
  std::map<std::string, std::string> outputFileProblems;
  std::vector<std::string> ownFilesAsked;
  std::string outputFileProblem(
      const std::string& path,
      const std::vector<std::string>& ownFiles) override {
    ownFilesAsked = ownFiles;
    auto it = outputFileProblems.find(path);
    return it != outputFileProblems.end() ? it->second : "";
  }
  bool standardOutputIsTerminal() override { return stdoutIsTerminal; }
  bool writeStandardOutput(std::string_view text) override {
    if (stdoutFails)
      return false;
    standardOutput += text;
    return true;
  }
  void writeStandardError(std::string_view text) override {
    standardError += text;
  }
  bool stdoutIsTerminal = false;
  bool stdoutFails = false;
  std::string standardOutput;  // what the sysop commands printed
  std::string standardError;
  std::unique_ptr<RecordFile> openRecordFile(const std::string& path,
                                             size_t recordSize,
                                             std::string* err) override;
  void deleteFile(const std::string& path) override;
  bool listFolder(const std::string& path,
                  std::vector<std::string>* names) override;
  bool isFolder(const std::string& path) override;
  // When each file was last written (seconds since the epoch); a file not
  // listed has no time to tell.
  std::map<std::string, double> modified;
  bool modificationTime(const std::string& path, double* seconds) override {
    auto it = modified.find(path);
    if (it == modified.end())
      return false;
    *seconds = it->second;
    return true;
  }
  // Whether a sysop may be at the keyboard (standard input a terminal).
  bool keyboardTerminal = true;
  bool keyboardIsTerminal() override { return keyboardTerminal; }
  // Files of `files` only; a path in `links` is a symbolic link (and is
  // neither read nor written over).
  bool readDataFile(const std::string& path, size_t maxBytes,
                    std::string* bytes, bool* missing,
                    std::string* err) override;
  bool createPrivateFile(const std::string& path, std::string_view bytes,
                         std::string* err) override;
  bool moveFile(const std::string& from, const std::string& to,
                std::string* err) override;
  bool removeFile(const std::string& path, std::string* err) override;
  std::set<std::string> links;
  std::set<std::string> privateFiles;  // made by createPrivateFile
  DoorSignal takeSignal() override;
  void consoleStartScreen() override { ++screensStarted; }
  void logProblem(const std::string& message) override {
    logged.push_back(message);
  }
  // What dataFileProblem gives for each path; "" for any other.
  std::map<std::string, std::string> dataFileProblems;
  std::string dataFileProblem(const std::string& path) override {
    auto it = dataFileProblems.find(path);
    return it != dataFileProblems.end() ? it->second : "";
  }

  // ---- For the sysop's check -----------------------------------------
  std::map<std::string, std::string> lineTargets;  // port -> target
  std::string remoteConsoleEncoding = "utf8";
  std::string localConsoleEncoding = "cp437";
  std::string lineTarget(const std::string& port) override;
  // A port of lineTargets is one whose line the environment names.
  bool lineGivenFor(const std::string& port) override {
    return lineTargets.count(port) != 0;
  }
  std::string consoleEncoding(const std::string& line) override {
    return line.empty() ? localConsoleEncoding : remoteConsoleEncoding;
  }

 private:
  bool carrierUp() const { return carrier && now < carrierLostAt; }
  KeyDecoder lineKeys_;  // the line's bytes on their way to keys
  void advanceTo(double t);
};

#endif  // TESTS_SUPPORT_FAKE_PLATFORM_H_
