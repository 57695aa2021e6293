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

// A phone line as the e-mail shows it: the number (read_phone_line,
// format_phone_number), then its note after ", ", "(503) 555-0199, dad,
// after 5pm"; none when the text holds no digit. A line of digits and
// separators alone is the number alone.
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
