// The high-score tables read for a bulletin outside the door: from the
// score file under a shared lock, never changing it.
#ifndef SCORES_SCORE_BULLETIN_H_
#define SCORES_SCORE_BULLETIN_H_

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/status.h"
#include "scores/score_ranking.h"
#include "screen/score_bulletin.h"

// A bulletin of every level shows each one's best this many.
constexpr size_t kBulletinRowsPerLevel = 10;

// Reads the tables of every level of PELKORN.DAT in the working folder for
// a bulletin, each with its best kBulletinRowsPerLevel in the order a
// viewer opened on that level shows, in one reading of the file under a
// shared lock. A missing file gives empty tables. An error when the file
// cannot be read.
Status readBulletinLevels(Files& files, std::vector<BulletinLevel>* levels);

// The bulletin of one level is written as its rows are read, however many
// callers it has: its table ranked first, then its rows named and written
// out a part at a time, with the score file held open (under its shared
// lock, which a long reading lets visits take in turn) between the two.
struct LevelBulletinTable {
  int level = 1;
  std::unique_ptr<RecordFile> file;  // null when there is no file yet
  RankedTable ranked;
};

// A bulletin of one level goes out in pieces of about this many bytes.
constexpr size_t kBulletinPieceBytes = size_t{64} * 1024;

// Ranks every caller of `level` (1-8) in PELKORN.DAT in the working folder
// as a viewer opened on that level does. A missing file gives an empty
// table. An error when the file cannot be read.
Status rankLevelBulletin(Files& files, int level, LevelBulletinTable* table);

// Gives `sink` the bulletin of the ranked table, every caller in its
// order, in `format` with `look`: the bytes scoreBulletin makes of the
// table, a piece of about kBulletinPieceBytes at a time, each row made as
// its caller's name is read, in memory that does not grow with the table
// beyond its 16 bytes a caller. A caller whose record is gone by then
// (the scores were reset meanwhile) has no row. Uses the table up. Stops
// when the sink takes no more, whose failure is the sink's to tell. An
// error when the file cannot be read; the pieces given by then stay given.
Status writeLevelBulletin(LevelBulletinTable& table, BulletinFormat format,
                          const BulletinLook& look, const TextSink& sink);

#endif  // SCORES_SCORE_BULLETIN_H_
