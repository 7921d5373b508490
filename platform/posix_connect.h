// Connecting out to a BBS that waits for its door on a TCP port, as the
// line "tcp:HOST:PORT" asks. HOST is an address, never a name to look up:
// no wait on a name server can hold the caller up.
#ifndef PLATFORM_POSIX_CONNECT_H_
#define PLATFORM_POSIX_CONNECT_H_

#include <sys/socket.h>

#include <string>
#include <string_view>

// How long a connection may take before the door gives up on it.
constexpr double kConnectSeconds = 5.0;

struct TcpAddress {
  sockaddr_storage address{};
  socklen_t length = 0;
};

// Reads "HOST:PORT": HOST an IPv4 address, an IPv6 address in brackets
// ("[::1]:2000") or "localhost" (127.0.0.1); PORT 1 to 65535. False + *err
// saying what is wrong.
bool parseTcpAddress(std::string_view text, TcpAddress* address,
                     std::string* err);

// Connects to the address within `seconds`; a door signal gives up at once.
// The connected socket, non-blocking and close-on-exec, or -1 + *err naming
// `label` ("refused", no answer in time).
int connectWithin(const TcpAddress& address, double seconds,
                  const std::string& label, std::string* err);

#endif  // PLATFORM_POSIX_CONNECT_H_
