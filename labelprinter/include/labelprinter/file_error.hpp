// The file library's one error type. Every fallible file operation returns
// FileResult<T>: its value, or a FileError whose message() is one line for
// the user, written to follow a prefix such as "Could not save PNG: ".
#pragma once

#include <expected>
#include <string>
#include <system_error>
#include <utility>

namespace labelprinter {

class FileError {
 public:
  // `message` is the whole text (e.g. "/home/ana/label.png is read-only; save
  // it under another name"); `code` is the system's error behind it, if any.
  explicit FileError(std::string message, std::error_code code = {}) : message_(std::move(message)), code_(code) {}

  // The system's own text as the message, e.g. "No space left on device".
  [[nodiscard]] static FileError from_system(const std::error_code& code) { return FileError(code.message(), code); }

  // Lower case, no final full stop; names the file or folder where it helps.
  const std::string& message() const noexcept { return message_; }
  // Empty where the refusal is the library's own (a read-only file, a pipe).
  const std::error_code& code() const noexcept { return code_; }

  friend bool operator==(const FileError&, const FileError&) = default;

 private:
  std::string message_;
  std::error_code code_;
};

template <class T>
using FileResult = std::expected<T, FileError>;

// Shorthand for returning an error from a function that yields FileResult<T>.
inline std::unexpected<FileError> fail(FileError error) { return std::unexpected(std::move(error)); }

}  // namespace labelprinter
