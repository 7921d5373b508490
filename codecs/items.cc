/*
 * Splits text into items or numbered lines and reads the number at the start of a text. Both
 * splitters walk a position forward through the text and stop at the requested count or at its
 * end, so short input gives a shorter vector, not an error. They differ on empty lines: readItems
 * passes over them, readLines keeps them as empty strings.
 */
#include "codecs/items.h"

#include <algorithm>

namespace {

bool isBlank(char c) {
  return c == ' ' || c == '\t';
}
bool isLineEnd(char c) {
  return c == '\r' || c == '\n';
}

}  // namespace

std::vector<std::string> readItems(std::string_view text, size_t count,
                                   ItemBreaks breaks) {
  bool commas = breaks == ItemBreaks::kCommasAndLines;
  auto ends = [&](char c) { return (commas && c == ',') || isLineEnd(c); };
  std::vector<std::string> items;
  size_t at = 0;
  while (items.size() < count) {
    // Commas are not skipped here, so "a,,b" gives an empty second item, while "a," gives one item
    // only.
    while (at < text.size() && (isBlank(text[at]) || isLineEnd(text[at]))) {
      ++at;
    }
    if (at >= text.size())
      break;  // reading past the end: no more items

    std::string item;
    if (text[at] == '"') {
      // One item per line: a quote the line does not close ends with it,
      // so a caller's stray quote takes no later line along.
      size_t close = commas ? text.find('"', at + 1)
                            : text.find_first_of("\"\r\n", at + 1);
      size_t end = close == std::string_view::npos ? text.size() : close;
      item = text.substr(at + 1, std::min(end - at - 1, kMaxItemLength));
      // The end of the text is tested first, so text[end] is never read out of range. A closing
      // quote is stepped over, but a line end stays for the next round.
      at = end == text.size() || text[end] != '"' ? end : end + 1;
      // Whatever follows the closing quote belongs to no item.
      while (at < text.size() && !ends(text[at]))
        ++at;
    } else {
      size_t start = at;
      while (at < text.size() && !ends(text[at]))
        ++at;
      std::string_view raw = text.substr(start, at - start);
      // Trimmed before the cut, so trailing blanks don't count towards the length.
      while (!raw.empty() && isBlank(raw.back()))
        raw.remove_suffix(1);
      item = raw.substr(0, kMaxItemLength);
    }
    // Takes one comma only, as a second one marks an empty item.
    if (commas && at < text.size() && text[at] == ',')
      ++at;
    items.push_back(std::move(item));
  }
  return items;
}

std::vector<std::string> readLines(std::string_view text, size_t count) {
  std::vector<std::string> lines;
  size_t at = 0;
  // A line end at the very end of the text starts no further line: "a\n" is one line.
  while (lines.size() < count && at < text.size()) {
    size_t end = at;
    while (end < text.size() && !isLineEnd(text[end]))
      ++end;
    std::string_view line = text.substr(at, end - at);
    while (!line.empty() && isBlank(line.front()))
      line.remove_prefix(1);
    while (!line.empty() && isBlank(line.back()))
      line.remove_suffix(1);
    lines.emplace_back(line.substr(0, kMaxItemLength));
    // CR LF is one line end.
    at = end;
    // CR goes before LF, so "\r\n" is passed in one step but "\n\r" counts as two line ends.
    if (at < text.size() && text[at] == '\r')
      ++at;
    if (at < text.size() && text[at] == '\n')
      ++at;
  }
  return lines;
}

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
    // Summed as a double, so a long run of digits loses precision but does not wrap.
    value = value * 10 + (text[at] - '0');
    ++at;
  }
  if (at < text.size() && text[at] == '.') {
    double scale = 0.1;
    for (++at; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
      // "1.25" adds 2 * 0.1 and 5 * 0.01 to 1.
      value += (text[at] - '0') * scale;
      scale /= 10;
    }
  }
  return sign * value;
}
