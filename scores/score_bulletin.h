// The high-score tables read for a bulletin outside the door: from the
// score file under a shared lock, never changing it.
#ifndef SCORES_SCORE_BULLETIN_H_
#define SCORES_SCORE_BULLETIN_H_

#include <cstddef>
#include <string>
#include <vector>

#include "platform/status.h"
#include "screen/score_bulletin.h"

class Files;

// A bulletin of every level shows each one's best this many.
constexpr size_t kBulletinRowsPerLevel = 10;

// Reads the tables of PELKORN.DAT in the working folder for a bulletin:
// of `level` (1-8) alone, every one of its callers as the viewer ranks
// them, or for level 0 of every level, each with its best
// kBulletinRowsPerLevel. Every table is in the order a viewer opened on
// that level shows. The file is read under a shared lock, which a long
// reading lets visits take in turn: once for every level, twice for one
// level's callers and their names. A missing file gives empty tables. An
// error when the file cannot be read.
Status readBulletinLevels(Files& files, int level,
                          std::vector<BulletinLevel>* levels);

#endif  // SCORES_SCORE_BULLETIN_H_
