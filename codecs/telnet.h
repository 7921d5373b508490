// Telnet on the caller's line, when the door itself holds the connection:
// the options it offers at the start, the answers to what the client asks,
// the client's terminal type when the door asks for it, taking the
// protocol's commands out of the input, and the one escape the output
// needs.
#ifndef CODECS_TELNET_H_
#define CODECS_TELNET_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The telnet bytes the door knows by name.
constexpr uint8_t kTelnetIac = 255;   // "interpret as command"
constexpr uint8_t kTelnetDont = 254;  // DONT option
constexpr uint8_t kTelnetDo = 253;    // DO option
constexpr uint8_t kTelnetWont = 252;  // WONT option
constexpr uint8_t kTelnetWill = 251;  // WILL option
constexpr uint8_t kTelnetSb = 250;    // start of a sub-negotiation
constexpr uint8_t kTelnetSe = 240;    // end of a sub-negotiation

// The options the door speaks.
constexpr uint8_t kTelnetBinary = 0;           // 8-bit data both ways
constexpr uint8_t kTelnetEcho = 1;             // the door echoes (it shows
                                               // what it wants), the client
                                               // does not
constexpr uint8_t kTelnetSuppressGoAhead = 3;  // character at a time
constexpr uint8_t kTelnetTerminalType = 24;    // the client names its
                                               // terminal, when asked

// The terminal type's sub-negotiation: IAC SB TERMINAL-TYPE SEND IAC SE
// asks, IAC SB TERMINAL-TYPE IS name IAC SE answers.
constexpr uint8_t kTelnetIs = 0;
constexpr uint8_t kTelnetSend = 1;
// The longest terminal type taken, the bound of the names telnet allows;
// a longer one is no name.
constexpr size_t kLongestTerminalType = 40;

// What the client has said of its terminal type.
enum class TerminalTypeAnswer : uint8_t {
  kNotAsked,   // the door does not ask: the option is refused as ever
  kAsked,      // DO TERMINAL-TYPE went out, no answer yet
  kRequested,  // the client will: SEND went out, no name yet
  kRefused,    // the client won't
  kNamed,      // the name came
  kBroken,     // what came is no name: too long, not IS, a byte that is
               // no printable ASCII, or cut off by another command
};

// One side of one option: whether it is on, and whether a request of ours
// waits for its answer. Only a change of state is ever answered, so two
// ends can never bounce an option between them.
struct TelnetOptionState {
  bool on = false;
  bool asked = false;
};

// The answers the filter owes the client, each an option command IAC verb
// option: at most one per option on each side, in the order they came up.
// A later change of an option replaces the answer it still owes, so the
// latest state is what the client hears and a client that keeps asking,
// and never reads, cannot make the queue grow.
struct TelnetAnswers {
  // Both sides of every option.
  static constexpr size_t kMost = size_t{2} * 256;
  std::array<uint8_t, kMost> verb{};    // by side * 256 + option; 0: none
  std::array<uint16_t, kMost> order{};  // the slots owed, first first
  size_t count = 0;
};

// Where the filter stands in the byte stream and what is agreed; kept
// between reads, so a command or a sub-negotiation split across them is
// still removed whole.
struct TelnetFilter {
  enum class State : uint8_t {
    kData,        // ordinary bytes
    kCommand,     // after IAC
    kOption,      // after IAC WILL, WONT, DO or DONT: the option byte
    kSub,         // inside IAC SB ... IAC SE
    kSubCommand,  // after IAC inside a sub-negotiation
  };
  State state = State::kData;
  uint8_t verb = 0;      // the WILL, WONT, DO or DONT before an option
  bool afterCr = false;  // the last data byte was CR
  // Indexed by option code 0-3: what the door does (us) and what the
  // client does (them).
  std::array<TelnetOptionState, 4> us{};
  std::array<TelnetOptionState, 4> them{};
  TelnetAnswers owed;  // answers not handed out yet

  // The client's terminal type: the option on the client's side, what it
  // has said, its name (at most kLongestTerminalType bytes), and whether
  // the request for it is owed (it goes out once, after the answers).
  TelnetOptionState terminalTypeOption;
  TerminalTypeAnswer terminalTypeAnswer = TerminalTypeAnswer::kNotAsked;
  std::string terminalType;
  bool owesTerminalTypeSend = false;

  // The sub-negotiation being read: its bytes so far (the option, then its
  // parameters; the count stops at 2), and a terminal type's name as it
  // comes. Only a terminal type the door waits for is kept, within its
  // bound; every other sub-negotiation is passed over.
  uint8_t subOption = 0;
  uint8_t subSeen = 0;
  bool subBroken = false;
  std::string subName;
};

// The door's opening: WILL ECHO, WILL SUPPRESS-GO-AHEAD, DO
// SUPPRESS-GO-AHEAD, WILL BINARY and DO BINARY, noted as asked.
std::string telnetOffer(TelnetFilter& filter);

// Asks the client for its terminal type from now on: appends IAC DO
// TERMINAL-TYPE and the request for the name (SEND) to *out. When the
// client agrees, the request is owed once more, for a client that took
// the first for too early; the first name that comes is kept, and only
// that one.
void telnetAskTerminalType(TelnetFilter& filter, std::string* out);

// Appends the data bytes among `input` to *data, and notes the answers the
// client's negotiation calls for among those owed. Removed: IAC WILL, WONT, DO
// and DONT with their option byte, every sub-negotiation from IAC SB to
// IAC SE, and every other two-byte command IAC x. IAC IAC is one data byte
// 0xFF. A NUL or LF straight after a CR (the telnet form of Enter) is
// dropped. Inside a sub-negotiation IAC IAC stays part of it, and IAC
// followed by any byte x other than SE ends it and counts as the command
// IAC x, so a client that forgets SE loses no keys after its next command.
// An option the door does not speak is refused (WONT or DONT); one it
// speaks is agreed to once, and an answer to a request of its own is taken
// without another answer.
void telnetFilterInput(TelnetFilter& filter, std::string_view input,
                       std::string* data);

// True when answers are owed.
inline bool telnetOwesAnswers(const TelnetFilter& filter) {
  return filter.owed.count > 0 || filter.owesTerminalTypeSend;
}
// Appends the answers owed to *out, in their order, and owes none; at most
// three bytes for each side of each option, and the terminal type's
// request after them.
void takeTelnetAnswers(TelnetFilter& filter, std::string* out);

// The bytes that carry `data` over telnet: every 0xFF doubled.
std::string telnetEscapeOutput(std::string_view data);

#endif  // CODECS_TELNET_H_
