// Reading the score file's tables for a bulletin.
#include "scores/score_bulletin.h"

#include <string_view>
#include <utility>

#include "scores/score_file.h"

// Collects high scores for bulletins in two ways. One pass gathers the best rows of every level
// into memory; a single level is instead ranked first and then written out through a sink. Those
// two steps share a LevelBulletinTable: ranking leaves the open file and the caller positions in
// it, and writing uses both up, so each write needs a fresh ranking before it.
Status readBulletinLevels(Files& files, std::vector<BulletinLevel>* levels) {
  levels->clear();
  std::vector<int> numbers;
  // Levels are listed before the file is opened, so a missing file or a failed read still leaves
  // each one present with no rows.
  for (int n = 1; n <= kLevelCount; ++n) {
    levels->push_back({n, {}});
    numbers.push_back(n);
  }
  std::unique_ptr<RecordFile> file;
  Status opened =
      files.openRecordFileToRead(kScoreFilePath, kScoreRecordSize, &file);
  if (opened.isNotFound())
    return Status();  // no file yet: no scores yet
  if (!opened.ok())
    return opened;
  std::vector<std::vector<NamedScore>> ranked;
  Status read =
      rankBestOfEachLevel(*file, numbers, kBulletinRowsPerLevel, &ranked);
  if (!read.ok())
    return read;
  // Both lists were filled in the same order, so ranked[0] holds the rows of level 1.
  for (size_t i = 0; i < levels->size(); ++i) {
    for (NamedScore& entry : ranked[i]) {
      (*levels)[i].rows.push_back({std::move(entry.storedName), entry.money});
    }
  }
  return Status();
}

Status rankLevelBulletin(Files& files, int level, LevelBulletinTable* table) {
  *table = {};
  table->level = level;
  Status opened = files.openRecordFileToRead(kScoreFilePath, kScoreRecordSize,
                                             &table->file);
  if (opened.isNotFound())
    return Status();  // no file yet: no scores yet
  if (!opened.ok())
    return opened;
  // With one level viewed no ties are broken by others: equal whole dollars rank in file order,
  // and the sorting itself waits for eachCallerNamed.
  return rankLevel(*table->file, {level}, &table->ranked);
}

Status writeLevelBulletin(LevelBulletinTable& table, BulletinFormat format,
                          const BulletinLook& look, const TextSink& sink) {
  TableBulletin bulletin{format, &look};
  std::string piece;
  // The bulletin begins with its first row, or at the end without one: a
  // table whose records all went meanwhile says it has no scores.
  auto begin = [&](bool anyRows) {
    beginTableBulletin(bulletin, anyRows, &piece);
    beginBulletinLevel(bulletin, table.level, &piece);
  };
  bool begun = false;
  bool taken = true;
  Status read;
  if (table.file != nullptr) {
    BulletinRow row;
    read = eachCallerNamed(*table.file, table.ranked,
                           [&](std::string_view storedName, double money) {
                             if (!begun)
                               begin(true);
                             begun = true;
                             row.storedName = storedName;
                             row.money = money;
                             addBulletinRow(bulletin, row, &piece);
                             // Tested after a whole row, so no row is split: 65,530 bytes plus an
                             // 80-byte row go out as 65,610.
                             if (piece.size() >= kBulletinPieceBytes) {
                               taken = sink(piece);
                               piece.clear();
                             }
                             return taken;
                           });
  }
  table.file.reset();  // the lock let go
  // A refusal by the sink ends the reading with an ok status, so that is what returns here, with
  // no closing text written.
  if (!read.ok() || !taken)
    return read;
  if (!begun)
    begin(false);
  endBulletinLevel(bulletin, &piece);
  endTableBulletin(bulletin, &piece);
  sink(piece);
  return Status();
}
