// The test's JSON reader: recursive descent over the text.
#include "tests/support/json_reader.h"

#include <cstdint>

namespace {

// Walks the text once with at_ as the only position. Each parse step moves at_ past what it
// accepted; after a false return the position is not restored, which lets document report where
// reading stopped. The text is only viewed, so it must outlive the reader.
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  bool document(JsonValue* value, std::string* err) {
    // The comma expression skips trailing blanks before the end is tested, so a final newline is
    // accepted but a second value is not.
    if (!parseValue(value, 0) || (skipBlanks(), at_ != text_.size())) {
      *err = "bad JSON at byte " + std::to_string(at_);
      return false;
    }
    return true;
  }

 private:
  void skipBlanks() {
    while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' ||
                                  text_[at_] == '\n' || text_[at_] == '\r')) {
      ++at_;
    }
  }
  bool take(char c) {
    skipBlanks();
    if (at_ < text_.size() && text_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }
  // Skips no blanks and does not check what follows: "trueX" matches here, and the leftover X is
  // rejected by the caller.
  bool word(std::string_view w) {
    if (text_.substr(at_, w.size()) != w)
      return false;
    at_ += w.size();
    return true;
  }

  bool parseValue(JsonValue* value, int depth) {
    // The outermost value has depth 0. The limit keeps deeply nested text from exhausting the
    // stack through recursion.
    if (depth > 64)
      return false;
    skipBlanks();
    if (at_ >= text_.size())
      return false;
    char c = text_[at_];
    if (c == '{')
      return parseObject(value, depth);
    if (c == '[')
      return parseArray(value, depth);
    if (c == '"') {
      value->kind = JsonValue::Kind::kString;
      return parseString(&value->text);
    }
    if (word("true") || word("false")) {
      value->kind = JsonValue::Kind::kBool;
      // Both words end in "e", so the letter before decides: "u" in true, "s" in false.
      value->boolean = text_[at_ - 1] == 'e' && text_[at_ - 2] == 'u';
      return true;
    }
    // The kind stays as it was, so the value passed in must be fresh, with its default kNull.
    if (word("null"))
      return true;
    return parseNumber(value);
  }

  bool parseObject(JsonValue* value, int depth) {
    value->kind = JsonValue::Kind::kObject;
    ++at_;
    if (take('}'))
      return true;
    do {
      std::string key;
      skipBlanks();
      if (at_ >= text_.size() || text_[at_] != '"' || !parseString(&key) ||
          !take(':')) {
        return false;
      }
      JsonValue member;
      if (!parseValue(&member, depth + 1))
        return false;
      // Duplicate keys are all kept, in the order of the text.
      value->members.emplace_back(std::move(key), std::move(member));
    } while (take(','));
    // After a comma the loop demands another key, so {"a":1,} fails.
    return take('}');
  }

  bool parseArray(JsonValue* value, int depth) {
    value->kind = JsonValue::Kind::kArray;
    ++at_;
    if (take(']'))
      return true;
    // A comma must be followed by an item: in [1,] the "]" reaches parseNumber, which finds no
    // digit and fails.
    do {
      JsonValue item;
      if (!parseValue(&item, depth + 1))
        return false;
      value->items.push_back(std::move(item));
    } while (take(','));
    return take(']');
  }

  // Writes one, two or three bytes by the size of cp. 0xE9 becomes C3 A9, and 0x20AC becomes E2 82
  // AC. Four hex digits give at most 0xFFFF, which fits the last form.
  static void appendUtf8(uint32_t cp, std::string* out) {
    if (cp < 0x80) {
      out->push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out->push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out->push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }

  // The caller must have seen the quote at at_, since it is skipped unchecked. Text is appended to
  // *out as it is read, so a failure can leave a part there.
  bool parseString(std::string* out) {
    ++at_;  // the opening quote
    while (at_ < text_.size()) {
      char c = text_[at_++];
      if (c == '"')
        return true;
      if (static_cast<unsigned char>(c) < 0x20)
        return false;  // control characters must be escaped
      if (c != '\\') {
        out->push_back(c);
        continue;
      }
      if (at_ >= text_.size())
        return false;
      char e = text_[at_++];
      switch (e) {
      case '"':
      case '\\':
      case '/':
        out->push_back(e);
        break;
      case 'b':
        out->push_back('\b');
        break;
      case 'f':
        out->push_back('\f');
        break;
      case 'n':
        out->push_back('\n');
        break;
      case 'r':
        out->push_back('\r');
        break;
      case 't':
        out->push_back('\t');
        break;
      case 'u': {
        if (at_ + 4 > text_.size())
          return false;
        uint32_t cp = 0;
        for (int i = 0; i < 4; ++i) {
          char h = text_[at_++];
          // Each digit shifts the earlier ones up four bits: 00e9 goes 0, 0, 0xE, 0xE9.
          cp <<= 4;
          if (h >= '0' && h <= '9') {
            cp |= static_cast<uint32_t>(h - '0');
          } else if (h >= 'a' && h <= 'f') {
            cp |= static_cast<uint32_t>(h - 'a' + 10);
          } else if (h >= 'A' && h <= 'F') {
            cp |= static_cast<uint32_t>(h - 'A' + 10);
          } else {
            return false;
          }
        }
        appendUtf8(cp, out);
        break;
      }
      default:
        return false;
      }
    }
    return false;
  }

  bool parseNumber(JsonValue* value) {
    size_t start = at_;
    if (at_ < text_.size() && text_[at_] == '-')
      ++at_;
    size_t digits = at_;
    while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9')
      ++at_;
    // Refuses a lone "-" and leading zeros: "0" and "-0" pass, "012" does not. In "1.5" the
    // reading stops after 1, and the caller rejects the point.
    if (at_ == digits || (text_[digits] == '0' && at_ - digits > 1))
      return false;
    value->kind = JsonValue::Kind::kNumber;
    // Keeping the digits as text means no number is too large and none is rounded.
    value->number = std::string(text_.substr(start, at_ - start));
    return true;
  }

  std::string_view text_;
  size_t at_ = 0;
};

}  // namespace

JsonValue::JsonValue() = default;
JsonValue::JsonValue(const JsonValue&) = default;
JsonValue::JsonValue(JsonValue&&) noexcept = default;
JsonValue& JsonValue::operator=(const JsonValue&) = default;
JsonValue& JsonValue::operator=(JsonValue&&) noexcept = default;
JsonValue::~JsonValue() = default;

// Returns the first match when a key occurs twice, and null for a value that is not an object,
// whose list is empty. The pointer holds only while `members` is unchanged.
const JsonValue* JsonValue::member(std::string_view key) const {
  for (const auto& [name, value] : members) {
    if (name == key)
      return &value;
  }
  return nullptr;
}

bool parseJson(std::string_view text, JsonValue* value, std::string* err) {
  *value = JsonValue();
  // The strings are copied into *value, so it does not depend on `text` afterwards. On failure it
  // may hold what was read up to the fault.
  return Reader(text).document(value, err);
}
