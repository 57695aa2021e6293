/*
 * Converts single bytes to two lowercase hex digits, and hex text of either case back to bytes.
 */
#include "labelprinter/hex.hpp"

#include <optional>

namespace labelprinter {
namespace {

constexpr std::string_view kDigits = "0123456789abcdef";

std::optional<std::uint8_t> nibble(char c) {
  if (c >= '0' && c <= '9') return static_cast<std::uint8_t>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<std::uint8_t>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<std::uint8_t>(c - 'A' + 10);
  return std::nullopt;
}

}  // namespace

std::string hex_byte(std::uint8_t value) { return {kDigits[value >> 4], kDigits[value & 0x0F]}; }

// Characters that are not hex digits are skipped, even between the two halves of a byte, and a
// last digit without a partner is dropped: "1f:2" gives the single byte 0x1F.
Bytes parse_hex(std::string_view text) {
  Bytes out;
  std::uint8_t high = 0;
  bool have_high = false;
  for (const char c : text) {
    const auto digit = nibble(c);
    if (!digit) continue;
    if (!have_high) {
      high = *digit;
    } else {
      out.push_back(static_cast<std::uint8_t>(high << 4 | *digit));
    }
    have_high = !have_high;
  }
  return out;
}

}  // namespace labelprinter
