#pragma once

#include <cassert>
#include <string>
#include <utility>
#include <variant>

namespace lumakor {

// ErrorKind names the errors that callers recognise by identity. Everything
// that is not one of the shared values is `other` (typically a file system
// failure) and is shown by its message only.
enum class ErrorKind {
  other,
  notFound,            // "record not found"
  scenarioRevision,    // "scenario revision conflict"
  scenarioLimit,       // "scenario limit reached"
  scenarioValidation,  // a scenario or test-event rule failed; the message is for operators
  invalidInput,        // a validator refused a value; the message says which rule
  preconditionFailed,  // the record no longer has the entity tag the client's change was based on
  missingFile,         // nothing exists at a path that was to be read (or a directory on it is missing)
};

// Error is an error value: a kind to test and a message to show. Functions
// return it beside (or instead of) their result; only HTTP handlers turn it
// into an answer.
class Error {
 public:
  Error(ErrorKind kind, std::string message) : kind_(kind), message_(std::move(message)) {}

  // Error::other wraps any failure that has no identity of its own.
  static Error other(std::string message) { return {ErrorKind::other, std::move(message)}; }
  static Error notFound() { return {ErrorKind::notFound, "record not found"}; }
  static Error scenarioRevision() { return {ErrorKind::scenarioRevision, "scenario revision conflict"}; }
  static Error scenarioLimit() { return {ErrorKind::scenarioLimit, "scenario limit reached"}; }
  static Error invalidInput(std::string message) { return {ErrorKind::invalidInput, std::move(message)}; }
  static Error preconditionFailed() { return {ErrorKind::preconditionFailed, "precondition failed"}; }
  static Error missingFile(std::string message) { return {ErrorKind::missingFile, std::move(message)}; }

  // wrap keeps this error's kind and puts `prefix` in front of its message,
  // the way "invalid repository, refusing to overwrite: " wraps a parse error.
  [[nodiscard]] Error wrap(std::string_view prefix) const { return {kind_, std::string(prefix) + message_}; }

  [[nodiscard]] ErrorKind kind() const { return kind_; }
  [[nodiscard]] bool is(ErrorKind kind) const { return kind_ == kind; }
  [[nodiscard]] const std::string& message() const { return message_; }

 private:
  ErrorKind kind_;
  std::string message_;
};

// Status is the outcome of an operation without a result: success or an Error.
class [[nodiscard]] Status {
 public:
  Status() = default;
  Status(Error error) : error_(std::move(error)), failed_(true) {}  // NOLINT(google-explicit-constructor)

  [[nodiscard]] bool ok() const { return !failed_; }
  [[nodiscard]] const Error& error() const {
    assert(failed_);
    return error_;
  }

 private:
  Error error_{ErrorKind::other, ""};
  bool failed_ = false;
};

// Result holds either a value or the Error that prevented it.
template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : state_(std::move(value)) {}      // NOLINT(google-explicit-constructor)
  Result(Error error) : state_(std::move(error)) {}  // NOLINT(google-explicit-constructor)
  // A failed status passes its error on; it must be said so (`Result<T>(status)`),
  // since a status that is OK holds no error. One that is OK anyway is a
  // programming error: checked in debug builds, and in release builds an
  // error with a message, so that it can never pass as an empty failure.
  explicit Result(const Status& status) : state_(status.ok() ? okStatusError() : status.error()) {
    assert(!status.ok() && "an OK status is not a result");
  }

  [[nodiscard]] bool ok() const { return std::holds_alternative<T>(state_); }
  [[nodiscard]] T& value() & { return std::get<T>(state_); }
  [[nodiscard]] const T& value() const& { return std::get<T>(state_); }
  [[nodiscard]] T&& value() && { return std::get<T>(std::move(state_)); }
  [[nodiscard]] const Error& error() const { return std::get<Error>(state_); }
  [[nodiscard]] Status status() const { return ok() ? Status() : Status(error()); }

 private:
  static Error okStatusError() { return Error::other("internal error: a result was made from a successful status"); }

  std::variant<T, Error> state_;
};

}  // namespace lumakor
