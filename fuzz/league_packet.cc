// Fuzz target: the league's packet reader, and the state file's, on
// arbitrary bytes.
//
// Input: a mode byte, then the bytes. Mode bit 0 clear: the bytes are a
// packet as it arrives. Set: the bytes are a packet's body, signed here
// with a roster member's key first, so the reading goes past the signature
// to the contents. Bit 1 reads the bytes as LEAGUE.DAT as well. A packet
// read is checked for the bounds a snapshot keeps, read again from its own
// encoding, and taken twice (the second time as a duplicate).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "league/league_json.h"
#include "league/league_merge.h"
#include "league/signing.h"

namespace {

void check(bool ok, const char* what) {
  if (ok)
    return;
  std::fprintf(stderr, "league_packet: %s\n", what);
  std::abort();
}

KeyPair memberKeys(int n) {
  KeySeed seed{};
  for (size_t i = 0; i < seed.size(); ++i)
    seed[i] = static_cast<uint8_t>(n * 31 + static_cast<int>(i));
  return keyPairOf(seed);
}

const LeagueConfig& roster() {
  static const LeagueConfig config = [] {
    LeagueConfig c;
    c.league = "Gulf";
    c.boardName = "HERE";
    c.address = {1, 100, 1, 0};
    c.addressGiven = true;
    for (int n = 1; n <= 3; ++n)
      c.members.push_back({{1, 100, n, 0}, memberKeys(n).publicKey});
    return c;
  }();
  return config;
}

void checkSnapshot(const Snapshot& s) {
  check(s.callers.size() <= kMostCallersPerBoard, "too many callers");
  check(!s.boardName.empty() && s.boardName.size() <= kLongestBoardName,
        "board name out of bounds");
  check(s.sequence >= 1 && s.week >= 0, "week or sequence out of bounds");
  for (size_t i = 0; i < s.callers.size(); ++i) {
    const LeagueCaller& c = s.callers[i];
    check(c.name.size() <= 20, "name longer than 20 bytes");
    check(c.name.empty() || c.name.back() != ' ', "trailing blank kept");
    for (char ch : c.name) {
      auto byte = static_cast<unsigned char>(ch);
      check(byte >= 32 && byte != 127, "control byte in a name");
    }
    bool any = false;
    for (long long money : c.best) {
      check(money >= 0 && money <= kMostMoney, "money out of bounds");
      any = any || money > 0;
    }
    check(any, "a caller without a dollar kept");
    check(i == 0 || s.callers[i - 1].name < c.name, "callers out of order");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1)
    return 0;
  uint8_t mode = data[0];
  std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  std::string packet(bytes);
  if ((mode & 1) != 0) {
    std::string signedText = std::string(kSignedPrefix) + packet;
    packet = "{\"format\":\"pelkorn-league-1\",\"body\":" + packet +
             ",\"signature\":\"" + signText(signedText, memberKeys(2)) + "\"}";
  }
  Snapshot snapshot;
  std::string reason;
  if (decodePacket(packet, roster(), &snapshot, &reason)) {
    checkSnapshot(snapshot);
    int sender = snapshot.board.node;
    if (snapshot.board.zone == 1 && snapshot.board.net == 100 &&
        snapshot.board.point == 0 && sender >= 1 && sender <= 3) {
      Snapshot again;
      check(decodePacket(encodePacket("Gulf", snapshot, memberKeys(sender)),
                         roster(), &again, &reason),
            "a snapshot read cannot be read from its own packet");
      check(again == snapshot, "a snapshot changed on its way round");
    }
    HeldSnapshots held;
    check(takeSnapshot(held, snapshot, &reason) == Taking::kTaken,
          "a first snapshot not taken");
    check(takeSnapshot(held, snapshot, &reason) == Taking::kDuplicate,
          "the same snapshot not a duplicate");
  } else {
    check(!reason.empty(), "a refusal without its reason");
  }
  if ((mode & 2) != 0) {
    LeagueState state;
    std::string err;
    if (decodeLeagueState(bytes, &state, &err)) {
      for (const auto& [address, held] : state.boards)
        checkSnapshot(held);
      LeagueState again;
      check(decodeLeagueState(encodeLeagueState(state), &again, &err) &&
                again == state,
            "a state changed on its way round");
    }
  }
  return 0;
}
