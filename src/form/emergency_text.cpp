/*
 * Formats single pieces of the emergency text: phone lines, labelled values, numbers and dates.
 * The helpers keep no state; they return a string or append to the caller's list, and a phone or
 * value with nothing to show yields no line.
 */
#include "form/emergency_text.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "form/phone_line.hpp"
#include "labelprinter/numeric.hpp"
#include "text/white_space.hpp"

namespace tovira {

std::optional<std::string> format_phone(std::string_view text) {
  const std::optional<PhoneLine> phone = read_phone_line(text);
  if (!phone) return std::nullopt;
  return format_phone_line(*phone);
}

void push_labeled_line(std::vector<std::string>& lines, std::string_view label, std::string_view value) {
  const std::string_view trimmed = trim(value);
  if (trimmed.empty()) return;
  std::string line(label);
  line += ": ";
  line += trimmed;
  lines.push_back(std::move(line));
}

std::string format_compact_number(double value) {
  // Infinity minus infinity is NaN, which is not equal to zero, so infinities and NaN fall through
  // to the checks below and never reach the integer cast.
  if (value - std::trunc(value) == 0.0) return std::to_string(labelprinter::saturating_cast<std::uint64_t>(value));
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  // A fractional double is below 2^52 in magnitude; the longest fixed
  // form is that of the smallest subnormal, about 330 characters.
  std::array<char, 400> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed);
  return std::string(buffer.data(), result.ptr);
}

std::string format_day_month_year(std::chrono::year_month_day date) {
  static constexpr std::array<std::string_view, 12> kMonths{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const unsigned month = static_cast<unsigned>(date.month());
  const int year = static_cast<int>(date.year());
  std::string text = std::to_string(static_cast<unsigned>(date.day()));
  text += ' ';
  // A month outside 1 to 12 has no entry in kMonths and prints as its number.
  text += month >= 1 && month <= 12 ? std::string(kMonths[month - 1]) : std::to_string(month);
  text += ' ';
  // The sign is written apart from the digits so that padding counts digits only: year 987 gives
  // "0987", year -5 gives "-0005".
  if (year < 0) text += '-';
  const std::string digits = std::to_string(std::abs(year));
  text.append(digits.size() < 4 ? 4 - digits.size() : 0, '0');
  text += digits;
  return text;
}

}  // namespace tovira
