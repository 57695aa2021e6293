// The date of birth in a record: "YYYY-MM-DD", a real calendar date in the
// years 1 to 9999.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace tovira {

// Nothing when the date cannot be written in that form.
[[nodiscard]] std::optional<std::string> format_record_date(std::chrono::year_month_day date);
// Nothing unless `text` is exactly such a date.
[[nodiscard]] std::optional<std::chrono::year_month_day> parse_record_date(std::string_view text);

}  // namespace tovira
