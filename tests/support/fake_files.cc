/*
 * Keeps a small file system in maps keyed by path, so that what one call writes the next call
 * reads. An open FakeRecordFile holds no bytes itself: it cuts records out of the string in
 * `contents` and writes straight back, so two opened on one path see each other's changes. The
 * fault switches are looked up on each call, which lets a test make a file unwritable while it is
 * open. Paths are compared as plain strings; only folder paths have their trailing slashes removed
 * first.
 */
#include "tests/support/fake_files.h"

#include <algorithm>
#include <utility>

namespace {

// A folder's path as the maps hold it: without a trailing slash.
std::string folderKey(const std::string& path) {
  std::string key = path;
  // The size test keeps the root folder: "saves//" becomes "saves", but "/" stays as it is.
  while (key.size() > 1 && key.back() == '/')
    key.pop_back();
  return key;
}

// Refers back to the FakeFiles that opened it, which must therefore outlive it.
class FakeRecordFile : public RecordFile {
 public:
  FakeRecordFile(FakeFiles& files, std::string path, size_t size)
      : files_(files), path_(std::move(path)), size_(size) {}

  // The division drops an incomplete record at the end: 250 bytes in records of 100 count as 2.
  // The record size must not be zero.
  size_t recordCount() override { return data().size() / size_; }

  Status readRecord(size_t n, std::string* bytes) override {
    return readRecords(n, 1, bytes);
  }

  Status readRecords(size_t first, size_t count, std::string* bytes) override {
    // Records count from 1 and the whole range must exist. With 5 records, first 4 and count 2
    // ends at 5 and passes; first 5 and count 2 ends at 6 and fails, leaving *bytes untouched.
    if (first < 1 || first + count - 1 > recordCount())
      return Status::error("record out of range");
    *bytes = data().substr((first - 1) * size_, count * size_);
    files_.recordsRead += count;
    // Reading costs virtual time in proportion to count, so 40 records at 0.05 seconds move the
    // clock by 2. advanceTo throws if that passes the clock's limit.
    if (files_.readClock != nullptr) {
      files_.readClock->advanceTo(files_.readClock->now +
                                  files_.secondsPerRecordRead *
                                      static_cast<double>(count));
    }
    return Status();
  }

  Status writeRecord(size_t n, std::string_view bytes) override {
    // One record past the end is accepted, which is how a file grows; anything further would leave
    // a gap. The bytes must fill exactly one record.
    if (files_.unwritable.count(path_) || bytes.size() != size_ || n < 1 ||
        n > recordCount() + 1) {
      return Status::error("write failed");
    }
    std::string& file = data();
    size_t offset = (n - 1) * size_;
    // This covers an append and also an incomplete last record: with 250 bytes and records of 100,
    // writing record 3 grows the file to 300 before bytes 200 to 299 are replaced.
    if (file.size() < offset + size_)
      file.resize(offset + size_, '\0');
    file.replace(offset, size_, bytes);
    return Status();
  }

  Status truncate() override {
    if (files_.unwritable.count(path_))
      return Status::error("truncate failed");
    data().clear();
    return Status();
  }

 private:
  // Looked up anew on each use, so no reference goes stale when the entry is erased. A file
  // deleted while open comes back here as an empty one.
  std::string& data() { return files_.contents[path_]; }

  FakeFiles& files_;
  std::string path_;
  size_t size_;
};

}  // namespace

Status FakeFiles::readTextFile(const std::string& path, size_t maxBytes,
                               std::string* text) {
  auto it = contents.find(path);
  if (it == contents.end() || unopenable.count(path))
    return Status::error("cannot open " + path + ": No such file or directory");
  *text = it->second.substr(0, maxBytes);
  return Status();
}

Status FakeFiles::openRecordFile(const std::string& path, size_t recordSize,
                                 std::unique_ptr<RecordFile>* file) {
  ++opens[path];
  // Cleared before the checks, so a failed open leaves the caller with a null pointer and not an
  // earlier file.
  file->reset();
  if (unopenable.count(path))
    return Status::error("cannot open " + path);
  contents[path];  // created empty when missing
  *file = std::make_unique<FakeRecordFile>(*this, path, recordSize);
  return Status();
}

Status FakeFiles::openRecordFileToRead(const std::string& path,
                                       size_t recordSize,
                                       std::unique_ptr<RecordFile>* file) {
  ++opens[path];
  file->reset();
  // A missing file is told apart from one that cannot be opened, and unlike openRecordFile this
  // does not create it.
  if (contents.count(path) == 0)
    return Status::notFound("cannot open " + path);
  if (unopenable.count(path))
    return Status::error("cannot open " + path);
  *file = std::make_unique<FakeRecordFile>(*this, path, recordSize);
  return Status();
}

Status FakeFiles::writeWholeFile(const std::string& path,
                                 std::string_view bytes) {
  if (unwritable.count(path))
    return Status::error("cannot write " + path);
  contents[path] = std::string(bytes);
  return Status();
}

Status FakeFiles::writeWholeFileInPieces(const std::string& path,
                                         const TextMaker& make) {
  std::string text;
  const bool refused = unwritable.count(path) != 0;
  // The maker runs even when the path is refused, and learns of it from the false its first piece
  // gets. Pieces gather in `text`, so a failure on either side leaves the old contents whole.
  Status made = make([&](std::string_view piece) {
    if (!refused)
      text += piece;
    return !refused;
  });
  if (refused)
    return Status::error("cannot write " + path);
  if (!made.ok())
    return made;
  contents[path] = std::move(text);
  return Status();
}

Status FakeFiles::makeFolder(const std::string& path) {
  if (contents.count(path) != 0 || unwritable.count(path) != 0)
    return Status::error("cannot make the folder " + path);
  // The lookup alone adds the folder. One that is declared already keeps its names, and the call
  // still succeeds.
  folders[folderKey(path)];
  return Status();
}

Status FakeFiles::createNewFile(const std::string& path,
                                std::string_view bytes) {
  if (contents.count(path) != 0 || isFolder(path))
    return Status::alreadyThere(path + " is there already");
  if (unwritable.count(path) != 0)
    return Status::error("cannot write " + path);
  contents[path] = std::string(bytes);
  return Status();
}

void FakeFiles::deleteFile(const std::string& path) {
  deleted.push_back(path);
  contents.erase(path);
}

Status FakeFiles::listFolder(const std::string& path,
                             std::vector<std::string>* names) {
  std::string key = folderKey(path);
  auto declared = folders.find(key);
  // The set sorts the names and merges one that is both declared and found among the files.
  std::set<std::string> found;
  if (declared != folders.end()) {
    found.insert(declared->second.begin(), declared->second.end());
  }
  // The slash at the end of the prefix keeps "saves2/a" out of the listing of "saves". For "." the
  // prefix is empty, so every path is considered.
  std::string prefix = key == "." ? "" : key == "/" ? "/" : key + "/";
  std::vector<std::string> paths(links.begin(), links.end());
  for (const auto& [file, bytes] : contents)
    paths.push_back(file);
  for (const std::string& file : paths) {
    if (file.compare(0, prefix.size(), prefix) != 0)
      continue;
    std::string rest = file.substr(prefix.size());
    // Only direct entries count: in "saves", the path "saves/a" gives "a", while "saves/old/b"
    // leaves "old/b" and is passed over.
    if (!rest.empty() && rest.find('/') == std::string::npos) {
      found.insert(rest);
    }
  }
  // An undeclared folder exists only through the files in it; "." can always be listed, even when
  // empty.
  if (declared == folders.end() && found.empty() && key != ".")
    return Status::notFound("cannot list " + path);
  names->assign(found.begin(), found.end());
  return Status();
}

bool FakeFiles::isFolder(const std::string& path) {
  return folders.count(folderKey(path)) != 0;
}

Status FakeFiles::readDataFile(const std::string& path, size_t maxBytes,
                               std::string* bytes) {
  auto it = contents.find(path);
  // Asked first, so a link is refused as a link whether or not `contents` has the path too.
  if (links.count(path) != 0)
    return Status::error(path + " is a symbolic link");
  if (it == contents.end())
    return Status::notFound("cannot open " + path);
  if (unopenable.count(path) != 0)
    return Status::error("cannot open " + path);
  *bytes = it->second.substr(0, maxBytes);
  return Status();
}

Status FakeFiles::createPrivateFile(const std::string& path,
                                    std::string_view bytes) {
  if (contents.count(path) != 0 || links.count(path) != 0 ||
      unwritable.count(path) != 0) {
    return Status::error("cannot create " + path + ": File exists");
  }
  contents[path] = std::string(bytes);
  privateFiles.insert(path);
  return Status();
}

Status FakeFiles::moveFile(const std::string& from, const std::string& to) {
  bool isLink = links.count(from) != 0;
  // The source must exist as a file or a link, and the target as neither, so a move never
  // overwrites.
  if ((contents.count(from) == 0 && !isLink) || contents.count(to) != 0 ||
      links.count(to) != 0) {
    return Status::error("cannot move " + from + " to " + to);
  }
  if (isLink) {
    links.erase(from);
    links.insert(to);
  } else {
    contents[to] = std::move(contents[from]);
    contents.erase(from);
  }
  return Status();
}

Status FakeFiles::removeFile(const std::string& path) {
  // The links are tried only when no file was erased, so one call removes one entry.
  if (contents.erase(path) == 0 && links.erase(path) == 0)
    return Status::notFound("cannot remove " + path +
                            ": No such file or directory");
  return Status();
}

Status FakeFiles::modificationTime(const std::string& path, double* seconds) {
  auto it = modified.find(path);
  if (it == modified.end())
    return Status::error("no time for " + path);
  *seconds = it->second;
  return Status();
}

Status FakeFiles::dataFileProblem(const std::string& path) {
  auto it = dataFileProblems.find(path);
  return it != dataFileProblems.end() ? Status::error(it->second) : Status();
}

Status FakeFiles::outputFileProblem(const std::string& path,
                                    const std::vector<std::string>& ownFiles) {
  // Noted before the lookup, so a test can read the list even when the answer is ok.
  ownFilesAsked = ownFiles;
  auto it = outputFileProblems.find(path);
  return it != outputFileProblems.end() ? Status::error(it->second) : Status();
}
