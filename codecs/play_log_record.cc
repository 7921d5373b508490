/*
 * Joins two fixed-width fields, 20 + 10 bytes, into one visit's record and reads them back as
 * views into it.
 */
#include "codecs/play_log_record.h"

#include <cassert>

std::string playDateField(std::string_view date) {
  return fixedField(date, kPlayDateWidth);
}

std::string playLogRecord(std::string_view callerName, std::string_view date) {
  return storedName(callerName) + playDateField(date);
}

std::string_view playDateOf(std::string_view record) {
  assert(record.size() == kPlayLogRecordSize);
  return record.substr(kPlayDateOffset, kPlayDateWidth);
}

bool loggedFor(std::string_view record, std::string_view callerName) {
  assert(record.size() == kPlayLogRecordSize);
  // callerName is searched for as given, neither cut nor padded, so an empty one matches every
  // record.
  return nameField(record).find(callerName) != std::string_view::npos;
}
