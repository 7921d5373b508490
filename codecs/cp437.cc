// The code page 437 glyph table and the byte-by-byte UTF-8 translation.
#include "codecs/cp437.h"

#include <array>
#include <string_view>

namespace {

// The PC's glyph for each byte, in code page order, eight to a line.
// clang-format off
constexpr std::array<char16_t, 256> kGlyphs = {
    // 0x00: NUL, then the PC's glyphs for the control codes.
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    // 0x20-0x7E: ASCII; 0x7F is the house.
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,
    // 0x80: accented letters and currency signs.
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    // 0xB0: shades, then single and double box drawing.
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    // 0xE0: Greek letters and mathematical signs; 0xFF is a hard space.
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};
// The ASCII stand-in for each byte's glyph, in code page order, sixteen to
// a line; the controls that keep their meaning stand for themselves.
constexpr char kAsciiLookAlikes[] =
    // 0x00: NUL; smileys, card suits, bullet (BEL), circles, signs, notes
    "\x00o@v+&^\x07#o\x0am\x0c\x0d" "d*"
    // 0x10: pointers, arrows, pilcrow, section, bar, ESC, right angle
    "><|!PS-|^v>\x1bL-^v"
    // 0x20-0x7E: ASCII itself; 0x7F, the house
    " !\"#$%&'()*+,-./0123456789:;<=>?"
    "@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_"
    "`abcdefghijklmnopqrstuvwxyz{|}~^"
    // 0x80: accented letters and currency signs
    "CueaaaaceeeiiiAAEaAooouuyOUcLYPf"
    // 0xA0: accented letters, ordinals, fractions, angle quotes
    "aiounNao?--%%!<>"
    // 0xB0: shades, then single and double box drawing; 0xBA the pipe
    ".:#|+[++++H+++++"
    // 0xC0: 0xC4 the rule, 0xC6 the caption's right end, 0xCA the deck,
    // 0xCD the double line, 0xCE the pipe head
    "++++-+]+++^++=++"
    // 0xD0: 0xD1 the rig's leg, 0xD8 the rock, 0xDB to 0xDF blocks
    "+T++++++%++#_!|\""
    // 0xE0: Greek letters and mathematical signs
    "aBrnEoutOOOd8oen"
    // 0xF0: 0xF0 the flare; 0xFF a hard space
    "~+><()/~o..vn2# ";
static_assert(sizeof kAsciiLookAlikes == 257);  // and the literal's NUL

// clang-format on

}  // namespace

char cp437AsciiLookAlike(uint8_t byte) {
  return kAsciiLookAlikes[byte];
}

std::string cp437ToAscii(std::string_view text) {
  std::string out(text.size(), ' ');
  for (size_t i = 0; i < text.size(); ++i)
    out[i] = cp437AsciiLookAlike(static_cast<uint8_t>(text[i]));
  return out;
}

char32_t cp437CodePoint(uint8_t byte) {
  return kGlyphs[byte];
}

bool isCp437Control(uint8_t byte) {
  switch (byte) {
  case 0x00:  // NUL
  case 0x07:  // BEL
  case 0x0A:  // LF
  case 0x0C:  // FF
  case 0x0D:  // CR
  case 0x1B:  // ESC
    return true;
  default:
    return false;
  }
}

void appendUtf8(char32_t codePoint, std::string* out) {
  auto put = [out](char32_t bits) { out->push_back(static_cast<char>(bits)); };
  if (codePoint < 0x80) {
    put(codePoint);
  } else if (codePoint < 0x800) {
    put(0xC0 | (codePoint >> 6));
    put(0x80 | (codePoint & 0x3F));
  } else if (codePoint < 0x10000) {
    put(0xE0 | (codePoint >> 12));
    put(0x80 | ((codePoint >> 6) & 0x3F));
    put(0x80 | (codePoint & 0x3F));
  } else {
    put(0xF0 | (codePoint >> 18));
    put(0x80 | ((codePoint >> 12) & 0x3F));
    put(0x80 | ((codePoint >> 6) & 0x3F));
    put(0x80 | (codePoint & 0x3F));
  }
}

std::string cp437ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 2);
  for (char c : text) {
    uint8_t byte = static_cast<uint8_t>(c);
    // ASCII and the kept controls are their own UTF-8; only the rest needs
    // the table.
    if (isCp437Control(byte) || (byte >= 0x20 && byte < 0x7F)) {
      out.push_back(c);
    } else {
      appendUtf8(cp437CodePoint(byte), &out);
    }
  }
  return out;
}

namespace {

// Decodes the UTF-8 sequence at text[*at], moving *at past it. A broken or
// overlong sequence gives U+FFFD and moves past its first byte only.
char32_t nextCodePoint(std::string_view text, size_t* at) {
  constexpr char32_t kBroken = 0xFFFD;
  auto byte = static_cast<uint8_t>(text[*at]);
  ++*at;
  if (byte < 0x80)
    return byte;
  size_t more = 0;
  char32_t code = 0;
  char32_t least = 0;
  if ((byte & 0xE0) == 0xC0) {
    more = 1, code = byte & 0x1F, least = 0x80;
  } else if ((byte & 0xF0) == 0xE0) {
    more = 2, code = byte & 0x0F, least = 0x800;
  } else if ((byte & 0xF8) == 0xF0) {
    more = 3, code = byte & 0x07, least = 0x10000;
  } else {
    return kBroken;
  }
  if (text.size() - *at < more)
    return kBroken;
  for (size_t i = 0; i < more; ++i) {
    auto next = static_cast<uint8_t>(text[*at + i]);
    if ((next & 0xC0) != 0x80)
      return kBroken;
    code = (code << 6) | (next & 0x3F);
  }
  if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
    return kBroken;
  *at += more;
  return code;
}

}  // namespace

std::string utf8ToCp437(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  size_t at = 0;
  while (at < utf8.size()) {
    char32_t code = nextCodePoint(utf8, &at);
    if (code < 0x80) {
      out.push_back(static_cast<char>(code));
      continue;
    }
    char byte = '?';
    for (int b = 1; b < 256; ++b) {
      if (cp437CodePoint(static_cast<uint8_t>(b)) == code) {
        byte = static_cast<char>(b);
        break;
      }
    }
    out.push_back(byte);
  }
  return out;
}
