/*
 * Folds and compares case for A-Z alone, byte by byte, so lengths never change and the bytes of
 * other UTF-8 letters must match exactly.
 */
#include "text/ascii.hpp"

namespace tovira {

std::string ascii_lowered(std::string_view text) {
  std::string lowered(text);
  for (char& c : lowered) c = ascii_lower(c);
  return lowered;
}

bool starts_with_ignoring_case(std::string_view text, std::string_view lower_word) noexcept {
  // Keeps text[i] in range below; an empty word matches any text.
  if (text.size() < lower_word.size()) return false;
  for (std::size_t i = 0; i < lower_word.size(); ++i)
    if (ascii_lower(text[i]) != lower_word[i]) return false;
  return true;
}

bool equals_ignoring_case(std::string_view text, std::string_view lower_word) noexcept {
  return text.size() == lower_word.size() && starts_with_ignoring_case(text, lower_word);
}

}  // namespace tovira
