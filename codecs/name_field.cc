/*
 * Cuts or blank-pads text to a fixed width, and reads a name back as a view that lives only as
 * long as the record's bytes.
 */
#include "codecs/name_field.h"

#include <cassert>

std::string fixedField(std::string_view text, size_t width) {
  std::string field(text.substr(0, width));
  field.resize(width, ' ');
  return field;
}

std::string storedName(std::string_view callerName) {
  return fixedField(callerName, kNameFieldWidth);
}

std::string_view nameField(std::string_view record) {
  assert(record.size() >= kNameFieldOffset + kNameFieldWidth);
  return record.substr(kNameFieldOffset, kNameFieldWidth);
}
