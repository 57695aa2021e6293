/*
 * Builds each error from a kind and at most one detail, a message or a model id, and leaves the
 * wording to display(), which picks it by kind.
 */
#include "labelprinter/error.hpp"

namespace labelprinter {

NiimbotError NiimbotError::transport(std::string message) { return {Kind::Transport, std::move(message), 0}; }

// Only the text survives: the code and its category are dropped, so callers cannot branch on them
// later.
NiimbotError NiimbotError::from_system(const std::error_code& error) { return transport(error.message()); }

NiimbotError NiimbotError::protocol(std::string message) { return {Kind::Protocol, std::move(message), 0}; }

NiimbotError NiimbotError::timeout() { return {Kind::Timeout, {}, 0}; }

NiimbotError NiimbotError::unsupported_model(std::uint16_t model_id) { return {Kind::UnsupportedModel, {}, model_id}; }

NiimbotError NiimbotError::invalid_image(std::string message) { return {Kind::InvalidImage, std::move(message), 0}; }

std::string NiimbotError::display() const {
  switch (kind_) {
    case Kind::Transport: return "transport error: " + message_;
    case Kind::Protocol: return "protocol error: " + message_;
    case Kind::Timeout: return "timeout waiting for printer response";
    case Kind::UnsupportedModel: return "unsupported printer model (id " + std::to_string(model_id_) + ")";
    case Kind::InvalidImage: return "invalid image: " + message_;
  }
  // Reached only when kind_ matches no case; without a default, compilers can warn about an
  // unhandled Kind.
  return {};
}

}  // namespace labelprinter
