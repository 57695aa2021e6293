// A date-picker button with a calendar popup: the button shows `date`;
// clicking it opens a month grid with month and year navigation. A day
// clicked in the grid is only pending until "OK" confirms it; "Cancel",
// Escape or a click outside closes the popup and changes nothing.
#pragma once

#include <chrono>

namespace tovira::ui {

// `id` keys the button and its popup (the popup's view month and pending
// day live in ImGui's state storage under it). The button scrolls itself
// into view when it gets keyboard focus. Returns true in the frame in which
// the user confirmed a date; `date` then holds it.
bool date_picker_button(const char* id, std::chrono::year_month_day& date);

}  // namespace tovira::ui
