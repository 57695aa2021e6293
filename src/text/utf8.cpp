#include "text/utf8.hpp"

#include <cstdint>

namespace tovira {

Utf8Step decode_utf8_at(std::string_view text, std::size_t offset) noexcept {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[offset + i]); };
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
    if (b < lo || b > hi) return {kReplacementCharacter, i, false};
    value = (value << 6) | (b & 0x3F);
  }
  return {value, need + 1, true};
}

}  // namespace tovira
