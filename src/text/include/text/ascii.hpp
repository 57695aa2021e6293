// ASCII case folding for the few words the program matches by hand (a link's
// scheme and field names, "ext." in a phone line); letters beyond ASCII are
// compared as they are.
#pragma once

#include <string>
#include <string_view>

namespace tovira {

constexpr char ascii_lower(char c) noexcept { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The text with A-Z made a-z.
std::string ascii_lowered(std::string_view text);

// Whether `text` starts with `lower_word` (given in lower case), ignoring the case of A-Z.
bool starts_with_ignoring_case(std::string_view text, std::string_view lower_word) noexcept;

}  // namespace tovira
