// Trimming by the Unicode White_Space property, the one notion of "blank"
// used for every field of the child record.
#pragma once

#include <string_view>

namespace tovira {

// True for exactly the 25 code points with the White_Space property:
// U+0009..U+000D, U+0020, U+0085, U+00A0, U+1680, U+2000..U+200A, U+2028,
// U+2029, U+202F, U+205F and U+3000.
constexpr bool is_white_space(char32_t c) noexcept {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

// The text without leading and trailing white space, as a view into it.
// Malformed UTF-8 counts as non-white-space and is kept.
std::string_view trim(std::string_view text) noexcept;

// True when the text is empty after trimming.
bool is_blank(std::string_view text) noexcept;

}  // namespace tovira
