// The telnet filter, one byte at a time through a small state machine,
// the option negotiation, the terminal type's sub-negotiation, and the
// output escape.
#include "codecs/telnet.h"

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

// Owes the client `verb` for `option`, on the door's side or the client's,
// in place of whatever the option was owed before.
void owe(TelnetAnswers& owed, bool ourSide, uint8_t verb, uint8_t option) {
  size_t slot = (ourSide ? 0 : 256) + option;
  if (owed.verb[slot] == 0)
    owed.order[owed.count++] = static_cast<uint16_t>(slot);
  owed.verb[slot] = verb;
}

void command(std::string* out, uint8_t verb, uint8_t option) {
  out->push_back(static_cast<char>(kTelnetIac));
  out->push_back(static_cast<char>(verb));
  out->push_back(static_cast<char>(option));
}

// IAC SB TERMINAL-TYPE SEND IAC SE: the request for the name.
void appendTerminalTypeSend(std::string* out) {
  for (uint8_t byte : {kTelnetIac, kTelnetSb, kTelnetTerminalType, kTelnetSend,
                       kTelnetIac, kTelnetSe}) {
    out->push_back(static_cast<char>(byte));
  }
}

// Whether the door speaks an option on its own side, or on the client's.
bool weSpeak(uint8_t option) {
  return option == kTelnetBinary || option == kTelnetEcho ||
         option == kTelnetSuppressGoAhead;
}
bool theySpeak(uint8_t option) {
  return option == kTelnetBinary || option == kTelnetSuppressGoAhead;
}

// The client's WILL or WONT for its terminal type, once the door asks:
// the first agreement is answered with the request for the name.
void negotiateTerminalType(TelnetFilter& filter, bool wantsOn) {
  TerminalTypeAnswer& answer = filter.terminalTypeAnswer;
  bool waiting = answer == TerminalTypeAnswer::kAsked ||
                 answer == TerminalTypeAnswer::kRequested;
  if (wantsOn && answer == TerminalTypeAnswer::kAsked) {
    answer = TerminalTypeAnswer::kRequested;
    filter.owesTerminalTypeSend = true;
  } else if (!wantsOn && waiting) {
    answer = TerminalTypeAnswer::kRefused;
    filter.owesTerminalTypeSend = false;
  }
}

// The client's WILL, WONT, DO or DONT for an option, and the answer it
// needs: only a change that the client starts is answered; an answer to a
// request of the door's is taken as it is.
void negotiate(TelnetFilter& filter, uint8_t verb, uint8_t option) {
  bool asksUs = verb == kTelnetDo || verb == kTelnetDont;
  bool wantsOn = verb == kTelnetDo || verb == kTelnetWill;
  bool terminalType =
      !asksUs && option == kTelnetTerminalType &&
      filter.terminalTypeAnswer != TerminalTypeAnswer::kNotAsked;
  bool spoken = terminalType || (asksUs ? weSpeak(option) : theySpeak(option));
  uint8_t agree = asksUs ? kTelnetWill : kTelnetDo;
  uint8_t refuse = asksUs ? kTelnetWont : kTelnetDont;
  if (!spoken) {
    if (wantsOn)
      owe(filter.owed, asksUs, refuse, option);
    return;  // it is off, as a DONT or WONT wants it
  }
  if (terminalType)
    negotiateTerminalType(filter, wantsOn);
  TelnetOptionState& side = terminalType ? filter.terminalTypeOption
                            : asksUs     ? filter.us[option]
                                         : filter.them[option];
  if (side.asked) {
    side.asked = false;
    side.on = wantsOn;
    return;
  }
  if (side.on == wantsOn)
    return;
  side.on = wantsOn;
  owe(filter.owed, asksUs, wantsOn ? agree : refuse, option);
}

// True while the door waits for the client's terminal type.
bool waitsForTerminalType(const TelnetFilter& filter) {
  return filter.terminalTypeAnswer == TerminalTypeAnswer::kAsked ||
         filter.terminalTypeAnswer == TerminalTypeAnswer::kRequested;
}

// True while the sub-negotiation being read is the terminal type's
// answer the door waits for.
bool readsTerminalType(const TelnetFilter& filter) {
  return filter.subSeen > 0 && filter.subOption == kTelnetTerminalType &&
         waitsForTerminalType(filter);
}

// One parameter byte of a sub-negotiation (an escaped 0xFF included).
void subByte(TelnetFilter& filter, uint8_t byte) {
  if (filter.subSeen == 0) {
    filter.subOption = byte;
    filter.subSeen = 1;
    return;
  }
  if (!readsTerminalType(filter) || filter.subBroken)
    return;
  if (filter.subSeen == 1) {
    filter.subSeen = 2;
    filter.subBroken = byte != kTelnetIs;
    return;
  }
  bool printable = byte >= 0x20 && byte <= 0x7E;
  if (!printable || filter.subName.size() >= kLongestTerminalType) {
    filter.subBroken = true;
    filter.subName.clear();
    return;
  }
  filter.subName.push_back(static_cast<char>(byte));
}

// The end of a sub-negotiation: by IAC SE (`whole`), or cut off by another
// command. A terminal type's answer is taken, or found broken.
void endSub(TelnetFilter& filter, bool whole) {
  if (readsTerminalType(filter)) {
    if (whole && !filter.subBroken && filter.subSeen == 2 &&
        !filter.subName.empty()) {
      filter.terminalTypeAnswer = TerminalTypeAnswer::kNamed;
      filter.terminalType = filter.subName;
    } else {
      filter.terminalTypeAnswer = TerminalTypeAnswer::kBroken;
    }
  }
  filter.subOption = 0;
  filter.subSeen = 0;
  filter.subBroken = false;
  filter.subName.clear();
}

// The byte after an IAC, outside a sub-negotiation.
State afterIac(TelnetFilter& filter, uint8_t byte, std::string* data) {
  switch (byte) {
  case kTelnetIac:
    takeData(filter, byte, data);
    return State::kData;
  case kTelnetSb:
    endSub(filter, false);  // starts afresh
    return State::kSub;
  case kTelnetWill:
  case kTelnetWont:
  case kTelnetDo:
  case kTelnetDont:
    filter.verb = byte;
    return State::kOption;
  default:
    return State::kData;  // NOP, GA, AYT, a stray SE, ...: dropped
  }
}

}  // namespace

std::string telnetOffer(TelnetFilter& filter) {
  std::string offer;
  for (uint8_t option : {kTelnetEcho, kTelnetSuppressGoAhead, kTelnetBinary}) {
    command(&offer, kTelnetWill, option);
    filter.us[option].asked = true;
    if (theySpeak(option)) {
      command(&offer, kTelnetDo, option);
      filter.them[option].asked = true;
    }
  }
  return offer;
}

void telnetAskTerminalType(TelnetFilter& filter, std::string* out) {
  command(out, kTelnetDo, kTelnetTerminalType);
  // The request at once as well: a client that agreed to the option with
  // the BBS before the door took its connection over answers no DO again.
  appendTerminalTypeSend(out);
  filter.terminalTypeOption.asked = true;
  filter.terminalTypeAnswer = TerminalTypeAnswer::kAsked;
}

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
      negotiate(filter, filter.verb, byte);
      filter.state = State::kData;
      break;
    case State::kSub:
      if (byte == kTelnetIac) {
        filter.state = State::kSubCommand;
      } else {
        subByte(filter, byte);
      }
      break;
    case State::kSubCommand:
      if (byte == kTelnetSe) {
        endSub(filter, true);
        filter.state = State::kData;
      } else if (byte == kTelnetIac) {
        subByte(filter, byte);  // an escaped 0xFF of the parameters
        filter.state = State::kSub;
      } else {
        endSub(filter, false);
        filter.state = afterIac(filter, byte, data);
      }
      break;
    }
  }
}

void takeTelnetAnswers(TelnetFilter& filter, std::string* out) {
  TelnetAnswers& owed = filter.owed;
  for (size_t i = 0; i < owed.count; ++i) {
    uint16_t slot = owed.order[i];
    command(out, owed.verb[slot], static_cast<uint8_t>(slot % 256));
    owed.verb[slot] = 0;
  }
  owed.count = 0;
  if (filter.owesTerminalTypeSend) {
    appendTerminalTypeSend(out);
    filter.owesTerminalTypeSend = false;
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
