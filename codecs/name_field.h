// The caller's name as the door's data files store it: a field of 20 bytes
// that opens every record of the score file (PELKORN.DAT) and the play log
// (TODAY.DAT), and the blank-padded fields of fixed width both are made of.
#ifndef CODECS_NAME_FIELD_H_
#define CODECS_NAME_FIELD_H_

#include <cstddef>
#include <string>
#include <string_view>

constexpr size_t kNameFieldOffset = 0;
constexpr size_t kNameFieldWidth = 20;

// The text in a field of `width` bytes: its first `width` bytes, or padded
// with blanks up to the width.
std::string fixedField(std::string_view text, size_t width);

// The caller's name as the name field stores it: fixedField of 20 bytes.
// Two callers whose names agree in their first 20 bytes are one caller.
std::string storedName(std::string_view callerName);

// The name field of a record, padding included. REQUIRES: record holds at
// least kNameFieldWidth bytes.
std::string_view nameField(std::string_view record);

#endif  // CODECS_NAME_FIELD_H_
