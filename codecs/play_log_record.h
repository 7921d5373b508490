// The record of the day's play log TODAY.DAT: 30 bytes per visit, the
// caller's name and the day. Bytes in, values out; the file is visit/'s.
#ifndef CODECS_PLAY_LOG_RECORD_H_
#define CODECS_PLAY_LOG_RECORD_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "codecs/name_field.h"

// Record layout: 30-byte records with no header.
//   offset  0, 20 bytes  playerName  the caller's name, blank-padded, cut
//                                    after 20 (codecs/name_field.h)
//   offset 20, 10 bytes  playDate    mm-dd-yyyy, as the calendar gives it
constexpr size_t kPlayLogRecordSize = 30;
constexpr size_t kPlayDateOffset = 20;
constexpr size_t kPlayDateWidth = 10;

// The date as the playDate field holds it: fixedField of 10 bytes.
std::string playDateField(std::string_view date);

// The 30 bytes that log a visit of the caller on the date.
std::string playLogRecord(std::string_view callerName, std::string_view date);

// The record's playDate field. REQUIRES: record.size() == kPlayLogRecordSize.
std::string_view playDateOf(std::string_view record);

// Whether the record counts as a visit of the caller: the caller's name
// occurs anywhere in its playerName field, padding included, so a name of
// blanks matches any shorter stored name and "AL" matches "SALLY".
// REQUIRES: record.size() == kPlayLogRecordSize.
bool loggedFor(std::string_view record, std::string_view callerName);

#endif  // CODECS_PLAY_LOG_RECORD_H_
