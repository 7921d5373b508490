// The --scores command.
#include "visit/score_command.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "door/door.h"
#include "door/key_table.h"
#include "league/league_file.h"
#include "league/league_files.h"
#include "league/league_json.h"
#include "platform/files.h"
#include "platform/standard_streams.h"
#include "scores/score_bulletin.h"
#include "scores/score_file.h"
#include "screen/score_bulletin.h"
#include "visit/daily_plays.h"

namespace {

// The files a bulletin must never take the place of: the configuration,
// the drop file as named (by -d even where the configuration cannot be
// read) and as found, the data files and the league's.
std::vector<std::string> doorOwnFiles(const Seams& seams,
                                      const StartOptions& start,
                                      const BulletinLookOptions& look) {
  // This Door serves only to read the files. readDoorFiles works from `start`, and the paths are
  // picked from the config and `reading` afterwards, so the list must be built after that call.
  Door door(seams);
  DoorFilesReading reading;
  readDoorFiles(door, start, &reading);
  std::vector<std::string> own = {
      door.config.configPath, kScoreFilePath,   kPlayLogPath,   kLeagueFilePath,
      kLeagueKeyPath,         kLeagueStatePath, kLeagueLockPath};
  // The look's files are none of the door's, but a bulletin written over
  // its own header would lose it.
  for (const std::string& other :
       {start.dropFile, door.config.dropFilePath, reading.dropFileFound,
        look.headerPath, look.footerPath, look.stylePath}) {
    // An option not given is an empty path and is left out. The same path can come twice, as when
    // start.dropFile is also the configuration's, and is listed once.
    if (!other.empty() &&
        std::find(own.begin(), own.end(), other) == own.end()) {
      own.push_back(other);
    }
  }
  return own;
}

// One of the look's files, whole: a regular file no longer than
// kLongestHtmlPart. False with the reason on standard error.
bool readLookFile(Files& files, StandardStreams& streams,
                  const std::string& path, std::string* text) {
  // One byte beyond the limit is asked for, so that a longer file shows itself: with the limit at
  // 262144, a file of that size passes, while a longer one gives 262145 bytes and is refused below
  // instead of being cut short unnoticed.
  Status read = files.readTextFile(path, kLongestHtmlPart + 1, text);
  if (!read.ok()) {
    streams.writeError(
        "pelkorn: the bulletin is not written: " + read.message() + "\n");
    return false;
  }
  if (text->size() > kLongestHtmlPart) {
    streams.writeError("pelkorn: the bulletin is not written: " + path +
                       " is over " + std::to_string(kLongestHtmlPart / 1024) +
                       " KiB\n");
    return false;
  }
  return true;
}

}  // namespace

BulletinFormat chosenBulletinFormat(StandardStreams& streams,
                                    const std::string& format,
                                    const std::string& outputPath) {
  BulletinFormat chosen = BulletinFormat::kAnsi;
  if (format.empty()) {
    // A sysop at a terminal reads it there; a file or a pipe gets what a
    // BBS shows.
    if (outputPath.empty() && streams.outputIsTerminal())
      chosen = BulletinFormat::kUtf8;
  } else {
    bulletinFormatNamed(format, &chosen);
  }
  return chosen;
}

// Fills the parts in turn and stops at the first file that fails, so on false `look` may already
// hold some of them and must not be used. The message is out by then; callers add none.
bool readBulletinLook(Files& files, StandardStreams& streams,
                      const BulletinLookOptions& options, BulletinLook* look) {
  *look = {};
  if (!options.begin.empty())
    bulletinStartNamed(options.begin, &look->start);
  if (!options.headerPath.empty() &&
      !readLookFile(files, streams, options.headerPath, &look->header)) {
    return false;
  }
  if (!options.footerPath.empty() &&
      !readLookFile(files, streams, options.footerPath, &look->footer)) {
    return false;
  }
  // The sheet is read into a string of its own and moved in only once it is whole; without a path
  // look->styleSheet keeps the value of an empty BulletinLook.
  if (!options.stylePath.empty()) {
    std::string sheet;
    if (!readLookFile(files, streams, options.stylePath, &sheet))
      return false;
    look->styleSheet = std::move(sheet);
  }
  return true;
}

int deliverBulletin(const Seams& seams, const std::string& bulletin,
                    const std::string& outputPath, const StartOptions& start,
                    const BulletinLookOptions& look) {
  return deliverBulletin(seams, wholeText(bulletin), outputPath, start, look);
}

int deliverBulletin(const Seams& seams, const TextMaker& make,
                    const std::string& outputPath, const StartOptions& start,
                    const BulletinLookOptions& look) {
  if (!outputPath.empty()) {
    // The check comes before `make` runs, so a refused path costs no work on the bulletin and its
    // file is not written to.
    Status problem = seams.files.outputFileProblem(
        outputPath, doorOwnFiles(seams, start, look));
    if (!problem.ok()) {
      seams.streams.writeError(
          "pelkorn: the bulletin is not written: " + problem.message() + "\n");
      return 1;
    }
    Status written = seams.files.writeWholeFileInPieces(outputPath, make);
    if (!written.ok()) {
      seams.streams.writeError("pelkorn: " + written.message() + "\n");
      return 1;
    }
    return 0;
  }
  // Remembers whether standard output accepted the last piece; the same value, returned from the
  // sink, tells `make` whether to go on.
  bool taken = true;
  Status made = make([&](std::string_view piece) {
    taken = seams.streams.writeOutput(piece);
    return taken;
  });
  // Looked at before `made`, since a `make` that was stopped may report a failure of its own, and
  // the sysop should read the real cause, once. Pieces already written stay on standard output.
  if (!taken) {
    seams.streams.writeError(
        "pelkorn: cannot write the bulletin to standard output\n");
    return 1;
  }
  if (!made.ok()) {
    seams.streams.writeError("pelkorn: " + made.message() + "\n");
    return 1;
  }
  return 0;
}

int printScoreBulletin(const Seams& seams, const std::string& level,
                       const std::string& format, const std::string& outputPath,
                       const StartOptions& start,
                       const BulletinLookOptions& look) {
  BulletinFormat chosen =
      chosenBulletinFormat(seams.streams, format, outputPath);
  // "all" is every level.
  const int* picked = findKey(kLevelKeys, level);
  BulletinLook chosenLook;
  if (!readBulletinLook(seams.files, seams.streams, look, &chosenLook))
    return 1;
  // One wording for three places: the two reads below and a failure while the rows are being
  // written. It leaves out "pelkorn: ", which deliverBulletin puts before a maker's message.
  auto readFailure = [&](const Status& read) {
    return "cannot read the high scores: " + read.message();
  };

  if (picked == nullptr) {
    std::vector<BulletinLevel> levels;
    Status read = readBulletinLevels(seams.files, &levels);
    if (!read.ok()) {
      seams.streams.writeError("pelkorn: " + readFailure(read) + "\n");
      return 1;
    }
    return deliverBulletin(seams, scoreBulletin(levels, chosen, chosenLook),
                           outputPath, start, look);
  }
  // One level's table, however long, is written out as its rows are read.
  LevelBulletinTable table;
  // Ranking comes first, so a failure here is reported before any output; after this only a
  // failure while the rows are written can cut a bulletin short.
  Status read = rankLevelBulletin(seams.files, *picked, &table);
  if (!read.ok()) {
    seams.streams.writeError("pelkorn: " + readFailure(read) + "\n");
    return 1;
  }
  // The lambda holds the table, the format and the look by reference, which works because
  // deliverBulletin runs it before returning.
  return deliverBulletin(
      seams,
      [&](const TextSink& sink) {
        Status named = writeLevelBulletin(table, chosen, chosenLook, sink);
        return named.ok() ? named : Status::error(readFailure(named));
      },
      outputPath, start, look);
}
