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

class FakeRecordFile : public RecordFile {
 public:
  FakeRecordFile(FakePlatform& platform, std::string path, size_t size)
      : platform_(platform), path_(std::move(path)), size_(size) {}

  size_t recordCount() override { return data().size() / size_; }

  Status readRecord(size_t n, std::string* bytes) override {
    if (n < 1 || n > recordCount())
      return Status::error("record out of range");
    *bytes = data().substr((n - 1) * size_, size_);
    return Status();
  }

  Status writeRecord(size_t n, std::string_view bytes) override {
    if (platform_.unwritable.count(path_) || bytes.size() != size_ || n < 1 ||
        n > recordCount() + 1) {
      return Status::error("write failed");
    }
    std::string& file = data();
    size_t offset = (n - 1) * size_;
    if (file.size() < offset + size_)
      file.resize(offset + size_, '\0');
    file.replace(offset, size_, bytes);
    return Status();
  }

  Status truncate() override {
    if (platform_.unwritable.count(path_))
      return Status::error("truncate failed");
    data().clear();
    return Status();
  }

 private:
  std::string& data() { return platform_.files[path_]; }

  FakePlatform& platform_;
  std::string path_;
  size_t size_;
};

}  // namespace

void FakePlatform::advanceTo(double t) {
  if (t > now)
    now = t;
  if (now > giveUpAt)
    throw FakeClockRanAway();
}

void FakePlatform::write(std::string_view bytes) {
  consoleOut.append(bytes);
  writes.push_back({'C', std::string(bytes), now});
}

ConsoleInput FakePlatform::readKeyboard(std::string* key) {
  if (!consoleKeys.empty() && consoleKeys.front().at <= now) {
    *key = consoleKeys.front().bytes;
    consoleKeys.pop_front();
    return ConsoleInput::kKey;
  }
  if (consoleKeys.empty() && keyboardClosesWhenEmpty) {
    return ConsoleInput::kClosed;
  }
  return ConsoleInput::kNone;
}

Status FakePlatform::open(const std::string& port, const std::string& line,
                          const std::string& speed) {
  ++serialOpenCalls;
  openedPort = port;
  openedLine = line;
  openedSpeed = speed;
  if (serialOpenFails)
    return Status::error(serialOpenError);
  serialIsOpen = true;
  return Status();
}

void FakePlatform::close() {
  if (serialIsOpen)
    ++serialCloses;
  serialIsOpen = false;
}

LineStatus FakePlatform::write(std::string_view bytes, size_t* written) {
  *written = 0;
  if (!serialIsOpen)
    return LineStatus::kIoError;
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
  if (now < ctsLowUntil) {
    advanceTo(now + 1.0);
    return LineStatus::kTimeout;
  }
  serialOut.append(bytes);
  writes.push_back({'S', std::string(bytes), now});
  *written = bytes.size();
  return LineStatus::kOk;
}

LineStatus FakePlatform::readKey(std::string* key) {
  key->clear();
  // What has arrived by now reaches the key decoder, each at its time, as
  // the bytes of the real line do.
  while (serialIsOpen && !serialIn.empty() && serialIn.front().at <= now) {
    feedKeyBytes(lineKeys_, serialIn.front().bytes, serialIn.front().at);
    serialIn.pop_front();
  }
  if (takeKey(lineKeys_, now, key))
    return LineStatus::kOk;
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

void FakePlatform::pause(double seconds) {
  advanceTo(now + seconds);
}

Status FakePlatform::readTextFile(const std::string& path, size_t maxBytes,
                                  std::string* text) {
  auto it = files.find(path);
  if (it == files.end() || unopenable.count(path))
    return Status::error("cannot open " + path + ": No such file or directory");
  *text = it->second.substr(0, maxBytes);
  return Status();
}

Status FakePlatform::openRecordFile(const std::string& path, size_t recordSize,
                                    std::unique_ptr<RecordFile>* file) {
  ++opens[path];
  file->reset();
  if (unopenable.count(path))
    return Status::error("cannot open " + path);
  files[path];  // created empty when missing
  *file = std::make_unique<FakeRecordFile>(*this, path, recordSize);
  return Status();
}

Status FakePlatform::openRecordFileToRead(const std::string& path,
                                          size_t recordSize,
                                          std::unique_ptr<RecordFile>* file) {
  ++opens[path];
  file->reset();
  if (files.count(path) == 0)
    return Status::notFound("cannot open " + path);
  if (unopenable.count(path))
    return Status::error("cannot open " + path);
  *file = std::make_unique<FakeRecordFile>(*this, path, recordSize);
  return Status();
}

Status FakePlatform::writeWholeFile(const std::string& path,
                                    std::string_view bytes) {
  if (unwritable.count(path))
    return Status::error("cannot write " + path);
  files[path] = std::string(bytes);
  return Status();
}

Status FakePlatform::makeFolder(const std::string& path) {
  if (files.count(path) != 0 || unwritable.count(path) != 0)
    return Status::error("cannot make the folder " + path);
  folders[folderKey(path)];
  return Status();
}

Status FakePlatform::createNewFile(const std::string& path,
                                   std::string_view bytes) {
  if (files.count(path) != 0 || isFolder(path))
    return Status::alreadyThere(path + " is there already");
  if (unwritable.count(path) != 0)
    return Status::error("cannot write " + path);
  files[path] = std::string(bytes);
  return Status();
}

void FakePlatform::deleteFile(const std::string& path) {
  deleted.push_back(path);
  files.erase(path);
}

Status FakePlatform::listFolder(const std::string& path,
                                std::vector<std::string>* names) {
  std::string key = folderKey(path);
  auto declared = folders.find(key);
  std::set<std::string> found;
  if (declared != folders.end()) {
    found.insert(declared->second.begin(), declared->second.end());
  }
  std::string prefix = key == "." ? "" : key == "/" ? "/" : key + "/";
  std::vector<std::string> paths(links.begin(), links.end());
  for (const auto& [file, bytes] : files)
    paths.push_back(file);
  for (const std::string& file : paths) {
    if (file.compare(0, prefix.size(), prefix) != 0)
      continue;
    std::string rest = file.substr(prefix.size());
    if (!rest.empty() && rest.find('/') == std::string::npos) {
      found.insert(rest);
    }
  }
  if (declared == folders.end() && found.empty() && key != ".")
    return Status::notFound("cannot list " + path);
  names->assign(found.begin(), found.end());
  return Status();
}

bool FakePlatform::isFolder(const std::string& path) {
  return folders.count(folderKey(path)) != 0;
}

Status FakePlatform::readDataFile(const std::string& path, size_t maxBytes,
                                  std::string* bytes) {
  auto it = files.find(path);
  if (links.count(path) != 0)
    return Status::error(path + " is a symbolic link");
  if (it == files.end())
    return Status::notFound("cannot open " + path);
  if (unopenable.count(path) != 0)
    return Status::error("cannot open " + path);
  *bytes = it->second.substr(0, maxBytes);
  return Status();
}

Status FakePlatform::createPrivateFile(const std::string& path,
                                       std::string_view bytes) {
  if (files.count(path) != 0 || links.count(path) != 0 ||
      unwritable.count(path) != 0) {
    return Status::error("cannot create " + path + ": File exists");
  }
  files[path] = std::string(bytes);
  privateFiles.insert(path);
  return Status();
}

Status FakePlatform::moveFile(const std::string& from, const std::string& to) {
  bool isLink = links.count(from) != 0;
  if ((files.count(from) == 0 && !isLink) || files.count(to) != 0 ||
      links.count(to) != 0) {
    return Status::error("cannot move " + from + " to " + to);
  }
  if (isLink) {
    links.erase(from);
    links.insert(to);
  } else {
    files[to] = std::move(files[from]);
    files.erase(from);
  }
  return Status();
}

Status FakePlatform::removeFile(const std::string& path) {
  if (files.erase(path) == 0 && links.erase(path) == 0)
    return Status::notFound("cannot remove " + path +
                            ": No such file or directory");
  return Status();
}

std::string FakePlatform::target(const std::string& port) {
  auto it = lineTargets.find(port);
  return it != lineTargets.end() ? it->second : port;
}

DoorSignal FakePlatform::take() {
  if (!signals.empty() && signals.front().first <= now) {
    DoorSignal signal = signals.front().second;
    signals.pop_front();
    return signal;
  }
  return DoorSignal::kNone;
}
