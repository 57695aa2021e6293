// Calendar arithmetic and date texts for the date-of-birth picker.
#pragma once

#include <chrono>
#include <string>

namespace tovira::calendar {

// Days in the month (28 to 31), leap years included.
unsigned days_in_month(std::chrono::year y, std::chrono::month m);
// Column of the month's first day in a Monday-first week (0 = Monday).
unsigned first_weekday_column(std::chrono::year y, std::chrono::month m);
// The month after / before, crossing year boundaries.
std::chrono::year_month next_month(std::chrono::year_month ym);
std::chrono::year_month previous_month(std::chrono::year_month ym);
// The same day in another month, clamped to that month's last day
// (31 March one month back is 29 or 28 February).
std::chrono::year_month_day with_month(std::chrono::year_month_day d, std::chrono::year_month ym);

// "2018-03-04", what the picker button shows.
std::string iso_date(std::chrono::year_month_day d);
// "March 2018", the popup's title.
std::string month_title(std::chrono::year_month ym);

}  // namespace tovira::calendar
