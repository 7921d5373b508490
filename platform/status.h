// The result of every file operation: ok, or a message that says what
// failed and why ("cannot open PELKORN.DAT: Permission denied"), ready for
// the system log or the sysop. Two failures are told apart because callers
// act on them: nothing at the path, and something at the path already.
#ifndef PLATFORM_STATUS_H_
#define PLATFORM_STATUS_H_

#include <string>
#include <utility>

class [[nodiscard]] Status {
 public:
  // Ok.
  Status() = default;

  static Status error(std::string message) {
    return Status(Kind::kError, std::move(message));
  }
  // The operation found nothing at the path it was given.
  static Status notFound(std::string message) {
    return Status(Kind::kNotFound, std::move(message));
  }
  // The operation would not replace what is at the path already.
  static Status alreadyThere(std::string message) {
    return Status(Kind::kAlreadyThere, std::move(message));
  }

  bool ok() const { return kind_ == Kind::kOk; }
  bool isNotFound() const { return kind_ == Kind::kNotFound; }
  bool isAlreadyThere() const { return kind_ == Kind::kAlreadyThere; }
  // "" when ok.
  const std::string& message() const { return message_; }

 private:
  enum class Kind { kOk, kError, kNotFound, kAlreadyThere };
  Status(Kind kind, std::string message)
      : kind_(kind), message_(std::move(message)) {}

  Kind kind_ = Kind::kOk;
  std::string message_;
};

#endif  // PLATFORM_STATUS_H_
