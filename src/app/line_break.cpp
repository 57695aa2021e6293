#include "app/line_break.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "fonts/unicode_text.hpp"
#include "text/utf8.hpp"
#include "text/white_space.hpp"

namespace tovira::ui {
namespace {

// White space a line may end after: not the no-break ones.
bool breaks_after(char32_t c) { return is_white_space(c) && c != 0x00A0 && c != 0x2007 && c != 0x202F; }

}  // namespace

std::size_t line_break_offset(std::string_view text, float fraction) {
  std::u32string scalars;
  std::vector<std::size_t> offsets;  // byte offset of each scalar
  const Utf8Scalars range(text);
  for (auto it = range.begin(); it != range.end(); ++it) {
    scalars.push_back(*it);
    offsets.push_back(it.offset());
  }
  // Cluster starts, by scalar index; the first is 0.
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < scalars.size(); i = fonts::grapheme_cluster_end(scalars, i)) starts.push_back(i);
  if (starts.size() < 2) return text.size();
  const auto share = static_cast<std::size_t>(std::floor(std::clamp(fraction, 0.0f, 1.0f) * float(starts.size())));
  const std::size_t wanted = std::clamp<std::size_t>(share, 1, starts.size() - 1);
  // The last cluster start within the share that follows white space.
  for (std::size_t c = wanted; c >= 1; --c)
    if (breaks_after(scalars[starts[c] - 1]) && !is_white_space(scalars[starts[c]])) return offsets[starts[c]];
  return offsets[starts[wanted]];
}

}  // namespace tovira::ui
