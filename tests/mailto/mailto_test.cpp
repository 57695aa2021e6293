/*
 * Pins down the exact text of a mailto link built from a child's record, from the percent-encoding
 * of single bytes up to the whole URI. Dates are passed in as fixed calendar days, so the expected
 * strings can be constants. Only the last test reads the clock, and it compares the program's idea
 * of today with the C library's.
 */
#include "mailto/mailto.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <string>

namespace tovira {
namespace {

using namespace std::chrono_literals;

TEST(EncodeComponent, EscapesEveryByteButTheUnreservedOnes) {
  struct Case {
    std::string text;
    std::string encoded;
  };
  // The last row gives its length explicitly: built from the bare literal, the string would stop
  // at the leading NUL, and \x7F and \xFF would go untested.
  const Case cases[] = {
      {"", ""},
      {"AZaz09-._~", "AZaz09-._~"},
      {"a b\nc", "a%20b%0Ac"},
      {":/&=+%()", "%3A%2F%26%3D%2B%25%28%29"},
      {"*'!", "%2A%27%21"},
      {"O'Neil", "O%27Neil"},
      {"Zo\xC3\xAB", "Zo%C3%AB"},
      {"&body=#x", "%26body%3D%23x"},
      {std::string("\0\x7F\xFF", 3), "%00%7F%FF"},
  };
  for (const Case& c : cases) EXPECT_EQ(encode_component(c.text), c.encoded) << testing::PrintToString(c.text);
}

TEST(ShortDate, MonthDayTwoDigitYear) {
  EXPECT_EQ(format_short_date(2025y / std::chrono::March / 7d), "3/7/25");
  EXPECT_EQ(format_short_date(2006y / std::chrono::January / 9d), "1/9/06");
  EXPECT_EQ(format_short_date(2000y / std::chrono::December / 31d), "12/31/00");
}

TEST(BuildUri, WorkedExample) {
  ChildInfo info;
  info.first_name = "Ana";
  info.last_name = "Lee";
  info.nick_name = "Annie";
  EXPECT_EQ(build_uri(info, 2025y / std::chrono::March / 7d),
            "mailto:?to=pd&subject=Ana%20Lee%203%2F7%2F25&body=Ana%20Lee%0Agoes%20by%3A%20Annie");
}

TEST(BuildUri, EmptyRecordKeepsAllThreeFields) {
  // The space between name and date survives an empty name, so the subject decodes to " 1/9/06"
  // with a leading blank.
  EXPECT_EQ(build_uri(ChildInfo{}, 2006y / std::chrono::January / 9d), "mailto:?to=pd&subject=%201%2F9%2F06&body=");
}

TEST(BuildUri, BodyCannotBreakTheQueryStructure) {
  ChildInfo info;
  info.nick_name = "Bo";
  info.health_notes = "x&body=y#z?to=me";
  const std::string uri = build_uri(info, 2025y / std::chrono::March / 7d);
  EXPECT_EQ(uri.find('#'), std::string::npos);
  // First and last occurrence coincide, so the &body= inside the notes did not add a second field.
  EXPECT_EQ(uri.find("&body="), uri.rfind("&body="));
  EXPECT_EQ(uri.find('?'), uri.rfind('?'));
}

TEST(BuildUri, DifferentDaysGiveDifferentSubjects) {
  ChildInfo info;
  info.first_name = "Ana";
  EXPECT_NE(build_uri(info, 2025y / std::chrono::March / 7d), build_uri(info, 2025y / std::chrono::March / 8d));
}

TEST(TodayLocal, MatchesTheLocalCalendar) {
  // strftime's own rendering of the local date, taken around the call so a
  // midnight in between cannot fail the test.
  const auto local_iso = [] {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char text[32];
    // Both arguments are evaluated before the string copies anything, so text is already filled
    // whichever comes first.
    return std::string(text, std::strftime(text, sizeof text, "%Y-%m-%d", &tm));
  };
  const auto iso = [](std::chrono::year_month_day d) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(d.year()), static_cast<unsigned>(d.month()),
                  static_cast<unsigned>(d.day()));
    return std::string(text);
  };
  const std::string before = local_iso();
  const std::string today = iso(today_local());
  const std::string after = local_iso();
  EXPECT_TRUE(today == before || today == after) << today << " vs " << before;
}

}  // namespace
}  // namespace tovira
