// Packets and the state file in JSON. nlohmann::json is used without its
// exceptions: parsing gives a discarded value on a fault, dumping replaces
// a broken UTF-8 sequence, and every value is looked at before it is read.
#include "league/league_json.h"

#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <utility>
#include <vector>

#include "codecs/cp437.h"

namespace {

using Json = nlohmann::json;

// Converts snapshots and the kept state to JSON text and back, turning names between code page 437
// in memory and UTF-8 in the text. Packets and state lines share the same snapshot writer and
// reader, so a change to a snapshot's fields alters both formats. A packet's signature covers the
// body as dumped, and the reader dumps the parsed body again to check it, so both sides must
// produce the same bytes. Decoders build their result in a local value and hand it over only when
// everything has been accepted.
constexpr std::string_view kStateFormat = "pelkorn-league-state-1";
// A name's UTF-8 takes at most three bytes for each code page 437 byte.
constexpr size_t kLongestNameText = 3 * kNameFieldWidth;
// 90 bytes, so a name of 30 characters passes even when each takes three bytes.
constexpr size_t kLongestBoardNameText = 3 * kLongestBoardName;
// A signature is written as hex, two digits a byte.
constexpr size_t kLongestSignature = 2 * kSignatureSize;

std::string dumped(const Json& value) {
  // Compact and with non-ASCII characters left as UTF-8. Signing and checking both go through
  // here, so any change to these arguments changes the signed bytes and makes packets from boards
  // without the change fail.
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

Json parsed(std::string_view text) {
  return Json::parse(text.begin(), text.end(), nullptr, false);
}

// A whole number lo..hi; false for anything else (a fraction, a string).
bool integerOf(const Json& value, long long lo, long long hi, long long* out) {
  // The unsigned case must come first, because is_number_integer is true for unsigned values as
  // well. A value such as 9223372036854775808 is compared while still unsigned; converted first,
  // it would turn negative. `hi` must therefore not be negative.
  if (value.is_number_unsigned()) {
    auto u = value.get<uint64_t>();
    if (u > static_cast<uint64_t>(hi))
      return false;
    *out = static_cast<long long>(u);
  } else if (value.is_number_integer()) {
    *out = value.get<int64_t>();
  } else {
    // Digits too many for 64 bits are parsed as a floating-point number and so end here too.
    return false;
  }
  return *out >= lo && *out <= hi;
}

// The member of an object; null when the object has none, or is none.
const Json* memberOf(const Json& object, const char* key) {
  if (!object.is_object())
    return nullptr;
  auto found = object.find(key);
  // The pointer leads into `object`, so it holds only while that value lives and is not changed.
  return found == object.end() ? nullptr : &*found;
}

bool textOf(const Json& object, const char* key, size_t longest,
            std::string* out) {
  const Json* value = memberOf(object, key);
  if (value == nullptr || !value->is_string())
    return false;
  const auto& text = value->get_ref<const std::string&>();
  // The length is checked before the copy, and *out is left alone on every failure.
  if (text.size() > longest)
    return false;
  *out = text;
  return true;
}

bool numberOf(const Json& object, const char* key, long long lo, long long hi,
              long long* out) {
  const Json* value = memberOf(object, key);
  return value != nullptr && integerOf(*value, lo, hi, out);
}

Json callersJson(const std::vector<LeagueCaller>& callers) {
  Json list = Json::array();
  for (const LeagueCaller& caller : callers) {
    // One row is the name followed by the amounts, level 1 first, the shape callersOf demands.
    Json row = Json::array();
    row.push_back(cp437ToUtf8(caller.name));
    for (long long money : caller.best)
      row.push_back(money);
    list.push_back(std::move(row));
  }
  return list;
}

bool callersOf(const Json& object, const char* key,
               std::vector<LeagueCaller>* callers, std::string* why) {
  const Json* list = memberOf(object, key);
  if (list == nullptr || !list->is_array()) {
    *why = std::string("no list \"") + key + "\"";
    return false;
  }
  // Checked before the reserve, so the length of the list in the text cannot ask for more room
  // than a full board needs.
  if (list->size() > kMostCallersPerBoard) {
    *why = std::to_string(list->size()) + " callers, more than " +
           std::to_string(kMostCallersPerBoard);
    return false;
  }
  callers->clear();
  callers->reserve(list->size());
  for (const Json& row : *list) {
    LeagueCaller caller;
    // The order of the tests matters: row[0] may be looked at only once the row is known to be an
    // array with the name and 8 amounts, 9 entries in all.
    bool whole =
        row.is_array() && row.size() == 1 + caller.best.size() &&
        row[0].is_string() &&
        row[0].get_ref<const std::string&>().size() <= kLongestNameText;
    // Stops at the first amount that does not fit, which leaves `whole` false for the test below.
    for (size_t l = 0; whole && l < caller.best.size(); ++l)
      whole = integerOf(row[1 + l], 0, kMostMoney, &caller.best[l]);
    if (!whole) {
      *why = "a caller that is no [name, 8 amounts of 0 to " +
             std::to_string(kMostMoney) + " dollars]";
      return false;
    }
    // The name goes through leagueCallerName as the names from the score file do, so both sources
    // give the same form for comparing.
    caller.name =
        leagueCallerName(utf8ToCp437(row[0].get_ref<const std::string&>()));
    callers->push_back(std::move(caller));
  }
  canonicalCallers(callers);
  return true;
}

Json snapshotJson(const Snapshot& snapshot) {
  // The order of the fields here has no effect on the text, since nlohmann::json keeps an object's
  // keys sorted.
  return {{"board", addressText(snapshot.board)},
          {"name", cp437ToUtf8(snapshot.boardName)},
          {"week", snapshot.week},
          {"sequence", snapshot.sequence},
          {"callers", callersJson(snapshot.callers)}};
}

// The snapshot's fields of a packet's body or a state line.
bool snapshotOf(const Json& object, Snapshot* snapshot, std::string* why) {
  std::string board, name;
  Snapshot read;
  // The longest address, "32767:32767/32767.32767", takes 23 bytes; the rest of the 40 leaves room
  // for an "@domain", which the parser drops.
  if (!textOf(object, "board", 40, &board) ||
      !parseFidoAddress(board, &read.board)) {
    *why = "no board address";
    return false;
  }
  if (!textOf(object, "name", kLongestBoardNameText, &name)) {
    *why = "no board name of at most " + std::to_string(kLongestBoardName) +
           " letters";
    return false;
  }
  read.boardName = leagueBoardName(utf8ToCp437(name));
  // A name with nothing left after conversion is replaced by the board's address, so tables still
  // have something to show.
  if (read.boardName.empty())
    read.boardName = addressText(read.board);
  constexpr long long kMost = std::numeric_limits<long long>::max();
  // A sequence starts from 1 here, while the state's own sequence may be 0, the value before any
  // packet was made.
  if (!numberOf(object, "week", 0, kMost, &read.week) ||
      !numberOf(object, "sequence", 1, kMost, &read.sequence)) {
    *why = "no whole week and sequence";
    return false;
  }
  // `read` is moved out only after this last check, so a failure leaves *snapshot untouched.
  if (!callersOf(object, "callers", &read.callers, why))
    return false;
  *snapshot = std::move(read);
  return true;
}

Json ownJson(const OwnWeek& own) {
  return {{"week", own.week},
          {"lastRead", callersJson(own.lastRead)},
          {"carried", callersJson(own.carried)},
          {"resetSeen", own.resetSeen}};
}

bool ownOf(const Json& object, OwnWeek* own, std::string* why) {
  const Json* reset = memberOf(object, "resetSeen");
  // Week -1 is allowed because ownWeekCallers takes a negative week to mean that no week has been
  // started. Fields already read stay in *own on a failure, so the caller must then discard it.
  if (!numberOf(object, "week", -1, std::numeric_limits<long long>::max(),
                &own->week) ||
      reset == nullptr || !reset->is_boolean()) {
    *why = "no week of its own";
    return false;
  }
  own->resetSeen = reset->get<bool>();
  return callersOf(object, "lastRead", &own->lastRead, why) &&
         callersOf(object, "carried", &own->carried, why);
}

}  // namespace

std::string encodePacket(std::string_view league, const Snapshot& snapshot,
                         const KeyPair& keys) {
  Json body = snapshotJson(snapshot);
  // The league's name is added before the signing, so it is covered by the signature. Sorted, the
  // body's keys run board, callers, league, name, sequence, week.
  body["league"] = std::string(league);
  // The text to sign has to be made before the body is moved into the packet below.
  std::string signedText = std::string(kSignedPrefix) + dumped(body);
  Json packet = {{"format", kPacketFormat},
                 {"body", std::move(body)},
                 {"signature", signText(signedText, keys)}};
  return dumped(packet) + "\n";
}

bool decodePacket(std::string_view bytes, const LeagueConfig& config,
                  Snapshot* snapshot, std::string* reason) {
  // The size is tested before parsing, so an overlong packet costs no parse.
  if (bytes.size() > kLongestPacket) {
    *reason =
        "too large: more than " + std::to_string(kLongestPacket) + " bytes";
    return false;
  }
  Json packet = parsed(bytes);
  if (packet.is_discarded()) {
    *reason = "not valid JSON";
    return false;
  }
  std::string format, signature, league, board;
  const Json* body = memberOf(packet, "body");
  // The tests run left to right, and the last ones make sure that *body is an object before its
  // members are read.
  if (!textOf(packet, "format", 40, &format) || format != kPacketFormat ||
      body == nullptr || !body->is_object() ||
      !textOf(packet, "signature", kLongestSignature, &signature)) {
    *reason = "no league packet of this door";
    return false;
  }
  // Compared byte for byte with the configured name, so a difference in case or spacing makes it
  // another league.
  if (!textOf(*body, "league", 4 * kLongestLeagueName, &league) ||
      league != config.league) {
    *reason = "of another league";
    return false;
  }
  FidoAddress from;
  if (!textOf(*body, "board", 40, &board) || !parseFidoAddress(board, &from)) {
    *reason = "from no board address";
    return false;
  }
  // The sender named in the body only selects which key to check with; the signature below has to
  // confirm it.
  const PublicKey* key = memberKey(config, from);
  if (key == nullptr) {
    *reason = "from " + addressText(from) + ", a board not on the roster";
    return false;
  }
  // The body is dumped again from what was parsed, so blanks and key order in the arriving text do
  // not matter, while a changed value does. Members of the body that snapshotOf does not read are
  // covered as well.
  if (!signatureHolds(std::string(kSignedPrefix) + dumped(*body), signature,
                      *key)) {
    *reason = "badly signed: not by " + addressText(from) + "'s key";
    return false;
  }
  std::string why;
  // The remaining fields are read only once the signature holds, so "malformed" is reported only
  // for packets that the named board's key signed.
  if (!snapshotOf(*body, snapshot, &why)) {
    *reason = "malformed: " + why;
    return false;
  }
  return true;
}

std::string encodeLeagueState(const LeagueState& state) {
  Json head = {{"format", kStateFormat},
               {"league", state.league},
               {"sequence", state.sequence},
               {"own", ownJson(state.own)}};
  // Line ends within strings are escaped by the dump, so each value stays on one line and the
  // reader can split at "\n".
  std::string text = dumped(head) + "\n";
  for (const auto& [address, snapshot] : state.boards)
    text += dumped(snapshotJson(snapshot)) + "\n";
  return text;
}

bool decodeLeagueState(std::string_view text, LeagueState* state,
                       std::string* err) {
  LeagueState read;
  NumberedLines lines{text, kLeagueStatePath};
  std::string_view line;
  while (nextLine(&lines, &line)) {
    auto fail = [&](const std::string& why) {
      return failAtLine(lines, why, err);
    };
    Json value = parsed(line);
    // A blank line is no JSON value and fails here too; the line end after the last snapshot
    // starts no further line.
    if (value.is_discarded())
      return fail("not valid JSON");
    std::string why;
    // The first line must be the head. A file with only that line is valid and holds no boards.
    if (lines.number == 1) {
      std::string format;
      const Json* own = memberOf(value, "own");
      if (!textOf(value, "format", 40, &format) || format != kStateFormat ||
          !textOf(value, "league", 4 * kLongestLeagueName, &read.league) ||
          !numberOf(value, "sequence", 0, std::numeric_limits<long long>::max(),
                    &read.sequence) ||
          own == nullptr) {
        return fail("no league state of this door");
      }
      if (!ownOf(*own, &read.own, &why))
        return fail(why);
      continue;
    }
    Snapshot snapshot;
    if (!snapshotOf(value, &snapshot, &why))
      return fail(why);
    // Tested before the insertion, so up to kMostMembers + 1 boards fit: a full roster and this
    // board when it is not listed.
    if (read.boards.size() > kMostMembers)
      return fail("more boards than a roster holds");
    // std::move is only a cast and the move itself happens in the assignment, after the key has
    // been made from snapshot.board. A second line for the same board replaces the first.
    read.boards[addressText(snapshot.board)] = std::move(snapshot);
  }
  // With no line read there was no head to check, so an empty file is refused and not taken as a
  // fresh state.
  if (lines.number == 0) {
    *err = std::string(kLeagueStatePath) + " is empty";
    return false;
  }
  *state = std::move(read);
  return true;
}
