/*
 * Converts a date of birth to and from its fixed ten-character text. Both directions insist on a
 * real calendar date from year 1 on, so what one writes the other reads back, and anything else
 * gives nothing.
 */
#include "record_date.hpp"

#include <cstddef>

namespace tovira {
namespace {

// Fills from the last digit backwards, so year 7 at width 4 becomes "0007". Digits beyond the
// width would be dropped, which the callers' ranges rule out.
void append_digits(std::string& out, unsigned value, std::size_t width) {
  std::string digits(width, '0');
  for (std::size_t i = width; i-- > 0; value /= 10) digits[i] = static_cast<char>('0' + value % 10);
  out += digits;
}

std::optional<unsigned> read_digits(std::string_view text) {
  unsigned value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  return value;
}

}  // namespace

std::optional<std::string> format_record_date(std::chrono::year_month_day date) {
  const int year = static_cast<int>(date.year());
  if (!date.ok() || year < 1 || year > 9999) return std::nullopt;
  std::string text;
  append_digits(text, static_cast<unsigned>(year), 4);
  text += '-';
  append_digits(text, static_cast<unsigned>(date.month()), 2);
  text += '-';
  append_digits(text, static_cast<unsigned>(date.day()), 2);
  return text;
}

std::optional<std::chrono::year_month_day> parse_record_date(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  const auto year = read_digits(text.substr(0, 4));
  const auto month = read_digits(text.substr(5, 2));
  const auto day = read_digits(text.substr(8, 2));
  if (!year || !month || !day || *year == 0) return std::nullopt;
  const std::chrono::year_month_day date{std::chrono::year{static_cast<int>(*year)}, std::chrono::month{*month},
                                         std::chrono::day{*day}};
  // Catches days the month lacks: "2023-02-29" passes every check above and fails here.
  if (!date.ok()) return std::nullopt;
  return date;
}

}  // namespace tovira
