// Telnet on the caller's line: taking the protocol's commands out of what a
// raw telnet connection brings in, and the one escape the door's output
// needs. A filter only: the door negotiates nothing and answers nothing, as
// the BBS has settled the connection's options before it starts the door.
#ifndef PLATFORM_TELNET_H_
#define PLATFORM_TELNET_H_

#include <cstdint>
#include <string>
#include <string_view>

// The telnet bytes the filter knows by name.
constexpr uint8_t kTelnetIac = 255;   // "interpret as command"
constexpr uint8_t kTelnetDont = 254;  // DONT option
constexpr uint8_t kTelnetDo = 253;    // DO option
constexpr uint8_t kTelnetWont = 252;  // WONT option
constexpr uint8_t kTelnetWill = 251;  // WILL option
constexpr uint8_t kTelnetSb = 250;    // start of a sub-negotiation
constexpr uint8_t kTelnetSe = 240;    // end of a sub-negotiation

// Where the filter stands in the byte stream; kept between reads, so a
// command or a sub-negotiation split across them is still removed whole.
struct TelnetFilter {
  enum class State : uint8_t {
    kData,        // ordinary bytes
    kCommand,     // after IAC
    kOption,      // after IAC WILL, WONT, DO or DONT: the option byte
    kSub,         // inside IAC SB ... IAC SE
    kSubCommand,  // after IAC inside a sub-negotiation
  };
  State state = State::kData;
  bool afterCr = false;  // the last data byte was CR
};

// Appends the data bytes among `input` to *data. Removed: IAC WILL, WONT,
// DO and DONT with their option byte, every sub-negotiation from IAC SB to
// IAC SE, and every other two-byte command IAC x. IAC IAC is one data byte
// 0xFF. A NUL or LF straight after a CR (the telnet form of Enter) is
// dropped. Inside a sub-negotiation IAC IAC stays part of it, and IAC
// followed by any byte x other than SE ends it and counts as the command
// IAC x, so a client that forgets SE loses no keys after its next command.
void telnetFilterInput(TelnetFilter& filter, std::string_view input,
                       std::string* data);

// The bytes that carry `data` over telnet: every 0xFF doubled.
std::string telnetEscapeOutput(std::string_view data);

#endif  // PLATFORM_TELNET_H_
