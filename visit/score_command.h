// The sysop's --scores: the high-score bulletin, printed or written to a
// file, read-only and safe to run while callers play.
#ifndef VISIT_SCORE_COMMAND_H_
#define VISIT_SCORE_COMMAND_H_

#include <cstddef>
#include <string>

#include "door/drop_files.h"
#include "platform/files.h"
#include "platform/seams.h"
#include "screen/score_bulletin.h"

// The sysop's choices of a bulletin's look, as the command line names
// them.
struct BulletinLookOptions {
  std::string begin;       // "clear", "newline", "none"; "" for the format's
  std::string headerPath;  // the sysop's HTML before the tables; "" for none
  std::string footerPath;  // the sysop's HTML after them; "" for none
  std::string stylePath;   // the style sheet; "" for the default one
};

// The most bytes of a header, footer or style sheet the door reads.
constexpr size_t kLongestHtmlPart = size_t{256} * 1024;

// Reads PELKORN.DAT in the working folder and writes the bulletin of
// `level` ("1" to "8", or "all") in `format` ("ansi", "ascii", "utf8",
// "json", "csv", "html", "html-fragment"; "" for utf8 when standard output
// is a terminal, ansi otherwise) with the `look` chosen to standard output,
// or to the file `outputPath` in one step when it is not empty. That file
// must be new, or a regular file that is none of the door's own (the
// configuration and the drop file that `start` leads to, the data files)
// nor one the look is read from. Returns 0, or 1 with the reason on
// standard error when the scores or the look's files cannot be read or the
// bulletin cannot, or may not, be written.
// REQUIRES: level, format and look.begin are among the names above.
int printScoreBulletin(const Seams& seams, const std::string& level,
                       const std::string& format, const std::string& outputPath,
                       const StartOptions& start = {},
                       const BulletinLookOptions& look = {});

// The look that `options` name: the start, and the header, footer and
// style sheet read from their files, each a regular file of at most
// kLongestHtmlPart bytes. False with the reason on standard error.
// REQUIRES: options.begin is "" or among the names above.
bool readBulletinLook(Files& files, StandardStreams& streams,
                      const BulletinLookOptions& options, BulletinLook* look);

// The format a bulletin is made in: the one named, or for "" utf8 when
// it goes to a terminal (no outputPath) and ansi otherwise.
// REQUIRES: format is "" or among the names above.
BulletinFormat chosenBulletinFormat(StandardStreams& streams,
                                    const std::string& format,
                                    const std::string& outputPath);
// Writes the bulletin to standard output, or to the file outputPath in one
// step when it is not empty; that file must be new, or a regular file that
// is none of the door's own (the configuration and the drop file that
// `start` leads to, the data files, the league's files) nor one of the
// files `look` names. 0, or 1 with the reason on standard error.
int deliverBulletin(const Seams& seams, const std::string& bulletin,
                    const std::string& outputPath,
                    const StartOptions& start = {},
                    const BulletinLookOptions& look = {});
// The same for a bulletin made piece by piece, each piece written as it
// comes; to a file, nothing of it is left when `make` fails (its message
// after "pelkorn: " on standard error) or a piece cannot be written.
int deliverBulletin(const Seams& seams, const TextMaker& make,
                    const std::string& outputPath,
                    const StartOptions& start = {},
                    const BulletinLookOptions& look = {});

#endif  // VISIT_SCORE_COMMAND_H_
