// The building blocks of the emergency text (ChildInfo::to_body_text), also
// used by validation and by the form's date row.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovira {

// The ASCII digits '0'..'9' of a text, in order; everything else (including
// non-ASCII digits) is dropped.
std::string phone_digits(std::string_view text);

// A phone number written from its digits: none when there are none;
// 11 digits starting with '1' (with or without a '+') drop the 1 and are
// written as 10; other numbers with a '+' before their first digit keep it,
// "+442079460958"; otherwise 7 digits "abc-defg", 10 digits
// "(abc) def-ghij", any other count the bare digits.
std::optional<std::string> format_phone(std::string_view text);

// Appends "label: value" with the value trimmed, or nothing when the value is blank.
void push_labeled_line(std::vector<std::string>& lines, std::string_view label, std::string_view value);

// A whole number (no fractional part) as an unsigned 64-bit decimal,
// saturating: negatives give "0", 2^64 and above give 18446744073709551615.
// Otherwise the shortest decimal that reads back as the same double, never
// with an exponent (0.0000001); infinities "inf" / "-inf", NaN "NaN".
std::string format_compact_number(double value);

// "4 Mar 2018": day without leading zero, English month abbreviation
// whatever the locale, the year with at least four digits.
std::string format_day_month_year(std::chrono::year_month_day date);

}  // namespace tovira
