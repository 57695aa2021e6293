// The number syntax of the height and weight fields, independent of the
// C locale (a decimal comma setting must not change what a field means).
#pragma once

#include <optional>
#include <string_view>

namespace tovira {

// Accepts exactly: an optional '+' or '-', then either a decimal number
// (digits with an optional '.', at least one digit in all, optionally 'e' or
// 'E', an optional sign and at least one exponent digit) or one of "inf",
// "infinity", "nan" in any letter case. No spaces, separators or units.
// Magnitudes beyond double range read as infinity, tiny ones as zero.
std::optional<double> parse_number(std::string_view text);

// A height or weight: the trimmed text parsed as above, kept only when it is
// greater than 0 and below 2^64. Infinity is not a length or a weight, and
// values too large for the text's whole-number form would be shown
// wrongly, so both are refused like NaN, zero and negatives.
std::optional<double> parse_positive_measure(std::string_view text);

}  // namespace tovira
