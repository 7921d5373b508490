// The sysop's --scores: the high-score bulletin, printed or written to a
// file, read-only and safe to run while callers play.
#ifndef VISIT_SCORE_COMMAND_H_
#define VISIT_SCORE_COMMAND_H_

#include <string>

#include "door/drop_files.h"
#include "platform/seams.h"
#include "screen/score_bulletin.h"

// Reads PELKORN.DAT in the working folder and writes the bulletin of
// `level` ("1" to "8", or "all") in `format` ("ansi", "ascii", "utf8",
// "json", "csv"; "" for utf8 when standard output is a terminal, ansi
// otherwise) to standard output, or to the file `outputPath` in one step
// when it is not empty. That file must be new, or a regular file that is
// none of the door's own: the configuration and the drop file that
// `start` leads to, and the data files. Returns 0, or 1 with the reason on
// standard error when the scores cannot be read or the bulletin cannot,
// or may not, be written.
// REQUIRES: level and format are among the names above.
int printScoreBulletin(const Seams& seams, const std::string& level,
                       const std::string& format, const std::string& outputPath,
                       const StartOptions& start = {});

// The format a bulletin is made in: the one named, or for "" utf8 when
// it goes to a terminal (no outputPath) and ansi otherwise.
// REQUIRES: format is "" or among the names above.
BulletinFormat chosenBulletinFormat(StandardStreams& streams,
                                    const std::string& format,
                                    const std::string& outputPath);
// Writes the bulletin to standard output, or to the file outputPath in one
// step when it is not empty; that file must be new, or a regular file that
// is none of the door's own (the configuration and the drop file that
// `start` leads to, the data files, the league's files). 0, or 1 with the
// reason on standard error.
int deliverBulletin(const Seams& seams, const std::string& bulletin,
                    const std::string& outputPath,
                    const StartOptions& start = {});

#endif  // VISIT_SCORE_COMMAND_H_
