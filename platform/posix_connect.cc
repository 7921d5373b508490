// Connecting out to a BBS's port: a non-blocking connect, waited for with
// the door's signals let in.
#include "platform/posix_connect.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/posix_helpers.h"
#include "platform/posix_signals.h"

namespace {

// Turns HOST:PORT text into a socket address, then opens a TCP connection to it under a deadline.
// The parser fills a TcpAddress whose family and length the connecting step passes to socket() and
// connect(), so parsing has to succeed first. Both steps report failure through their return
// value, with the reason in *err.
constexpr std::string_view kLocalhost = "localhost";

bool parsePort(std::string_view digits, uint16_t* port) {
  // strtoul would accept a sign or leading spaces, so "+80" is refused here. Five digits cannot
  // overflow it: "70000" gets through and fails the range check below.
  if (digits.empty() || digits.size() > 5 ||
      digits.find_first_not_of("0123456789") != std::string_view::npos) {
    return false;
  }
  unsigned long value = std::strtoul(std::string(digits).c_str(), nullptr, 10);
  if (value == 0 || value > 65535)
    return false;
  *port = static_cast<uint16_t>(value);
  return true;
}

}  // namespace

bool parseTcpAddress(std::string_view text, TcpAddress* address,
                     std::string* err) {
  *address = TcpAddress();
  // The last colon splits, since an IPv6 host has colons of its own: "[::1]:2000" gives "[::1]"
  // and "2000".
  size_t colon = text.rfind(':');
  uint16_t port = 0;
  if (colon == std::string_view::npos ||
      !parsePort(text.substr(colon + 1), &port)) {
    *err = "needs HOST:PORT with a port of 1 to 65535";
    return false;
  }
  std::string host(text.substr(0, colon));
  if (host == kLocalhost)
    host = "127.0.0.1";
  // Brackets alone select IPv6, so a bare "::1" is tried as IPv4 and refused.
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
    auto* six = reinterpret_cast<sockaddr_in6*>(&address->address);
    if (inet_pton(AF_INET6, host.substr(1, host.size() - 2).c_str(),
                  &six->sin6_addr) == 1) {
      six->sin6_family = AF_INET6;
      six->sin6_port = htons(port);
      address->length = sizeof *six;
      return true;
    }
  } else {
    auto* four = reinterpret_cast<sockaddr_in*>(&address->address);
    if (inet_pton(AF_INET, host.c_str(), &four->sin_addr) == 1) {
      four->sin_family = AF_INET;
      four->sin_port = htons(port);
      address->length = sizeof *four;
      return true;
    }
  }
  *err =
      "names no address: HOST is an IPv4 address, an IPv6 address in "
      "brackets or localhost (names are not looked up)";
  return false;
}

int connectWithin(const TcpAddress& address, double seconds,
                  const std::string& label, std::string* err) {
  int fd = socket(address.address.ss_family,
                  SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    *err = posixError(label + ": no socket", errno);
    return -1;
  }
  int r = connect(fd, reinterpret_cast<const sockaddr*>(&address.address),
                  address.length);
  if (r == 0)
    return fd;
  // After EINTR the connection still goes on in the background, so it is waited for like
  // EINPROGRESS, not started again.
  if (errno != EINPROGRESS && errno != EINTR) {
    *err = posixError("cannot connect to " + label, errno);
    closeFd(fd);
    return -1;
  }
  // The connection goes on in the kernel; poll tells when it is made or
  // has failed, and a BBS that never answers is given up on in time.
  double giveUpAt = monotonicSeconds() + seconds;
  for (;;) {
    if (doorSignalPending()) {
      *err = "cannot connect to " + label + ": a signal came first";
      closeFd(fd);
      return -1;
    }
    // Worked out afresh each round, so interrupted waits never add up past the deadline: of 5
    // seconds, a wait broken off after 2 leaves 3.
    double left = giveUpAt - monotonicSeconds();
    if (left <= 0) {
      *err = "cannot connect to " + label + ": no answer within " +
             std::to_string(static_cast<int>(seconds)) + " seconds";
      closeFd(fd);
      return -1;
    }
    pollfd p{fd, POLLOUT, 0};
    int ready = pollWithSignals(&p, 1, left);
    // Ready means only that the attempt has ended; a refused connection wakes the poll too.
    if (ready > 0)
      break;
    if (ready < 0 && errno != EINTR) {
      *err = posixError("cannot connect to " + label, errno);
      closeFd(fd);
      return -1;
    }
  }
  int error = 0;
  socklen_t length = sizeof error;
  // SO_ERROR holds the outcome of the attempt, 0 when the connection was made.
  if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
    error = errno;
  if (error != 0) {
    *err = posixError("cannot connect to " + label, error);
    closeFd(fd);
    return -1;
  }
  // The caller now owns the descriptor and must close it.
  return fd;
}
