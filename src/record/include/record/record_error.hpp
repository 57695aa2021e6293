// Why a record could not be saved or opened, as one line for the user.
#pragma once

#include <expected>
#include <string>
#include <utility>

namespace tovira {

class RecordError {
 public:
  explicit RecordError(std::string message) : message_(std::move(message)) {}

  // A whole sentence with a final full stop, shown as it is, e.g.
  // "This file is not a Tovira QR record."
  const std::string& message() const noexcept { return message_; }

  friend bool operator==(const RecordError&, const RecordError&) = default;

 private:
  std::string message_;
};

template <class T>
using RecordResult = std::expected<T, RecordError>;

}  // namespace tovira
