// Everything the door asks of the operating system: the local console and
// keyboard, the caller's serial line with its modem lines, the clock, files
// and the signals the BBS may send. The POSIX implementation lives in
// posix_platform.cc; tests use tests/support/fake_platform.h.
#ifndef PLATFORM_PLATFORM_H_
#define PLATFORM_PLATFORM_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/status.h"

// How long a device's carrier detect may stay low before the caller counts
// as gone: a write waits this long for it, and so does a key wait.
constexpr double kCarrierTimeoutSeconds = 3.0;

// Outcome of one operation on the caller's line.
enum class LineStatus {
  kOk,
  kTimeout,      // carrier low for 3000 ms or clear-to-send low for 1000 ms
  kIoError,      // the device reported a failed transfer, or the line hung up
  kInterrupted,  // a signal of the door's came first; the line is fine
};

// Modem status bits, laid out as a UART's modem status register holds them.
constexpr uint8_t kCarrierDetect = 0x80;
constexpr uint8_t kClearToSend = 0x10;

// What one read of the local keyboard gives.
enum class ConsoleInput {
  kNone,    // no key is waiting
  kKey,     // a key: one byte, or NUL and a PC scan code for an extended key
  kClosed,  // standard input is at end of file or failed; it stays closed
};

// A signal that arrived since the last call of takeSignal().
enum class DoorSignal {
  kNone,
  kHangUp,     // SIGHUP: the line or the console hung up
  kTerminate,  // SIGTERM or SIGINT from the BBS
};

// A file of fixed-length records, opened for one operation. While the object
// lives it holds an exclusive advisory lock on the file, so several door
// processes on one folder never interleave; the destructor closes it.
class RecordFile {
 public:
  virtual ~RecordFile() = default;

  // Number of whole records; a partial record at the end is not counted.
  virtual size_t recordCount() = 0;

  // Reads record n (1-based, at most recordCount()).
  virtual Status readRecord(size_t n, std::string* bytes) = 0;

  // Reads `count` records from record `first` (1-based; first + count - 1
  // at most recordCount()) into *bytes, one after another. A file layer
  // that can should do it in one read: a scan of thousands of callers reads
  // the file in chunks through this.
  virtual Status readRecords(size_t first, size_t count, std::string* bytes) {
    bytes->clear();
    std::string record;
    for (size_t n = first; n < first + count; ++n) {
      Status got = readRecord(n, &record);
      if (!got.ok())
        return got;
      bytes->append(record);
    }
    return Status();
  }

  // Writes record n (1-based, at most recordCount() + 1) in one positioned
  // write of the whole record. A record written after a partial tail lands
  // at its aligned offset, over the partial bytes. An error also on a short
  // write.
  virtual Status writeRecord(size_t n, std::string_view bytes) = 0;

  // Empties the file while the lock is held (what deleting and creating it
  // again would do, without a window for another node).
  virtual Status truncate() = 0;
};

class Platform {
 public:
  virtual ~Platform() = default;

  // ---- Local console -------------------------------------------------
  // Writes code page 437 text with ANSI sequences to the console without
  // ever blocking: the console is the sysop's copy and must not hold up
  // the caller. A console that cannot take all of a text now (a stalled
  // terminal, a pipe nobody drains) loses the rest of it and every text
  // after it, until consoleStartScreen finds room again.
  virtual void consoleWrite(std::string_view bytes) = 0;
  // The texts that follow draw a whole new screen: a console that fell
  // behind is written again from here, once it has room.
  virtual void consoleStartScreen() {}
  // Never blocks. On kKey, *key holds one byte, or NUL + scan code.
  virtual ConsoleInput readConsoleKey(std::string* key) = 0;

  // ---- Serial line ---------------------------------------------------
  // Opens the caller's line: the setting `line` names when it is not empty
  // ("stdio", "fd:N", "tcp:HOST:PORT", each also after "telnet:", or a
  // device path), else the one the environment gives the port of the
  // door-information file ("COM1:", "COM2:"). A device is set to the speed
  // text, 8N1; a speed that is no known rate keeps the line's speed. A
  // connection is made within a few seconds or not at all. False + *err
  // (naming the device or the setting) when it cannot be opened.
  virtual bool serialOpen(const std::string& port, const std::string& line,
                          const std::string& speed, std::string* err) = 0;
  // Gives the caller's terminal the time to take the last text (at most
  // two seconds; none once the caller is gone), then closes the line.
  virtual void serialFinish() { serialClose(); }
  virtual void serialClose() = 0;
  // Writes bytes; *written says how many went out, also on failure.
  // kInterrupted when a door signal came first (see takeSignal).
  virtual LineStatus serialWrite(std::string_view bytes, size_t* written) = 0;
  // Takes the next key the caller typed: one byte, or NUL + PC scan code
  // for a cursor or function key that came as an escape sequence. *key is
  // empty when none is complete (an unfinished sequence waits a few tens of
  // milliseconds for its end); kIoError once the line hung up and nothing
  // is left to read.
  virtual LineStatus serialReadKey(std::string* key) = 0;
  // The modem lines as kCarrierDetect | kClearToSend bits.
  virtual uint8_t modemStatus() = 0;
  // True when the open line is a device with modem lines, whose carrier
  // can drop without the line hanging up (a driver that reports no change
  // of carrier detect, or a carrier low from the start): a key wait looks
  // at the carrier itself.
  virtual bool lineHasModemLines() { return false; }

  // ---- Waiting and time ----------------------------------------------
  // Blocks until input may be waiting on the line or the console, a signal
  // arrives, or maxSeconds pass. Never spins.
  virtual void waitForInput(double maxSeconds) = 0;
  // Sleeps for the given seconds without reading input.
  virtual void pause(double seconds) = 0;
  // Seconds since midnight of the day the door started; keeps counting past
  // 86400 when a visit crosses midnight.
  virtual double timeOfDay() = 0;
  // Today's date as mm-dd-yyyy.
  virtual std::string todayDate() = 0;
  // Today's weekday, 0 for Sunday to 6 for Saturday.
  virtual int weekday() = 0;

  // ---- Files ---------------------------------------------------------
  // Reads at most maxBytes of a regular text file, never waiting for one
  // that is a FIFO or a device.
  virtual Status readTextFile(const std::string& path, size_t maxBytes,
                              std::string* text) = 0;
  // Opens (creating when missing) a regular file of recordSize-byte
  // records, not through a symbolic link, and locks it, waiting a few
  // seconds at most for another node. *file stays null on failure.
  virtual Status openRecordFile(const std::string& path, size_t recordSize,
                                std::unique_ptr<RecordFile>* file) = 0;
  // Opens an existing record file for reading only, never creating it,
  // under a lock shared with other readers, waiting a few seconds at most
  // for a visit's operation on it. A long reading lets the lock go now and
  // then between reads, so no visit waits on it for long: every record
  // read is whole, as it was when read, though records read far apart
  // may come from different moments. isNotFound() when the file is simply
  // not there.
  virtual Status openRecordFileToRead(const std::string& path,
                                      size_t recordSize,
                                      std::unique_ptr<RecordFile>* file) {
    (void)recordSize;
    (void)file;
    return Status::error("cannot read " + path);
  }
  // Makes `bytes` the whole of the file at `path` at once: a reader sees
  // the old file or the new one, never a part.
  virtual Status writeWholeFile(const std::string& path,
                                std::string_view bytes) {
    (void)bytes;
    return Status::error("cannot write " + path);
  }
  // Writes a new file at `path` whole or not at all, never replacing what
  // is there: with anything at `path` (a file, a link, a folder) it
  // changes nothing and fails with isAlreadyThere(). Any other failure
  // leaves no part of the file behind.
  virtual Status createNewFile(const std::string& path,
                               std::string_view bytes) {
    (void)bytes;
    return Status::error("cannot write " + path);
  }
  // What stands in the way of making a text of the sysop's the whole of
  // the file at `path`: ok for a new file, or for a regular file (not a
  // symbolic link) that is none of `ownFiles`, the door's own (the same
  // file, or one of the same name in the same folder in any letter case);
  // else the reason. Creates and changes nothing.
  virtual Status outputFileProblem(const std::string& path,
                                   const std::vector<std::string>& ownFiles) {
    (void)path;
    (void)ownFiles;
    return Status();
  }
  // Deletes a file by the system call, holding its lock while it does so, so
  // no other node is inside an operation on it. Failures are silent.
  virtual void deleteFile(const std::string& path) = 0;

  // Names in a folder (without "." and ".."), for finding a file whose name
  // differs in letter case. An error when the path is no folder.
  virtual Status listFolder(const std::string& path,
                            std::vector<std::string>* names) {
    (void)names;
    return Status::error(path + " is no folder");
  }
  // True when the path names a folder.
  virtual bool isFolder(const std::string& path) {
    (void)path;
    return false;
  }
  // When the file was last written, in seconds since the epoch; an error
  // when that cannot be told.
  virtual Status modificationTime(const std::string& path, double* seconds) {
    (void)seconds;
    return Status::error("cannot tell when " + path + " was written");
  }

  // ---- The league's files --------------------------------------------
  // Reads at most maxBytes of a regular file, never through a symbolic link
  // and never waiting for a FIFO or a device. isNotFound() when nothing is
  // at the path.
  virtual Status readDataFile(const std::string& path, size_t maxBytes,
                              std::string* bytes) {
    (void)maxBytes;
    (void)bytes;
    return Status::error("cannot read " + path);
  }
  // Creates a new file readable and writable by its owner alone, holding
  // `bytes`. Fails when anything is at the path already, a symbolic link
  // included; a failure leaves nothing behind.
  virtual Status createPrivateFile(const std::string& path,
                                   std::string_view bytes) {
    (void)bytes;
    return Status::error("cannot create " + path);
  }
  // Gives the file (or link) at `from` the name `to` in one step, on one
  // filesystem, when nothing has that name yet.
  virtual Status moveFile(const std::string& from, const std::string& to) {
    return Status::error("cannot move " + from + " to " + to);
  }
  // Removes the name from its folder (a file the door need not lock, such
  // as a packet the mailer brought).
  virtual Status removeFile(const std::string& path) {
    return Status::error("cannot remove " + path);
  }
  // Makes the folder, and the folders above it that are missing, unless it
  // is there already. An error when it cannot, or when something else than
  // a folder has the name.
  virtual Status makeFolder(const std::string& path) {
    return Status::error("cannot make the folder " + path);
  }

  // ---- For the sysop -------------------------------------------------
  // A problem the sysop must hear of (a data file the door cannot use):
  // one line to the system log.
  virtual void logProblem(const std::string& message) { (void)message; }
  // What stands in the way of a visit's use of a record file: a folder in
  // which it cannot be created, a link or no regular file, no write
  // permission, a lock held for long, a full filesystem. Ok for nothing.
  // Creates and changes nothing.
  virtual Status dataFileProblem(const std::string& path) {
    (void)path;
    return Status();
  }
  // Where a port's line would be reached by the environment's settings
  // ("/dev/ttyS0", "stdio", ...); "none" for a port without one.
  virtual std::string lineTarget(const std::string& port) { return port; }
  // True when the environment names the port's line itself (PELKORN_COM1
  // is set), not just its default device.
  virtual bool lineGivenFor(const std::string& port) {
    (void)port;
    return false;
  }
  // True when the local keyboard is a terminal, so a sysop may be at it:
  // a BBS starts the door with something else on standard input.
  virtual bool keyboardIsTerminal() { return false; }
  // True when the program's standard output is a terminal.
  virtual bool standardOutputIsTerminal() { return false; }
  // The sysop commands' text on standard output, whole; false when it
  // could not all be written. And their complaints on standard error.
  virtual bool writeStandardOutput(std::string_view text) {
    (void)text;
    return false;
  }
  virtual void writeStandardError(std::string_view text) { (void)text; }
  // The console's encoding for a run on the line setting `line` ("" for a
  // local run): "utf8", "cp437", or "none" when there is no console (the
  // caller is on standard input and output, or a remote run's standard
  // output is no terminal and nobody asked for the console).
  virtual std::string consoleEncoding(const std::string& line) {
    (void)line;
    return "cp437";
  }

  // ---- Signals -------------------------------------------------------
  // The signal that arrived since the last call, and clears it.
  virtual DoorSignal takeSignal() = 0;
};

#endif  // PLATFORM_PLATFORM_H_
