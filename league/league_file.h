// The league file LEAGUE.CFG that the sysop keeps: the league's name, this
// board's name and FidoNet address, the folders the mailer sends from and
// receives into, and the roster of member boards with their public keys.
// Parsed from its text here; nothing is read or written.
#ifndef LEAGUE_LEAGUE_FILE_H_
#define LEAGUE_LEAGUE_FILE_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

constexpr const char* kLeagueFilePath = "LEAGUE.CFG";

// Bounds of what a league file, and a packet, may hold.
constexpr size_t kLongestLeagueFile = 256 * 1024;  // bytes
constexpr size_t kMostMembers = 500;               // boards on a roster
constexpr size_t kLongestLeagueName = 60;          // bytes of UTF-8
constexpr size_t kLongestBoardName = 30;           // bytes of UTF-8

// An Ed25519 public key.
constexpr size_t kPublicKeySize = 32;
using PublicKey = std::array<uint8_t, kPublicKeySize>;

// A FidoNet address zone:net/node.point. Every part 0 to 32767, the zone
// from 1.
struct FidoAddress {
  int zone = 0;
  int net = 0;
  int node = 0;
  int point = 0;
  bool operator==(const FidoAddress&) const = default;
};

// Reads "1:100/2", "1:100/2.5" or either with "@domain" (the domain is
// left off: a league's boards are told apart by the rest). False for
// anything else.
bool parseFidoAddress(std::string_view text, FidoAddress* address);
// "1:100/2", or "1:100/2.5" for a point.
std::string addressText(const FidoAddress& address);
// The name of the folder a board's outbound packets wait in:
// "zone.net.node.point", as "1.100.2.0".
std::string addressFolder(const FidoAddress& address);

struct LeagueMember {
  FidoAddress address;
  PublicKey publicKey{};
};

struct LeagueConfig {
  std::string league;     // the league's name, UTF-8, blanks trimmed
  std::string boardName;  // this board's name, UTF-8
  FidoAddress address;    // this board's
  bool addressGiven = false;
  std::string outbound = "league/out";  // the mailer sends from here
  std::string inbound = "league/in";    // and receives into here
  std::vector<LeagueMember> members;    // every board, this one too or not
};

// Reads the league file's text: lines "key = value" (league, board,
// address, outbound, inbound, and one "member = ADDRESS PUBLICKEY" line
// per board, the key in 64 hex digits); blank lines and lines from "#"
// are comments. False + *err naming the line for a line it cannot read,
// an unknown key, a value out of bounds, a board listed twice or more than
// kMostMembers of them.
bool parseLeagueFile(std::string_view text, LeagueConfig* config,
                     std::string* err);

// What a sync still needs of a parsed league file: "" when nothing, else
// which of the league's name, the board's name and its address is missing.
std::string leagueFileGaps(const LeagueConfig& config);

// The roster's key of a board; null when it is not on the roster.
const PublicKey* memberKey(const LeagueConfig& config,
                           const FidoAddress& address);

// The line "member = ADDRESS KEY" for this board, for the coordinator;
// ADDRESS stands as "YOUR-ADDRESS" while the league file gives none.
std::string memberLine(const LeagueConfig& config, const PublicKey& key);

// The text of a new league file: the items to fill in, the folders at
// their defaults, and where the roster's lines go.
std::string leagueFileTemplate();

// The league's files are read a line at a time, and a fault names its
// line: "PATH line N: why".
struct NumberedLines {
  std::string_view rest;  // the text not yet read
  std::string_view path;
  int number = 0;  // of the line last read
};

// The text up to the next "\n" (without it), taken off the front of the
// rest; false when nothing is left.
bool nextLine(NumberedLines* lines, std::string_view* line);

// Puts "PATH line N: why" in *err for the line last read; always false.
bool failAtLine(const NumberedLines& lines, const std::string& why,
                std::string* err);

// Bytes as lower-case hex digits, two a byte, and back: parseHex is false
// unless the text is exactly 2 x size hex digits.
std::string hexText(const uint8_t* bytes, size_t size);
bool parseHex(std::string_view text, uint8_t* bytes, size_t size);

#endif  // LEAGUE_LEAGUE_FILE_H_
