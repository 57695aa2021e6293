// ASCII helpers for the few words and escapes the program reads by hand: case
// folding (a link's scheme and field names, "ext." in a phone line; letters
// beyond ASCII are compared as they are) and hexadecimal digits (a link's
// percent escapes, a record's byte escapes).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tovira {

constexpr char ascii_lower(char c) noexcept { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The text with A-Z made a-z.
std::string ascii_lowered(std::string_view text);

// Whether `text` starts with `lower_word` (given in lower case), ignoring the case of A-Z.
bool starts_with_ignoring_case(std::string_view text, std::string_view lower_word) noexcept;
// Whether `text` is `lower_word` (given in lower case), ignoring the case of A-Z.
bool equals_ignoring_case(std::string_view text, std::string_view lower_word) noexcept;

// The value of a hexadecimal digit in either case, 0 to 15; none for any other character.
constexpr std::optional<unsigned> hex_digit_value(char c) noexcept {
  if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
  if (c >= 'A' && c <= 'F') return static_cast<unsigned>(c - 'A' + 10);
  if (c >= 'a' && c <= 'f') return static_cast<unsigned>(c - 'a' + 10);
  return std::nullopt;
}

}  // namespace tovira
