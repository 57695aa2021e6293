/*
 * Cuts text into views at each line feed, dropping one carriage return before it; "a\r\nb\n" gives
 * "a" and "b", with no empty last line.
 */
#include "text/lines.hpp"

namespace tovira {

std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t feed = text.find('\n');
    std::string_view line = text.substr(0, feed);
    if (feed == std::string_view::npos) {
      text = {};
    } else {
      text.remove_prefix(feed + 1);
      if (line.ends_with('\r')) line.remove_suffix(1);
    }
    lines.push_back(line);
  }
  return lines;
}

}  // namespace tovira
