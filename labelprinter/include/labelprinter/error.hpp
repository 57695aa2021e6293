// The driver's one error type. Every fallible driver operation returns
// Result<T>: either its value or a NiimbotError whose display() text is what
// the user finally reads.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <system_error>

namespace labelprinter {

class NiimbotError {
 public:
  enum class Kind : std::uint8_t { Transport, Protocol, Timeout, UnsupportedModel, InvalidImage };

  // Link failures: port or adapter missing, open/read/write failures.
  static NiimbotError transport(std::string message);
  // Operating-system I/O failures always become Transport errors carrying the
  // system's own text (std::error_code::message()).
  static NiimbotError from_system(const std::error_code& error);
  // Malformed frames, unexpected answers, failed print steps.
  static NiimbotError protocol(std::string message);
  // No acceptable answer before a deadline.
  static NiimbotError timeout();
  // The handshake met a model other than 0x1200.
  static NiimbotError unsupported_model(std::uint16_t model_id);
  // The label image cannot be prepared for printing.
  static NiimbotError invalid_image(std::string message);

  Kind kind() const noexcept { return kind_; }
  // The text carried by Transport, Protocol and InvalidImage; empty otherwise.
  const std::string& message() const noexcept { return message_; }
  // Only meaningful for UnsupportedModel.
  std::uint16_t model_id() const noexcept { return model_id_; }

  // The user-facing text, e.g. "transport error: no serial ports detected",
  // "timeout waiting for printer response", "unsupported printer model (id 4608)".
  std::string display() const;

  friend bool operator==(const NiimbotError&, const NiimbotError&) = default;

 private:
  NiimbotError(Kind kind, std::string message, std::uint16_t model_id)
      : kind_(kind), message_(std::move(message)), model_id_(model_id) {}

  Kind kind_;
  std::string message_;
  std::uint16_t model_id_ = 0;
};

template <class T>
using Result = std::expected<T, NiimbotError>;

// Shorthand for returning an error from a function that yields Result<T>.
inline std::unexpected<NiimbotError> fail(NiimbotError error) { return std::unexpected(std::move(error)); }

}  // namespace labelprinter
