// The few helpers every POSIX file of the platform shares: errno as a
// message, the monotonic clock, polls and opens that retry EINTR, and the
// private descriptions that keep a shared descriptor's flags.
#ifndef PLATFORM_POSIX_HELPERS_H_
#define PLATFORM_POSIX_HELPERS_H_

#include <sys/types.h>

#include <string>
#include <string_view>

#include "codecs/key_decoder.h"
#include "platform/status.h"

// The one helper that turns errno into a message: "context: reason".
std::string posixError(const std::string& context, int errorNumber);
// The same as a file operation's failure: isNotFound() for ENOENT,
// isAlreadyThere() for EEXIST, else an error.
Status posixFailure(const std::string& context, int errorNumber);
// CLOCK_MONOTONIC in seconds.
double monotonicSeconds();
// CLOCK_MONOTONIC_COARSE in seconds: the same clock to the kernel's tick (a
// few milliseconds), a fraction of the cost to read.
double coarseMonotonicSeconds();
// The time a key decoder needs for its next key: the monotonic clock when
// an escape sequence may be waiting for its end, else 0 without reading it.
double keyDecoderTime(const KeyDecoder& decoder);
// poll() on one descriptor without waiting, retrying EINTR: the revents, 0
// when nothing is ready.
short pollNow(int fd, short events);
// open() retrying EINTR.
int openRetrying(const std::string& path, int flags, mode_t mode = 0);
// close() when fd >= 0. Not retried on EINTR: Linux has closed it by then.
void closeFd(int fd);
// A new open file description of the file open on fd, non-blocking and for
// writing only, so a descriptor shared with the BBS keeps its own flags.
// -1 when the system gives none (sockets, terminals opened exclusively).
int privateOutput(int fd);
// True for a socket.
bool isSocket(int fd);

// Writes all of `bytes` to a blocking descriptor, again after a signal.
// False with errno set when it cannot (ENOSPC for a write that took
// nothing).
bool writeAll(int fd, std::string_view bytes);

#endif  // PLATFORM_POSIX_HELPERS_H_
