// Splitting multi-line fields (notes, alternate phone numbers) into lines.
#pragma once

#include <string_view>
#include <vector>

namespace tovira {

// The lines of a text: split at '\n', with one '\r' directly before a '\n'
// taken as part of the line ending. A final line ending adds no empty line,
// an empty text has no lines, empty lines in between stay, and a '\r' not
// followed by '\n' stays in its line. The views point into `text`.
std::vector<std::string_view> split_lines(std::string_view text);

}  // namespace tovira
