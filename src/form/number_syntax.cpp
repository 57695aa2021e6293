#include "form/number_syntax.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <system_error>

#include "text/ascii.hpp"
#include "text/white_space.hpp"

namespace tovira {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The parts of a syntactically valid decimal number, used to tell an
// overflow from an underflow when the value leaves double range.
struct Decimal {
  std::string_view integer_digits;
  std::string_view fraction_digits;
  std::int64_t exponent = 0;  // saturated far outside double range
};

std::optional<Decimal> scan_decimal(std::string_view s) {
  Decimal d;
  std::size_t i = 0;
  while (i < s.size() && is_digit(s[i])) ++i;
  d.integer_digits = s.substr(0, i);
  if (i < s.size() && s[i] == '.') {
    const std::size_t start = ++i;
    while (i < s.size() && is_digit(s[i])) ++i;
    d.fraction_digits = s.substr(start, i - start);
  }
  if (d.integer_digits.empty() && d.fraction_digits.empty()) return std::nullopt;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    const std::size_t start = i;
    std::int64_t magnitude = 0;
    for (; i < s.size() && is_digit(s[i]); ++i) magnitude = std::min<std::int64_t>(magnitude * 10 + (s[i] - '0'), 1'000'000'000);
    if (i == start) return std::nullopt;
    d.exponent = negative ? -magnitude : magnitude;
  }
  if (i != s.size()) return std::nullopt;
  return d;
}

// Position of the leading significant digit as a power of ten, so a result
// out of range is an overflow when it is positive and an underflow otherwise.
std::int64_t leading_power_of_ten(const Decimal& d) {
  const std::string digits = std::string(d.integer_digits) + std::string(d.fraction_digits);
  const std::size_t first = digits.find_first_not_of('0');
  if (first == std::string::npos) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(d.integer_digits.size()) - static_cast<std::int64_t>(first) + d.exponent;
}

}  // namespace

std::optional<double> parse_number(std::string_view text) {
  bool negative = false;
  std::string_view body = text;
  if (!body.empty() && (body.front() == '+' || body.front() == '-')) {
    negative = body.front() == '-';
    body.remove_prefix(1);
  }
  const double sign = negative ? -1.0 : 1.0;
  if (equals_ignoring_case(body, "inf") || equals_ignoring_case(body, "infinity"))
    return sign * std::numeric_limits<double>::infinity();
  if (equals_ignoring_case(body, "nan")) return std::copysign(std::numeric_limits<double>::quiet_NaN(), sign);

  const std::optional<Decimal> decimal = scan_decimal(body);
  if (!decimal) return std::nullopt;
  // from_chars reads the validated text (it takes no leading '+', which the
  // sign handling above has removed).
  double value = 0.0;
  const auto [end, error] = std::from_chars(body.data(), body.data() + body.size(), value, std::chars_format::general);
  if (error == std::errc::result_out_of_range) {
    value = leading_power_of_ten(*decimal) > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  } else if (error != std::errc{} || end != body.data() + body.size()) {
    return std::nullopt;
  }
  return sign * value;
}

std::optional<double> parse_positive_measure(std::string_view text) {
  const std::optional<double> value = parse_number(trim(text));
  // The text shows whole numbers as unsigned 64-bit values; anything from
  // 2^64 up would be written as a wrong, saturated number.
  constexpr double kFirstTooLarge = 0x1p64;
  if (!value || !std::isfinite(*value) || !(*value > 0.0) || *value >= kFirstTooLarge) return std::nullopt;
  return value;
}

}  // namespace tovira
