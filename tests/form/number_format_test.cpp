/*
 * Pins how numbers and dates pass between typed text and printed text. parse_number() accepts the
 * general syntax, including infinity and NaN, and parse_positive_measure() narrows that to
 * trimmed, finite, positive values below 2^64. In the other direction, format_compact_number() and
 * format_day_month_year() write values out. The tables lean on the edges of double, where rounding
 * and overflow would show first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "form/emergency_text.hpp"
#include "form/number_syntax.hpp"

namespace tovira {
namespace {

using namespace std::chrono_literals;

TEST(NumberSyntax, AcceptedAndRefusedTexts) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* text;
    std::optional<double> value;
  };
  // An empty result means bad syntax, not a value out of range: 1e400 becomes infinity and 1e-400
  // becomes zero. Nothing is trimmed here, so " 5" is refused.
  const Case cases[] = {
      {"42", 42.0},        {"+42", 42.0},       {"-5", -5.0},         {"40.5", 40.5},   {".5", 0.5},
      {"5.", 5.0},         {"1e2", 100.0},      {"1E+2", 100.0},      {"25e-1", 2.5},   {"007", 7.0},
      {"inf", inf},        {"-Infinity", -inf}, {"INF", inf},         {"1e400", inf},   {"1e-400", 0.0},
      {"0.0", 0.0},        {"", std::nullopt},  {".", std::nullopt},  {"+", std::nullopt},
      {"e5", std::nullopt}, {"1e", std::nullopt}, {"1e+", std::nullopt}, {"1,5", std::nullopt},
      {"5 ft", std::nullopt}, {" 5", std::nullopt}, {"1 000", std::nullopt}, {"0x10", std::nullopt},
      {"infin", std::nullopt}, {"nan(1)", std::nullopt}, {"--1", std::nullopt}, {"+-1", std::nullopt},
      {"1.2.3", std::nullopt}, {"\xEF\xBC\x95", std::nullopt},  // full-width 5
  };
  for (const Case& c : cases) EXPECT_EQ(parse_number(c.text), c.value) << c.text;
  // NaN is not equal to itself, so these texts cannot be rows of the table above and need isnan().
  for (const char* nan : {"nan", "NaN", "-nan", "+NAN"}) {
    const auto value = parse_number(nan);
    // Stops the test before the next line would read an empty optional.
    ASSERT_TRUE(value) << nan;
    EXPECT_TRUE(std::isnan(*value)) << nan;
  }
}

TEST(PositiveMeasure, OnlyFinitePositiveValuesAfterTrimming) {
  struct Case {
    const char* text;
    std::optional<double> value;
  };
  // "1e-400" parses, but to zero, and so is not positive. Just below 2^64 doubles lie 2048 apart,
  // which makes 18446744073709549568 the last value accepted before the limit.
  const Case cases[] = {
      {" 72 ", 72.0},         {"\xC2\xA0" "1e2", 100.0}, {"0.5", 0.5},           {"0", std::nullopt},
      {"-5", std::nullopt},   {"nan", std::nullopt},     {"inf", std::nullopt},  {"-INFINITY", std::nullopt},
      {"1e400", std::nullopt}, {"1e-400", std::nullopt}, {"5 ft", std::nullopt}, {"", std::nullopt},
      {"1e20", std::nullopt}, {"1.7976931348623157e308", std::nullopt}, {"18446744073709551616", std::nullopt},
      {"18446744073709549568", 18446744073709549568.0},  // the largest double below 2^64
  };
  for (const Case& c : cases) EXPECT_EQ(parse_positive_measure(c.text), c.value) << c.text;
}

TEST(FormatCompactNumber, WholeNumbersSaturateFractionsAreShortest) {
  struct Case {
    double value;
    const char* text;
  };
  // Whole values are held to the range of an unsigned 64-bit integer, so -3 gives "0" and 2^64
  // gives 2^64 - 1. Values with a fraction keep their sign and use the fewest digits that read
  // back as the same double. 4503599627370495.5 is the largest double that still has a fraction.
  const Case cases[] = {
      {48.0, "48"},
      {0.0, "0"},
      {-0.0, "0"},
      {-3.0, "0"},  // saturates: no sign for whole numbers
      {1e19, "10000000000000000000"},
      {18446744073709551616.0, "18446744073709551615"},  // 2^64
      {1e300, "18446744073709551615"},
      {42.5, "42.5"},
      {0.1, "0.1"},
      {1e-7, "0.0000001"},
      {0.30000000000000004, "0.30000000000000004"},
      {-2.25, "-2.25"},
      {4503599627370495.5, "4503599627370495.5"},
      {std::numeric_limits<double>::infinity(), "inf"},
      {std::numeric_limits<double>::quiet_NaN(), "NaN"},
  };
  for (const Case& c : cases) EXPECT_EQ(format_compact_number(c.value), c.text) << c.text;
  // The smallest subnormal still comes out in full, without an exponent.
  const std::string tiny = format_compact_number(std::numeric_limits<double>::denorm_min());
  // The value is about 4.94e-324. One digit, 5, is enough to identify it, and it stands in decimal
  // place 324, after 323 zeros.
  EXPECT_EQ(tiny, "0." + std::string(323, '0') + "5");
}

TEST(FormatDayMonthYear, EnglishAbbreviationsNoLeadingZeros) {
  struct Case {
    std::chrono::year_month_day date;
    const char* text;
  };
  // The day has no leading zero, but the year is filled up to four digits: 987 is written as 0987.
  const Case cases[] = {
      {2018y / std::chrono::March / 4d, "4 Mar 2018"},
      {2015y / std::chrono::January / 1d, "1 Jan 2015"},
      {2006y / std::chrono::December / 31d, "31 Dec 2006"},
      {987y / std::chrono::September / 9d, "9 Sep 0987"},
  };
  for (const Case& c : cases) EXPECT_EQ(format_day_month_year(c.date), c.text);
}

}  // namespace
}  // namespace tovira
