// A small JSON reader for tests that parse what the door writes: objects,
// arrays, strings (with the escapes \" \\ \/ \b \f \n \r \t \uXXXX),
// whole numbers, true, false and null. Strict: anything else (a fraction
// or an exponent among it), or text after the value, is an error.
#ifndef TESTS_SUPPORT_JSON_READER_H_
#define TESTS_SUPPORT_JSON_READER_H_

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct JsonValue {
  enum class Kind { kNull, kBool, kNumber, kString, kArray, kObject };
  Kind kind = Kind::kNull;
  bool boolean = false;
  std::string number;  // the number's text, digits as written
  std::string text;    // a string, in UTF-8
  std::vector<JsonValue> items;
  std::vector<std::pair<std::string, JsonValue>> members;  // in order

  // Defined where JsonValue is complete: clang wants the pair of `members`
  // whole where the destructor of its vector is made.
  JsonValue();
  JsonValue(const JsonValue&);
  JsonValue(JsonValue&&) noexcept;
  JsonValue& operator=(const JsonValue&);
  JsonValue& operator=(JsonValue&&) noexcept;
  ~JsonValue();

  // The member of an object by its key, or null.
  const JsonValue* member(std::string_view key) const;
};

// Parses `text` whole; false + *err with the place of the first fault.
bool parseJson(std::string_view text, JsonValue* value, std::string* err);

#endif  // TESTS_SUPPORT_JSON_READER_H_
