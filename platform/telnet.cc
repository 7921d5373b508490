// The telnet input filter, one byte at a time through a small state
// machine, and the output escape.
#include "platform/telnet.h"

#include <string>
#include <string_view>

namespace {

using State = TelnetFilter::State;

void takeData(TelnetFilter& filter, uint8_t byte, std::string* data) {
  // Telnet sends Enter as CR NUL or CR LF; the door wants the CR alone.
  if (filter.afterCr && (byte == '\0' || byte == '\n')) {
    filter.afterCr = false;
    return;
  }
  filter.afterCr = byte == '\r';
  data->push_back(static_cast<char>(byte));
}

// The byte after an IAC, outside a sub-negotiation.
State afterIac(TelnetFilter& filter, uint8_t byte, std::string* data) {
  switch (byte) {
  case kTelnetIac:
    takeData(filter, byte, data);
    return State::kData;
  case kTelnetSb:
    return State::kSub;
  case kTelnetWill:
  case kTelnetWont:
  case kTelnetDo:
  case kTelnetDont:
    return State::kOption;
  default:
    return State::kData;  // NOP, GA, AYT, a stray SE, ...: dropped
  }
}

}  // namespace

void telnetFilterInput(TelnetFilter& filter, std::string_view input,
                       std::string* data) {
  for (char c : input) {
    auto byte = static_cast<uint8_t>(c);
    switch (filter.state) {
    case State::kData:
      if (byte == kTelnetIac) {
        filter.state = State::kCommand;
      } else {
        takeData(filter, byte, data);
      }
      break;
    case State::kCommand:
      filter.state = afterIac(filter, byte, data);
      break;
    case State::kOption:
      filter.state = State::kData;  // the option byte goes with it
      break;
    case State::kSub:
      if (byte == kTelnetIac)
        filter.state = State::kSubCommand;
      break;
    case State::kSubCommand:
      if (byte == kTelnetSe) {
        filter.state = State::kData;
      } else if (byte == kTelnetIac) {
        filter.state = State::kSub;  // an escaped 0xFF of the parameters
      } else {
        filter.state = afterIac(filter, byte, data);
      }
      break;
    }
  }
}

std::string telnetEscapeOutput(std::string_view data) {
  std::string out;
  out.reserve(data.size());
  for (char c : data) {
    out.push_back(c);
    if (static_cast<uint8_t>(c) == kTelnetIac)
      out.push_back(c);
  }
  return out;
}
