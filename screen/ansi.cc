// Number texts, cursor positions and repetition for the screen texts.
#include "screen/ansi.h"

std::string numberText(long long value) {
  // std::to_string already writes the "-" of a negative value; the blank
  // stands in its place for the others.
  std::string digits = std::to_string(value);
  return value < 0 ? digits : " " + digits;
}

std::string digitText(long long value) {
  return numberText(value).substr(1);
}

std::string cursorTo(int row, int column) {
  return "\x1b[" + digitText(row) + ";" + digitText(column) + "H";
}

std::string repeat(char glyph, int count) {
  if (count < 1)
    return {};
  return std::string(static_cast<size_t>(count), glyph);
}

std::string fieldText(std::string_view text, size_t width, FieldFit fit) {
  std::string field(fit == FieldFit::kCut ? text.substr(0, width) : text);
  if (field.size() < width)
    field.append(width - field.size(), ' ');
  return field;
}

std::string printableText(std::string_view text) {
  std::string shown(text);
  for (char& c : shown) {
    auto byte = static_cast<unsigned char>(c);
    if (byte < 32 || byte == 127)
      c = '?';
  }
  return shown;
}
