#include "text/white_space.hpp"

#include "text/utf8.hpp"

namespace tovira {

std::string_view trim(std::string_view text) noexcept {
  // Forward decoding only: finding scalar boundaries backwards in malformed
  // text is ambiguous, and one pass is cheap at form-field sizes.
  std::size_t begin = text.size();
  std::size_t end = 0;
  const Utf8Scalars scalars(text);
  for (auto it = scalars.begin(); it != scalars.end(); ++it) {
    const Utf8Step& step = it.step();
    if (step.valid && is_white_space(step.scalar)) continue;
    if (begin == text.size()) begin = it.offset();
    end = it.offset() + step.length;
  }
  if (begin == text.size()) return text.substr(text.size());
  return text.substr(begin, end - begin);
}

bool is_blank(std::string_view text) noexcept { return trim(text).empty(); }

}  // namespace tovira
