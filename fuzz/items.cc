// Fuzz target: the item reader and start-up's reading of the configuration
// and door-information files. The input is the configuration file's bytes,
// a NUL, then the door-information file's bytes, stored under the path the
// configuration's first item names (in the other letter case when its
// length is odd); without a NUL there is no door-information file.
#include "codecs/items.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "door/door.h"
#include "door/drop_files.h"
#include "tests/support/fake_platform.h"

namespace {

constexpr size_t kConfigItems = 9;
constexpr size_t kDropFileItems = 24;
constexpr size_t kDoor32Lines = 11;

void check(bool ok, const char* what) {
  if (ok)
    return;
  std::fprintf(stderr, "items: %s\n", what);
  std::abort();
}

// What readItems promises for any text, and that asking for fewer items
// gives a prefix of asking for more.
void checkItems(std::string_view text) {
  for (ItemBreaks breaks : {ItemBreaks::kCommasAndLines, ItemBreaks::kLines}) {
    std::vector<std::string> all = readItems(text, kDropFileItems, breaks);
    check(all.size() <= kDropFileItems, "more items than asked for");
    for (const std::string& item : all) {
      check(item.size() <= kMaxItemLength, "an item longer than the limit");
      check(!std::isnan(leadingNumber(item)), "leadingNumber gave NaN");
      if (breaks == ItemBreaks::kLines) {
        check(item.find_first_of("\r\n") == std::string::npos,
              "a line item holds a line end");
      }
    }
    for (size_t count : {size_t{0}, size_t{1}, kConfigItems}) {
      std::vector<std::string> some = readItems(text, count, breaks);
      check(some.size() == std::min(count, all.size()),
            "fewer items than the text holds");
      for (size_t i = 0; i < some.size(); ++i) {
        check(some[i] == all[i], "a shorter read differs from a longer one");
      }
    }
  }
  std::vector<std::string> lines = readLines(text, kDoor32Lines);
  check(lines.size() <= kDoor32Lines, "more lines than asked for");
  check(!std::isnan(leadingNumber(text)),
        "leadingNumber gave NaN on the whole text");
}

// The path with its letters' case flipped: the name a BBS on a case-blind
// system may have written.
std::string flipCase(std::string path) {
  for (char& c : path) {
    if (c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 'a' + 'A');
    } else if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return path;
}

void checkDoorFiles(std::string_view config, std::string_view dropFile,
                    bool hasDropFile) {
  FakePlatform platform;
  Door door{platform.seams()};
  platform.files.contents["PELKORN.CFG"] = std::string(config);
  std::vector<std::string> first = readItems(config, 1);
  if (hasDropFile && !first.empty()) {
    // Stored under the named path, or (for odd lengths) under the name in
    // the other letter case, which start-up is to find all the same.
    std::string path = dropFile.size() % 2 ? flipCase(first[0]) : first[0];
    if (path != "PELKORN.CFG")
      platform.files.contents[path] = std::string(dropFile);
  }
  size_t filesBefore = platform.files.contents.size();

  DoorFilesReading reading;
  bool remote = readDoorFiles(door, "  PELKORN.CFG", &reading);

  const DoorConfig& c = door.config;
  check(c.configPath == "PELKORN.CFG", "the command line's path was not used");
  check(c.timeCap == kTimeCapMinutes && c.playsPerDay == kPlaysPerDay,
        "fixed limits changed");
  check(reading.configOpened, "the configuration file was not opened");
  check(reading.configItems == readItems(config, kConfigItems),
        "the configuration's items differ from the item reader's");
  check(remote == reading.fallbackReason.empty(),
        "a fallback without a reason, or a reason without a fallback");
  if (reading.dropFileOpened) {
    auto found = platform.files.contents.find(reading.dropFileFound);
    check(found != platform.files.contents.end(),
          "read a file that is not there");
    if (reading.door32) {
      check(reading.dropItems == readLines(found->second, kDoor32Lines),
            "the DOOR32.SYS lines differ from the line reader's");
    } else {
      check(reading.dropItems ==
                readItems(found->second, kDropFileItems, ItemBreaks::kLines),
            "the door-information items differ from the item reader's");
    }
  }
  if (reading.markItem != 0) {
    check(reading.markItem >= 18 && reading.markItem <= kDropFileItems,
          "the graphics mark outside items 18-24");
    const std::string& mark = reading.dropItems[reading.markItem - 1];
    check(mark == "GR" || mark == "NG", "the mark item is no mark");
  }
  if (remote) {
    check(reading.markItem != 0 || reading.door32,
          "a DOOR.SYS run without a graphics mark");
    if (reading.door32) {
      check(c.commPort == "COM0:" || c.commPort == "COM1:",
            "a DOOR32.SYS port other than COM0: and COM1:");
      check(c.commPort == "COM0:" || c.lineSetting.starts_with("fd:") ||
                c.lineSetting.starts_with("telnet:fd:"),
            "a DOOR32.SYS line that is no descriptor");
    }
    check(c.linkMode == (c.commPort == "COM0:" ? LinkMode::kLocalCall
                                               : LinkMode::kRemote),
          "link mode does not follow the port");
    for (char ch : c.callerName) {
      auto byte = static_cast<unsigned char>(ch);
      check(byte >= 32 && byte != 127, "a control byte in the caller's name");
    }
    check(c.graphicsMode == GraphicsMode::kColor ||
              c.graphicsMode == GraphicsMode::kNoGraphics,
          "graphics mode is neither COLOR nor NG");
    check(c.callerName.size() <= kMaxItemLength, "caller name too long");
  } else {
    check(c.linkMode == LinkMode::kLocalFallback && c.commPort == "CON" &&
              c.portSpeed == "Local" && c.graphicsMode == GraphicsMode::kMono &&
              c.minutesLeft == "48",
          "the fallback is not a local run");
  }
  // Reading the files opens nothing else and writes nothing.
  check(platform.files.contents.size() == filesBefore, "a file was created");
  check(platform.line.openCalls == 0, "the line was opened");
  check(platform.console.out.empty() && platform.line.out.empty(),
        "something was written");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  size_t split = input.find('\0');
  bool hasDropFile = split != std::string_view::npos;
  std::string_view config = input.substr(0, split);
  std::string_view dropFile =
      hasDropFile ? input.substr(split + 1) : std::string_view();

  checkItems(config);
  checkItems(dropFile);
  checkDoorFiles(config, dropFile, hasDropFile);
  return 0;
}
