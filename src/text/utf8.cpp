/*
 * Converts between UTF-8 bytes and Unicode scalar values, one scalar per call. The decoder takes
 * the number of following bytes from the lead byte, then folds in six bits from each. The encoder
 * picks one to four bytes by the size of the value.
 */
#include "text/utf8.hpp"

#include <cstdint>

namespace tovira {

Utf8Step decode_utf8_at(std::string_view text, std::size_t offset) noexcept {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[offset + i]); };
  // Read without a bounds check, so offset must be below text.size().
  const std::uint8_t lead = byte(0);
  if (lead < 0x80) return {lead, 1, true};

  std::size_t need = 0;
  char32_t value = 0;
  // The allowed range of the second byte rules out overlong forms,
  // surrogates and values past U+10FFFF in one check.
  std::uint8_t second_lo = 0x80, second_hi = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    need = 1;
    value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    need = 2;
    value = lead & 0x0F;
    if (lead == 0xE0) second_lo = 0xA0;
    if (lead == 0xED) second_hi = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    need = 3;
    value = lead & 0x07;
    if (lead == 0xF0) second_lo = 0x90;
    if (lead == 0xF4) second_hi = 0x8F;
  } else {
    return {};  // continuation byte or a lead byte that never occurs
  }

  for (std::size_t i = 1; i <= need; ++i) {
    if (offset + i >= text.size()) return {kReplacementCharacter, i, false};
    const std::uint8_t b = byte(i);
    const std::uint8_t lo = i == 1 ? second_lo : 0x80;
    const std::uint8_t hi = i == 1 ? second_hi : 0xBF;
    // The length i leaves out the byte that did not fit, so a caller stepping by it decodes that
    // byte afresh: E2 28 gives a length of 1, then '('.
    if (b < lo || b > hi) return {kReplacementCharacter, i, false};
    value = (value << 6) | (b & 0x3F);
  }
  return {value, need + 1, true};
}

void append_utf8(std::string& out, char32_t c) {
  auto v = static_cast<std::uint32_t>(c);
  // Surrogates and values past U+10FFFF have no UTF-8 form; replacing them keeps the appended
  // bytes well formed.
  if ((v >= 0xD800 && v <= 0xDFFF) || v > 0x10FFFF) v = static_cast<std::uint32_t>(kReplacementCharacter);
  if (v < 0x80) {
    out += static_cast<char>(v);
  } else if (v < 0x800) {
    // U+00E9 becomes C3 A9: 0xE9 >> 6 is 3, and its low six bits are 0x29.
    out += static_cast<char>(0xC0 | (v >> 6));
    out += static_cast<char>(0x80 | (v & 0x3F));
  } else if (v < 0x10000) {
    out += static_cast<char>(0xE0 | (v >> 12));
    out += static_cast<char>(0x80 | ((v >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (v & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (v >> 18));
    out += static_cast<char>(0x80 | ((v >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((v >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (v & 0x3F));
  }
}

}  // namespace tovira
