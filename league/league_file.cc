// Reading the league file's lines.
#include "league/league_file.h"

#include <charconv>

namespace {

// Five digits long, which addressPart relies on for its length limit.
constexpr int kLargestAddressPart = 32767;

// Returns a view into the same text, empty when there is nothing but blanks. Dropping "\r" lets
// files with CRLF line ends read like the others.
std::string_view trimmed(std::string_view text) {
  size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos)
    return {};
  size_t last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

// A whole number 0..kLargestAddressPart, all of `text`.
bool addressPart(std::string_view text, int* value) {
  // Five digits cannot overflow an int. The limit also counts leading zeros, so "00001" passes and
  // "000001" does not.
  if (text.empty() || text.size() > 5)
    return false;
  const char* end = text.data() + text.size();
  auto [stop, fault] = std::from_chars(text.data(), end, *value);
  // from_chars stops quietly at the first character that is no digit, so "12x" is caught only by
  // comparing stop with end. It also accepts a minus sign, hence the check against zero. The value
  // may have been written even when the result is false.
  return fault == std::errc() && stop == end && *value >= 0 &&
         *value <= kLargestAddressPart;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}

bool isOnRoster(const LeagueConfig& config, const FidoAddress& address) {
  return memberKey(config, address) != nullptr;
}

}  // namespace

// Reads zone:net/node with an optional .point and an optional @domain, which is dropped. On
// failure the caller's address stays as it was.
bool parseFidoAddress(std::string_view text, FidoAddress* address) {
  // Without an '@', find gives npos and substr keeps the whole text.
  text = text.substr(0, text.find('@'));
  size_t colon = text.find(':');
  size_t slash = text.find('/');
  if (colon == std::string_view::npos || slash == std::string_view::npos ||
      slash < colon) {
    return false;
  }
  std::string_view node = text.substr(slash + 1);
  // A missing point counts as 0, so "1:100/1" and "1:100/1.0" give the same address.
  std::string_view point = "0";
  // The split is at the first dot; in "1.2.3" the point becomes "2.3", which addressPart refuses.
  if (size_t dot = node.find('.'); dot != std::string_view::npos) {
    point = node.substr(dot + 1);
    node = node.substr(0, dot);
  }
  FidoAddress read;
  // In "1:100/1" the colon is at 1 and the slash at 5, so the net is the 5 - 1 - 1 = 3 characters
  // "100". The zone must be at least 1, while net, node and point may be 0.
  if (!addressPart(text.substr(0, colon), &read.zone) || read.zone < 1 ||
      !addressPart(text.substr(colon + 1, slash - colon - 1), &read.net) ||
      !addressPart(node, &read.node) || !addressPart(point, &read.point)) {
    return false;
  }
  *address = read;
  return true;
}

std::string addressText(const FidoAddress& address) {
  std::string text = std::to_string(address.zone) + ":" +
                     std::to_string(address.net) + "/" +
                     std::to_string(address.node);
  // Point 0 is left out, and parseFidoAddress puts it back when it reads the text.
  if (address.point != 0)
    text += "." + std::to_string(address.point);
  return text;
}

std::string addressFolder(const FidoAddress& address) {
  return std::to_string(address.zone) + "." + std::to_string(address.net) +
         "." + std::to_string(address.node) + "." +
         std::to_string(address.point);
}

// Everything is gathered in a local config that replaces the caller's only after the last line has
// passed. Of a repeated key the last value counts, except that member lines add up. Missing
// settings are no error here; leagueFileGaps reports them.
bool parseLeagueFile(std::string_view text, LeagueConfig* config,
                     std::string* err) {
  LeagueConfig read;
  NumberedLines lines{text, kLeagueFilePath};
  std::string_view line;
  while (nextLine(&lines, &line)) {
    auto fail = [&](const std::string& why) {
      return failAtLine(lines, why, err);
    };
    line = trimmed(line);
    // A '#' opens a comment only at the start of a line; further on it belongs to the value.
    if (line.empty() || line[0] == '#')
      continue;
    // Only the first '=' divides, so a value may contain more of them.
    size_t equals = line.find('=');
    if (equals == std::string_view::npos)
      return fail("no \"key = value\"");
    std::string_view key = trimmed(line.substr(0, equals));
    std::string_view value = trimmed(line.substr(equals + 1));
    if (key == "league" || key == "board") {
      size_t longest = key == "league" ? kLongestLeagueName : kLongestBoardName;
      if (value.size() > longest) {
        return fail(std::string(key) + " is longer than " +
                    std::to_string(longest) + " bytes");
      }
      (key == "league" ? read.league : read.boardName) = std::string(value);
    } else if (key == "address") {
      // An empty address is accepted and counts as not given, because the template leaves it
      // blank.
      read.addressGiven = !value.empty();
      if (read.addressGiven && !parseFidoAddress(value, &read.address))
        return fail("no FidoNet address (zone:net/node): " +
                    std::string(value));
    } else if (key == "outbound" || key == "inbound") {
      // An empty folder is refused, but leaving the line out keeps the folder LeagueConfig starts
      // with.
      if (value.empty())
        return fail(std::string(key) + " names no folder");
      (key == "outbound" ? read.outbound : read.inbound) = std::string(value);
    } else if (key == "member") {
      size_t blank = value.find_first_of(" \t");
      LeagueMember member;
      // The test for a missing blank must stay first: substr at npos would throw.
      if (blank == std::string_view::npos ||
          !parseFidoAddress(value.substr(0, blank), &member.address) ||
          !parseHex(trimmed(value.substr(blank)), member.publicKey.data(),
                    member.publicKey.size())) {
        return fail("no \"member = ADDRESS KEY\" (a key of 64 hex digits)");
      }
      // memberKey returns the first match, so the key on a second line for the same address would
      // never be found.
      if (isOnRoster(read, member.address))
        return fail(addressText(member.address) + " is on the roster twice");
      // Checked before the push, so exactly kMostMembers members still fit.
      if (read.members.size() == kMostMembers) {
        return fail("more than " + std::to_string(kMostMembers) + " members");
      }
      read.members.push_back(member);
    } else {
      return fail("unknown key " + std::string(key));
    }
  }
  *config = std::move(read);
  return true;
}

// Returns an empty string when nothing is missing, otherwise one sentence that ends, for example,
// in "gives no league, address".
std::string leagueFileGaps(const LeagueConfig& config) {
  std::string gaps;
  auto add = [&gaps](const char* what) {
    gaps += gaps.empty() ? "" : ", ";
    gaps += what;
  };
  if (config.league.empty())
    add("league");
  if (config.boardName.empty())
    add("board");
  if (!config.addressGiven)
    add("address");
  return gaps.empty() ? "" : std::string(kLeagueFilePath) + " gives no " + gaps;
}

// The pointer leads into config.members and holds only as long as that list is neither changed nor
// destroyed; it is null for an address not on the roster.
const PublicKey* memberKey(const LeagueConfig& config,
                           const FidoAddress& address) {
  for (const LeagueMember& member : config.members) {
    if (member.address == address)
      return &member.publicKey;
  }
  return nullptr;
}

std::string memberLine(const LeagueConfig& config, const PublicKey& key) {
  // The placeholder has no colon, so parseLeagueFile refuses the line until a real address is put
  // in.
  std::string address =
      config.addressGiven ? addressText(config.address) : "YOUR-ADDRESS";
  return "member = " + address + " " + hexText(key.data(), key.size());
}

// The text parses as it stands: the three blank settings are allowed, and the sample member line
// is a comment.
std::string leagueFileTemplate() {
  return "# The league file of PELKORN OIL. Fill in the league's name, this\n"
         "# board's name and its FidoNet address, then add one member line\n"
         "# for every board of the league (this one too), as the league's\n"
         "# coordinator sends them.\n"
         "league = \n"
         "board = \n"
         "address = \n"
         "# The folder the mailer sends from (one folder per member board\n"
         "# is made in it) and the one it receives into.\n"
         "outbound = league/out\n"
         "inbound = league/in\n"
         "# member = 1:100/1 <the board's public key, 64 hex digits>\n";
}

std::string hexText(const uint8_t* bytes, size_t size) {
  constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(size * 2);
  for (size_t i = 0; i < size; ++i) {
    // The high half of the byte comes first, so 0x3A gives "3a", the order parseHex expects.
    text += kDigits[bytes[i] >> 4];
    text += kDigits[bytes[i] & 0x0F];
  }
  return text;
}

bool parseHex(std::string_view text, uint8_t* bytes, size_t size) {
  // The exact length keeps both indexes below inside the text.
  if (text.size() != size * 2)
    return false;
  for (size_t i = 0; i < size; ++i) {
    int high = hexDigit(text[2 * i]);
    int low = hexDigit(text[2 * i + 1]);
    // A bad digit ends the reading at once, with the bytes before it already written.
    if (high < 0 || low < 0)
      return false;
    bytes[i] = static_cast<uint8_t>(high << 4 | low);
  }
  return true;
}

// A blank line is handed out as an empty one and counted, which keeps the numbers true to the
// file. A newline at the very end adds no further line: "a\n\nb\n" gives "a", "" and "b".
bool nextLine(NumberedLines* lines, std::string_view* line) {
  if (lines->rest.empty())
    return false;
  size_t end = lines->rest.find('\n');
  *line = lines->rest.substr(0, end);
  lines->rest = end == std::string_view::npos ? std::string_view{}
                                              : lines->rest.substr(end + 1);
  ++lines->number;
  return true;
}

// Returns false every time, so a parser can report and leave in one statement. The number is that
// of the line nextLine handed out last.
bool failAtLine(const NumberedLines& lines, const std::string& why,
                std::string* err) {
  *err = std::string(lines.path) + " line " + std::to_string(lines.number) +
         ": " + why;
  return false;
}
