/*
 * Plays the machine a door runs on, in memory and on a virtual clock. Files, folders and links are
 * kept by path, while keys, line bytes and signals wait in queues with the time each falls due.
 * Reads hand over what is due at `now`, and waitForInput moves `now` on to the next event, so a
 * scenario needs no real waiting. The queues are examined from the front, so they must be filled
 * in order of time. Console and line writes share one list stamped with the clock, and record
 * files work straight on the stored bytes.
 */
#include "tests/support/fake_platform.h"

#include <algorithm>

namespace {

// A folder's path as the maps hold it: without a trailing slash.
std::string folderKey(const std::string& path) {
  std::string key = path;
  while (key.size() > 1 && key.back() == '/')
    key.pop_back();
  return key;
}

// Shows one stored file as records of size_ bytes, numbered from 1. It holds no contents itself,
// so two handles on one path see each other's writes. The platform must outlive it, and the record
// size must not be zero, since recordCount divides by it.
class FakeRecordFile : public RecordFile {
 public:
  FakeRecordFile(FakePlatform& platform, std::string path, size_t size)
      : platform_(platform), path_(std::move(path)), size_(size) {}

  // A partial record at the end is not counted: 25 bytes in records of 10 make 2.
  size_t recordCount() override { return data().size() / size_; }

  bool readRecord(size_t n, std::string* bytes, std::string* err) override {
    return readRecords(n, 1, bytes, err);
  }

  // A reading takes the platform's time for reading as many records.
  bool readRecords(size_t first, size_t count, std::string* bytes,
                   std::string* err) override {
    // Record 0 is refused because (first - 1) below would wrap around. With 5 records, a reading
    // of 3 from record 4 would end at 6, so it fails whole and hands over nothing.
    if (first < 1 || first + count - 1 > recordCount()) {
      *err = "record out of range";
      return false;
    }
    *bytes = data().substr((first - 1) * size_, count * size_);
    platform_.recordsRead += count;
    // This adds to the clock directly, so giveUpAt is not checked until the next advanceTo.
    platform_.now +=
        platform_.secondsPerRecordRead * static_cast<double>(count);
    return true;
  }

  bool writeRecord(size_t n, std::string_view bytes,
                   std::string* err) override {
    // Record recordCount() + 1 is allowed, which is how a file grows; a higher number would leave
    // a gap.
    if (platform_.unwritable.count(path_) || bytes.size() != size_ || n < 1 ||
        n > recordCount() + 1) {
      *err = "write failed";
      return false;
    }
    std::string& file = data();
    size_t offset = (n - 1) * size_;
    // With records of 10 and 25 bytes stored, record 3 starts at 20: the file grows to 30 and the
    // partial tail is overwritten.
    if (file.size() < offset + size_)
      file.resize(offset + size_, '\0');
    file.replace(offset, size_, bytes);
    return true;
  }

  bool truncate(std::string* err) override {
    if (platform_.unwritable.count(path_)) {
      *err = "truncate failed";
      return false;
    }
    data().clear();
    return true;
  }

 private:
  // The path is looked up at each call, so a file deleted under an open handle comes back, empty,
  // at the next use.
  std::string& data() { return platform_.files[path_]; }

  FakePlatform& platform_;
  std::string path_;
  size_t size_;
};

}  // namespace

// A time already past leaves the clock as it is. The throw ends a scenario that would otherwise go
// on waiting past giveUpAt.
void FakePlatform::advanceTo(double t) {
  if (t > now)
    now = t;
  if (now > giveUpAt)
    throw FakeClockRanAway();
}

void FakePlatform::consoleWrite(std::string_view bytes) {
  consoleOut.append(bytes);
  writes.push_back({'C', std::string(bytes), now});
}

ConsoleInput FakePlatform::readConsoleKey(std::string* key) {
  if (!consoleKeys.empty() && consoleKeys.front().at <= now) {
    *key = consoleKeys.front().bytes;
    consoleKeys.pop_front();
    return ConsoleInput::kKey;
  }
  // The keyboard counts as closed only when no key is left, not even one due later.
  if (consoleKeys.empty() && keyboardClosesWhenEmpty) {
    return ConsoleInput::kClosed;
  }
  return ConsoleInput::kNone;
}

bool FakePlatform::serialOpen(const std::string& port, const std::string& line,
                              const std::string& speed, std::string* err) {
  // The call is counted and its arguments kept before the failure is decided, so a test can check
  // a refused opening too.
  ++serialOpenCalls;
  openedPort = port;
  openedLine = line;
  openedSpeed = speed;
  if (serialOpenFails) {
    *err = serialOpenError;
    return false;
  }
  serialIsOpen = true;
  return true;
}

void FakePlatform::serialClose() {
  if (serialIsOpen)
    ++serialCloses;
  serialIsOpen = false;
}

LineStatus FakePlatform::serialWrite(std::string_view bytes, size_t* written) {
  *written = 0;
  if (!serialIsOpen)
    return LineStatus::kIoError;
  // A planned fault goes before the carrier and clear-to-send checks and is used up by one call.
  // With `after` 3 and 10 bytes given, 3 reach the output, *written is 3, and the clock moves on
  // one second.
  if (!writeFaults.empty()) {
    WriteFault fault = writeFaults.front();
    writeFaults.pop_front();
    size_t part = std::min(fault.after, bytes.size());
    serialOut.append(bytes.substr(0, part));
    writes.push_back({'S', std::string(bytes.substr(0, part)), now});
    *written = part;
    advanceTo(now + 1.0);
    return fault.status;
  }
  if (!carrierUp()) {
    advanceTo(now + kCarrierTimeoutSeconds);  // the driver waits it out
    return LineStatus::kTimeout;
  }
  // Each refused try costs a second, so retries get through in the end: with 2.5 seconds left,
  // three tries time out and the fourth writes.
  if (now < ctsLowUntil) {
    advanceTo(now + 1.0);
    return LineStatus::kTimeout;
  }
  serialOut.append(bytes);
  writes.push_back({'S', std::string(bytes), now});
  *written = bytes.size();
  return LineStatus::kOk;
}

LineStatus FakePlatform::serialReadKey(std::string* key) {
  key->clear();
  // What has arrived by now reaches the key decoder, each at its time, as
  // the bytes of the real line do.
  while (serialIsOpen && !serialIn.empty() && serialIn.front().at <= now) {
    feedKeyBytes(lineKeys_, serialIn.front().bytes, serialIn.front().at);
    serialIn.pop_front();
  }
  if (takeKey(lineKeys_, now, key))
    return LineStatus::kOk;
  // Bytes still held by the decoder put off the error, so an unfinished sequence can yet become a
  // key. On a device line the lost carrier shows in modemStatus instead.
  if (!carrierUp() && !deviceLine && !hasPendingBytes(lineKeys_))
    return LineStatus::kIoError;
  return LineStatus::kOk;
}

uint8_t FakePlatform::modemStatus() {
  uint8_t status = 0;
  if (carrierUp())
    status |= kCarrierDetect;
  if (now >= ctsLowUntil)
    status |= kClearToSend;
  return status;
}

// Sleeps until the earliest event or the time limit. At 10 with a limit of 5, a key due at 12 and
// a signal at 11, the clock stops at 11. An event already due gives a time not after `now`, so the
// clock stays.
void FakePlatform::waitForInput(double maxSeconds) {
  ++waits;
  double next = now + std::max(0.0, maxSeconds);
  if (!consoleKeys.empty())
    next = std::min(next, consoleKeys.front().at);
  if (serialIsOpen && !serialIn.empty()) {
    next = std::min(next, serialIn.front().at);
  }
  // An unfinished escape sequence counts as a lone Esc after a while.
  double keyDue = secondsUntilKey(lineKeys_, now);
  if (keyDue >= 0)
    next = std::min(next, now + keyDue);
  if (!signals.empty())
    next = std::min(next, signals.front().first);
  // A hang-up wakes the wait; a device's carrier drops unseen.
  if (serialIsOpen && carrierUp() && !deviceLine)
    next = std::min(next, carrierLostAt);
  advanceTo(next);
}

// Input and signals do not cut this short, unlike waitForInput.
void FakePlatform::pause(double seconds) {
  advanceTo(now + seconds);
}

bool FakePlatform::readTextFile(const std::string& path, size_t maxBytes,
                                std::string* text, std::string* err) {
  auto it = files.find(path);
  if (it == files.end() || unopenable.count(path)) {
    *err = "cannot open " + path + ": No such file or directory";
    return false;
  }
  *text = it->second.substr(0, maxBytes);
  return true;
}

std::unique_ptr<RecordFile> FakePlatform::openRecordFile(
    const std::string& path, size_t recordSize, std::string* err) {
  // Failed openings are counted as well.
  ++opens[path];
  if (unopenable.count(path)) {
    *err = "cannot open " + path;
    return nullptr;
  }
  files[path];  // created empty when missing
  return std::make_unique<FakeRecordFile>(*this, path, recordSize);
}

std::unique_ptr<RecordFile> FakePlatform::openRecordFileToRead(
    const std::string& path, size_t recordSize, bool* missing,
    std::string* err) {
  ++opens[path];
  *missing = files.count(path) == 0;
  // *missing tells an absent file from one that is there but cannot be opened. Neither case
  // creates anything.
  if (*missing || unopenable.count(path)) {
    *err = "cannot open " + path;
    return nullptr;
  }
  return std::make_unique<FakeRecordFile>(*this, path, recordSize);
}

bool FakePlatform::writeWholeFile(const std::string& path,
                                  std::string_view bytes, std::string* err) {
  if (unwritable.count(path)) {
    *err = "cannot write " + path;
    return false;
  }
  files[path] = std::string(bytes);
  return true;
}

bool FakePlatform::makeFolder(const std::string& path, std::string* err) {
  if (files.count(path) != 0 || unwritable.count(path) != 0) {
    *err = "cannot make the folder " + path;
    return false;
  }
  // The subscript adds a new folder with no names and leaves the names of an existing one alone.
  folders[folderKey(path)];
  return true;
}

bool FakePlatform::createNewFile(const std::string& path,
                                 std::string_view bytes, bool* existed,
                                 std::string* err) {
  *existed = files.count(path) != 0 || isFolder(path);
  if (*existed || unwritable.count(path) != 0) {
    *err = *existed ? path + " is there already" : "cannot write " + path;
    return false;
  }
  files[path] = std::string(bytes);
  return true;
}

void FakePlatform::deleteFile(const std::string& path) {
  // The path is noted even when no such file exists.
  deleted.push_back(path);
  files.erase(path);
}

// Joins the names declared for the folder with those found in the paths of files and links. The
// set sorts them and drops duplicates.
bool FakePlatform::listFolder(const std::string& path,
                              std::vector<std::string>* names) {
  std::string key = folderKey(path);
  auto declared = folders.find(key);
  std::set<std::string> found;
  if (declared != folders.end()) {
    found.insert(declared->second.begin(), declared->second.end());
  }
  // "node1/" becomes the prefix "node1/", and "." becomes an empty one that every path matches.
  std::string prefix = key == "." ? "" : key == "/" ? "/" : key + "/";
  std::vector<std::string> paths(links.begin(), links.end());
  for (const auto& [file, bytes] : files)
    paths.push_back(file);
  for (const std::string& file : paths) {
    if (file.compare(0, prefix.size(), prefix) != 0)
      continue;
    std::string rest = file.substr(prefix.size());
    // Only direct entries count: under "node1/", "node1/a" gives "a", but "node1/a/b" leaves "a/b"
    // and is passed over.
    if (!rest.empty() && rest.find('/') == std::string::npos) {
      found.insert(rest);
    }
  }
  if (declared == folders.end() && found.empty() && key != ".")
    return false;
  names->assign(found.begin(), found.end());
  return true;
}

// Only declared folders count, so listFolder can succeed on a path that merely has files under it
// while this says false.
bool FakePlatform::isFolder(const std::string& path) {
  return folders.count(folderKey(path)) != 0;
}

bool FakePlatform::readDataFile(const std::string& path, size_t maxBytes,
                                std::string* bytes, bool* missing,
                                std::string* err) {
  auto it = files.find(path);
  *missing = it == files.end() && links.count(path) == 0;
  // A link is refused before the file is looked up, and is not reported as missing.
  if (links.count(path) != 0) {
    *err = path + " is a symbolic link";
    return false;
  }
  if (it == files.end() || unopenable.count(path) != 0) {
    *err = "cannot open " + path;
    return false;
  }
  *bytes = it->second.substr(0, maxBytes);
  return true;
}

bool FakePlatform::createPrivateFile(const std::string& path,
                                     std::string_view bytes, std::string* err) {
  if (files.count(path) != 0 || links.count(path) != 0 ||
      unwritable.count(path) != 0) {
    *err = "cannot create " + path + ": File exists";
    return false;
  }
  files[path] = std::string(bytes);
  privateFiles.insert(path);
  return true;
}

bool FakePlatform::moveFile(const std::string& from, const std::string& to,
                            std::string* err) {
  bool isLink = links.count(from) != 0;
  // An existing target is not replaced, and moving a path onto itself fails for the same reason.
  if ((files.count(from) == 0 && !isLink) || files.count(to) != 0 ||
      links.count(to) != 0) {
    *err = "cannot move " + from + " to " + to;
    return false;
  }
  if (isLink) {
    links.erase(from);
    links.insert(to);
  } else {
    files[to] = std::move(files[from]);
    files.erase(from);
  }
  return true;
}

bool FakePlatform::removeFile(const std::string& path, std::string* err) {
  // Unlike deleteFile, this reports an absent path and adds nothing to `deleted`.
  if (files.erase(path) == 0 && links.erase(path) == 0) {
    *err = "cannot remove " + path + ": No such file or directory";
    return false;
  }
  return true;
}

std::string FakePlatform::lineTarget(const std::string& port) {
  auto it = lineTargets.find(port);
  return it != lineTargets.end() ? it->second : port;
}

DoorSignal FakePlatform::takeSignal() {
  // One signal is given per call; others already due wait for the next calls.
  if (!signals.empty() && signals.front().first <= now) {
    DoorSignal signal = signals.front().second;
    signals.pop_front();
    return signal;
  }
  return DoorSignal::kNone;
}
