// Fuzz target: a visit's operations on an arbitrary PELKORN.DAT: the
// caller's lookup, saving a better money, and the viewer's table.
//
// Input: a flags byte, a record selector, a level byte, three bytes of
// money in hundreds of dollars, then the file's bytes. The flags choose the
// caller's name (a fixed one, or the name field of a record in the file, as
// stored or with its padding cut), and file faults.
#include "scores/score_file.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "codecs/mbf.h"
#include "door/door.h"
#include "door/ending.h"
#include "scores/score_ranking.h"
#include "scores/score_recording.h"
#include "tests/support/fake_platform.h"

namespace {

constexpr size_t kHeaderBytes = 6;

void check(bool ok, const char* what) {
  if (ok)
    return;
  std::fprintf(stderr, "score_file: %s\n", what);
  std::abort();
}

std::string_view recordOf(std::string_view file, size_t r) {
  return file.substr((r - 1) * kScoreRecordSize, kScoreRecordSize);
}

// Record numbers (1-based) whose name field is the caller's.
std::vector<size_t> callerRecords(std::string_view file,
                                  std::string_view caller) {
  std::vector<size_t> found;
  for (size_t r = 1; r <= file.size() / kScoreRecordSize; ++r) {
    if (recordBelongsTo(recordOf(file, r), caller))
      found.push_back(r);
  }
  return found;
}

void checkDecoded(const ScoreRecord& record) {
  check(record.playerName.size() == kNameWidth, "name field not 20 bytes");
  check(record.lastLevel >= 1 && record.lastLevel <= kLevelCount,
        "lastLevel outside 1-8");
  check(record.levelBest[0] == 0, "index 0 of levelBest used");
  for (double score : record.levelBest) {
    check(std::isfinite(score) && score >= 0, "a damaged score came through");
  }
}

std::string callerName(uint8_t how, std::string_view file, uint8_t pick) {
  size_t count = file.size() / kScoreRecordSize;
  if (how == 0 || count == 0)
    return "FUZZ CALLER";
  if (how == 3)
    return "";
  std::string name(recordOf(file, 1 + pick % count).substr(0, kNameWidth));
  if (how == 2) {
    while (!name.empty() && name.back() == ' ')
      name.pop_back();
  }
  return name;
}

// The visit a run of the target makes: the caller's door and scores, and
// the level of the game it saves.
struct ScoreVisit {
  FakePlatform platform;
  Door door{platform.seams()};
  ScoreState scores;
  int level = 1;
  bool faulty = false;  // file operations fail

  std::string& file() { return platform.files.contents[kScoreFilePath]; }
};

void checkLookup(ScoreVisit& v, const std::string& before, int levelWanted) {
  Door& door = v.door;
  const ScoreState& scores = v.scores;
  const std::string& caller = door.config.callerName;
  const std::string& after = v.file();
  size_t count = before.size() / kScoreRecordSize;
  std::vector<size_t> mine = callerRecords(before, caller);
  if (mine.empty()) {
    // A new record after the whole ones, over any partial tail.
    check(after == before.substr(0, count * kScoreRecordSize) +
                       newScoreRecord(caller),
          "the new record was not appended after the whole records");
    check(scores.bestScore == 0 && scores.levelNumber == 1,
          "a new record did not start at level 1 with no best");
    return;
  }
  check(after == before, "looking up an existing record changed the file");
  check(scores.levelNumber >= 1 && scores.levelNumber <= kLevelCount,
        "levelNumber outside 1-8 after a lookup");
  if (levelWanted != 0) {
    check(scores.levelNumber == levelWanted, "the wanted level was not taken");
  }
  ScoreRecord last = decodeScoreRecord(recordOf(before, mine.back()));
  check(scores.bestScore == scoreOnLevel(last, scores.levelNumber),
        "bestScore is not the last record's score on the level");
}

void checkSave(ScoreVisit& v, const std::string& before, bool saved,
               double score) {
  Door& door = v.door;
  const std::string& after = v.file();
  check(after.size() == before.size(), "saving changed the file's length");
  std::vector<size_t> mine = callerRecords(before, door.config.callerName);
  size_t changed = mine.empty() || !saved ? 0 : mine.front();
  for (size_t r = 1; r <= before.size() / kScoreRecordSize; ++r) {
    if (r == changed)
      continue;
    check(recordOf(after, r) == recordOf(before, r),
          "saving changed a record it does not own");
  }
  size_t whole = before.size() / kScoreRecordSize * kScoreRecordSize;
  check(after.substr(whole) == before.substr(whole),
        "saving changed the partial tail");
  if (changed == 0)
    return;

  int level = v.level;
  std::string_view oldRecord = recordOf(before, changed);
  std::string_view newRecord = recordOf(after, changed);
  size_t fieldStart = kLevelBestOffset[static_cast<size_t>(level)];
  size_t fieldEnd = fieldStart + kLevelBestWidth[static_cast<size_t>(level)];
  for (size_t i = 0; i < kScoreRecordSize; ++i) {
    bool inField =
        (i >= fieldStart && i < fieldEnd) ||
        (i >= kLastLevelOffset && i < kLastLevelOffset + kLastLevelWidth);
    if (!inField) {
      check(newRecord[i] == oldRecord[i], "saving changed a byte outside");
    }
  }
  MbfBytes bytes;
  std::copy_n(newRecord.begin() + static_cast<long>(fieldStart), 8,
              bytes.begin());
  check(doubleFromMbf(bytes) == score, "the saved score does not read back");
  check(decodeScoreRecord(newRecord).lastLevel == level,
        "lastLevel is not the saved level");
}

// True when record a goes before record b in the table of viewed.front():
// better whole dollars on each level viewed in turn, then file order.
bool recordRanksBefore(std::string_view file, size_t a, size_t b,
                       const ViewedLevels& viewed) {
  ScoreRecord x = decodeScoreRecord(recordOf(file, a));
  ScoreRecord y = decodeScoreRecord(recordOf(file, b));
  for (int level : viewed) {
    double p = std::floor(scoreOnLevel(x, level));
    double q = std::floor(scoreOnLevel(y, level));
    if (p != q)
      return p > q;
  }
  return a < b;
}

// A level's table holds exactly the records with a whole dollar on the
// level, each once with its money as it stands in the file, in the viewer's
// order, however far it is put in order at a time.
void checkRanking(RankedTable& table, std::string_view file,
                  const ViewedLevels& viewed, size_t step) {
  size_t count = file.size() / kScoreRecordSize;
  size_t scorers = 0;
  for (size_t r = 1; r <= count; ++r) {
    ScoreRecord decoded = decodeScoreRecord(recordOf(file, r));
    if (std::floor(scoreOnLevel(decoded, viewed.front())) >= 1)
      ++scorers;
  }
  check(table.callers.size() == scorers,
        "the table leaves out a caller with a score");
  for (size_t end = step; table.ordered < table.callers.size(); end += step)
    orderTableUpTo(table, end);
  for (size_t k = 0; k < table.callers.size(); ++k) {
    const RankedCaller& entry = table.callers[k];
    check(entry.position >= 1 && entry.position <= count,
          "an entry names no record");
    checkDecoded(decodeScoreRecord(recordOf(file, entry.position)));
    check(entry.money ==
              storedScore(recordOf(file, entry.position), viewed.front()),
          "a table entry's money differs from its record");
    if (k > 0) {
      check(recordRanksBefore(file, table.callers[k - 1].position,
                              entry.position, viewed),
            "the table is out of order");
    }
  }
}

void runScoreVisit(ScoreVisit& v, const uint8_t* header) {
  Door& door = v.door;
  ScoreState& scores = v.scores;
  long long money = 0;
  int levelWanted = header[2] % (kLevelCount + 1);
  v.level = 1 + (header[2] >> 4) % kLevelCount;
  bool viaRecordScore = (header[0] & 0x20) != 0;

  std::string before = v.file();
  lookupScoreRecord(door, scores, levelWanted);
  if (!v.faulty)
    checkLookup(v, before, levelWanted);
  check(std::isfinite(scores.bestScore) && scores.bestScore >= 0,
        "bestScore is damaged after the lookup");

  long long hundreds = header[3] | (header[4] << 8) | (header[5] << 16);
  money = hundreds * 100;
  double oldBest = scores.bestScore;
  before = v.file();
  if (viaRecordScore) {
    recordScore(door, scores, v.level, money);
  } else {
    scores.bestScore = static_cast<double>(money);
    saveBestScore(door, scores, v.level);
  }
  bool saved = !viaRecordScore || money > oldBest;
  if (!v.faulty)
    checkSave(v, before, saved, scores.bestScore);

  // Round trip: a caller with one record reads back what was saved.
  if (!v.faulty && saved &&
      callerRecords(v.file(), door.config.callerName).size() == 1) {
    double expected = scores.bestScore;
    lookupScoreRecord(door, scores, v.level);
    check(scores.bestScore == expected, "the saved best did not read back");
  }

  before = v.file();
  ViewedLevels viewed;
  noteLevelViewed(viewed, 1 + header[3] % kLevelCount);
  noteLevelViewed(viewed, v.level);
  RankedTable table;
  std::vector<NamedScore> first;
  size_t total = 0;
  size_t limit = 1 + header[4] % 20;
  bool ranked = withScoreFile(door, [&](RecordFile& file) {
    Status read = rankLevel(file, viewed, &table);
    return read.ok() ? rankFirstOfTable(file, viewed, limit, &first, &total)
                     : read;
  });
  if (!v.faulty && ranked) {
    checkRanking(table, before, viewed, 1 + header[1] % 32);
    // The first page's reading agrees with the whole table's.
    check(total == table.callers.size(), "the first page counts otherwise");
    check(first.size() == std::min(limit, total), "the first page is short");
    for (size_t k = 0; k < first.size(); ++k) {
      std::string_view record = recordOf(before, table.callers[k].position);
      check(first[k].storedName == record.substr(0, kNameWidth) &&
                first[k].money == table.callers[k].money,
            "the first page differs from the table");
    }
  }
  check(v.file() == before, "ranking a level changed the file");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kHeaderBytes)
    return 0;
  const uint8_t* header = data;
  std::string_view bytes(reinterpret_cast<const char*>(data) + kHeaderBytes,
                         size - kHeaderBytes);

  ScoreVisit v;
  FakePlatform& platform = v.platform;
  Door& door = v.door;
  platform.clock.giveUpAt = platform.clock.now + 3 * 3600;
  door.config.callerName = callerName(header[0] & 3, bytes, header[1]);
  door.config.bbsName = "FUZZ BBS";
  door.clock.startTime = platform.clock.now;
  door.clock.endTime = platform.clock.now + 45 * 60;
  door.clock.idleDeadline = platform.clock.now + 300;
  door.fileFaults = (header[0] & 0x04) != 0 ? FileFaults::kEndTheVisit
                                            : FileFaults::kAbandonTheOperation;
  v.file() = std::string(bytes);
  if (header[0] & 0x08)
    platform.files.unwritable.insert(kScoreFilePath);
  if (header[0] & 0x10)
    platform.files.unopenable.insert(kScoreFilePath);
  v.faulty = (header[0] & 0x18) != 0;
  const std::string original = v.file();

  try {
    runScoreVisit(v, header);
  } catch (const VisitEnding& raised) {
    // A file failure once the clock runs ends the visit: a file fault.
    check(v.faulty && door.fileFaults == FileFaults::kEndTheVisit &&
              raised.ending == Ending::kFileFault,
          "the visit ended without a fault");
  }
  if (v.faulty)
    check(v.file() == original, "a failing file was changed");
  return 0;
}
