/*
 * Splits comma- or line-separated text into items and reads numbers from the front of a text. The
 * reader makes one forward pass and stops at the wanted count or the end of the text, so a caller
 * must check how many items came back.
 */
#include "door/items.h"

namespace {

bool isBlank(char c) {
  return c == ' ' || c == '\t';
}
bool isLineEnd(char c) {
  return c == '\r' || c == '\n';
}

}  // namespace

std::vector<std::string> readItems(std::string_view text, size_t count) {
  std::vector<std::string> items;
  size_t at = 0;
  while (items.size() < count) {
    // Line ends are skipped here too, so a blank line yields no item.
    while (at < text.size() && (isBlank(text[at]) || isLineEnd(text[at]))) {
      ++at;
    }
    if (at >= text.size())
      break;  // reading past the end: no more items

    std::string item;
    if (text[at] == '"') {
      size_t close = text.find('"', at + 1);
      // An unclosed quote takes the rest of the text, line ends included.
      size_t end = close == std::string_view::npos ? text.size() : close;
      item = text.substr(at + 1, std::min(end - at - 1, kMaxItemLength));
      at = end == text.size() ? end : end + 1;
      // Whatever follows the closing quote belongs to no item.
      while (at < text.size() && text[at] != ',' && !isLineEnd(text[at])) {
        ++at;
      }
    } else {
      size_t start = at;
      while (at < text.size() && text[at] != ',' && !isLineEnd(text[at])) {
        ++at;
      }
      std::string_view raw = text.substr(start, at - start);
      while (!raw.empty() && isBlank(raw.back()))
        raw.remove_suffix(1);
      // Only the stored copy is cut; the position is already past the whole item.
      item = raw.substr(0, kMaxItemLength);
    }
    // Taking just one comma keeps empty items: "a,,b" gives "a", "" and "b".
    if (at < text.size() && text[at] == ',')
      ++at;
    items.push_back(std::move(item));
  }
  return items;
}

// Stops at the first character that does not fit: "-12.5x" gives -12.5, and text without a leading
// number gives 0.
double leadingNumber(std::string_view text) {
  size_t at = 0;
  while (at < text.size() && isBlank(text[at]))
    ++at;
  double sign = 1;
  if (at < text.size() && (text[at] == '-' || text[at] == '+')) {
    if (text[at] == '-')
      sign = -1;
    ++at;
  }
  double value = 0;
  while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
    value = value * 10 + (text[at] - '0');
    ++at;
  }
  if (at < text.size() && text[at] == '.') {
    double scale = 0.1;
    for (++at; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
      value += (text[at] - '0') * scale;
      scale /= 10;
    }
  }
  return sign * value;
}
