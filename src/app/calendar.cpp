/*
 * Leans on the chrono calendar types for month lengths, weekdays and year carries, and adds only
 * clamping, zero-based indexes and text formatting.
 */
#include "app/calendar.hpp"

#include <cstdio>

namespace tovira::calendar {
namespace {

using namespace std::chrono;

constexpr const char* kLongMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                       "July",    "August",   "September", "October", "November", "December"};

std::string four_digit_year(year y) {
  char buf[16];
  const int v = static_cast<int>(y);
  // The sign is written apart from the padding: year -5 becomes -0005, where %04d alone would give
  // -005.
  if (v < 0)
    std::snprintf(buf, sizeof buf, "-%04d", -v);
  else
    std::snprintf(buf, sizeof buf, "%04d", v);
  return buf;
}

// Needs a month from 1 to 12; 0 would wrap round and index far outside the table.
unsigned month_index(month m) { return static_cast<unsigned>(m) - 1; }

}  // namespace

unsigned days_in_month(year y, month m) { return static_cast<unsigned>(year_month_day_last{y, month_day_last{m}}.day()); }

unsigned first_weekday_column(year y, month m) {
  // ISO numbers run from 1 for Monday to 7 for Sunday. March 2018 began on a Thursday, so 4
  // becomes column 3.
  return weekday{sys_days{y / m / day{1}}}.iso_encoding() - 1;
}

year_month next_month(year_month ym) { return ym + months{1}; }
year_month previous_month(year_month ym) { return ym - months{1}; }

year_month_day with_month(year_month_day d, year_month ym) {
  const unsigned last = days_in_month(ym.year(), ym.month());
  const unsigned wanted = static_cast<unsigned>(d.day());
  return ym / day{wanted < last ? wanted : last};
}

std::string iso_date(year_month_day d) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "-%02u-%02u", static_cast<unsigned>(d.month()), static_cast<unsigned>(d.day()));
  return four_digit_year(d.year()) + buf;
}

std::string month_title(year_month ym) {
  return std::string(kLongMonths[month_index(ym.month())]) + " " + four_digit_year(ym.year());
}

}  // namespace tovira::calendar
