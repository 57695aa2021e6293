/*
 * Checks the calendar's date arithmetic and texts against fixed dates: month lengths, the column a
 * month starts in, stepping between months and the printed forms. The expected values are written
 * out, so no result depends on today's date.
 */
#include "app/calendar.hpp"
#include "form/emergency_text.hpp"

#include <gtest/gtest.h>

namespace tovira::calendar {
namespace {

using namespace std::chrono;

TEST(Calendar, DaysInMonthCoversLeapYears) {
  struct Case {
    int y;
    unsigned m;
    unsigned days;
  };
  // 1900 divides by 100 but not by 400, so it is no leap year; 2000 divides by 400 and is one.
  const Case cases[] = {{2015, 1, 31}, {2015, 2, 28}, {2016, 2, 29}, {1900, 2, 28},
                        {2000, 2, 29}, {2015, 4, 30}, {2015, 12, 31}};
  for (const Case& c : cases)
    EXPECT_EQ(days_in_month(year{c.y}, month{c.m}), c.days) << c.y << "-" << c.m;
}

TEST(Calendar, FirstWeekdayColumnIsMondayBased) {
  EXPECT_EQ(first_weekday_column(year{2015}, January), 3u);  // a Thursday
  EXPECT_EQ(first_weekday_column(year{2018}, January), 0u);  // a Monday
  EXPECT_EQ(first_weekday_column(year{2017}, January), 6u);  // a Sunday
}

TEST(Calendar, MonthStepsCrossYearsAndClampTheDay) {
  EXPECT_EQ(next_month(year{2015} / December), year{2016} / January);
  EXPECT_EQ(previous_month(year{2015} / January), year{2014} / December);
  // February has no 31st, so the day falls back to the month's last: 29 in 2016, 28 in 2015.
  EXPECT_EQ(with_month(year{2016} / March / 31, year{2016} / February), year{2016} / February / 29);
  EXPECT_EQ(with_month(year{2015} / March / 31, year{2015} / February), year{2015} / February / 28);
  EXPECT_EQ(with_month(year{2015} / January / 4, year{2010} / June), year{2010} / June / 4);
}

TEST(Calendar, DateTexts) {
  EXPECT_EQ(format_day_month_year(year{2018} / March / 4), "4 Mar 2018");
  EXPECT_EQ(format_day_month_year(year{2015} / December / 31), "31 Dec 2015");
  // The year is padded to four digits; the day, as in "4 Mar 2018", is not.
  EXPECT_EQ(format_day_month_year(year{987} / May / 10), "10 May 0987");
  EXPECT_EQ(iso_date(year{2015} / January / 1), "2015-01-01");
  EXPECT_EQ(month_title(year{2018} / September), "September 2018");
}

}  // namespace
}  // namespace tovira::calendar
