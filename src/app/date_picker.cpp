/*
 * Draws the date button and, while its popup is open, the month grid. Between frames the popup's
 * state lives as two integers in ImGui's storage: a click on the button seeds them from the date,
 * then each popup frame loads them into a local copy, lets the widgets change it and stores it
 * back. The caller's date is written only by OK.
 */
#include "app/date_picker.hpp"

#include <string>

#include <imgui.h>

#include "app/calendar.hpp"
#include "app/theme/readable_color.hpp"
#include "app/ui_common.hpp"
#include "app/widget_rects.hpp"
#include "form/emergency_text.hpp"

namespace tovira::ui {
namespace {

using namespace std::chrono;

constexpr const char* kWeekdayHeads[] = {"Mo", "Tu", "We", "Th", "Fr", "Sa", "Su"};

// The popup's working state, kept in ImGui's storage as two integers.
struct PopupState {
  year_month view;
  year_month_day pending;
};

// Months are counted from January of year 0, so March 2024 becomes 2024 * 12 + 3 - 1 = 24290.
// from_int must stay the exact inverse.
int to_int(year_month ym) { return static_cast<int>(ym.year()) * 12 + static_cast<int>(unsigned(ym.month())) - 1; }
year_month from_int(int v) {
  // Integer division truncates towards zero, so negative values are shifted first to round down: v
  // = -1 gives y = -1 and month -1 + 12 + 1 = 12, December of year -1.
  const int y = v >= 0 ? v / 12 : (v - 11) / 12;
  return year{y} / month{static_cast<unsigned>(v - y * 12 + 1)};
}
// Days since 1 January 1970. Only a valid date survives the round trip through from_days.
int to_int(year_month_day d) { return static_cast<int>(sys_days{d}.time_since_epoch().count()); }
year_month_day from_days(int v) { return year_month_day{sys_days{days{v}}}; }

struct StateKeys {
  ImGuiID view;
  ImGuiID pending;
};

PopupState load(ImGuiStorage& storage, StateKeys keys) {
  return {from_int(storage.GetInt(keys.view)), from_days(storage.GetInt(keys.pending))};
}
void store(ImGuiStorage& storage, StateKeys keys, const PopupState& s) {
  storage.SetInt(keys.view, to_int(s.view));
  storage.SetInt(keys.pending, to_int(s.pending));
}

// The pending day moves with the view, so OK after a month or year step can confirm a date that no
// click in the grid chose.
void move_view(PopupState& s, year_month to) {
  s.view = to;
  s.pending = calendar::with_month(s.pending, to);
}

}  // namespace

bool date_picker_button(const char* id, year_month_day& date) {
  bool confirmed = false;
  ImGui::PushID(id);
  // The storage and both keys are taken before BeginPopup. Inside the popup another window is
  // current, with its own storage and ID stack, so looking them up there would miss the values
  // stored on the click.
  ImGuiStorage& storage = *ImGui::GetStateStorage();
  const StateKeys key{ImGui::GetID("view"), ImGui::GetID("pending")};
  const std::string face = calendar::iso_date(date) + "##button";
  const bool clicked = ImGui::Button(face.c_str());
  record_item(id);
  scroll_on_focus();
  if (clicked) {
    // Each opening starts again from the date, which drops a pending day left over from a
    // cancelled popup.
    store(storage, key, {date.year() / date.month(), date});
    ImGui::OpenPopup("calendar");
  }
  if (ImGui::BeginPopup("calendar")) {
    PopupState s = load(storage, key);
    if (ImGui::ArrowButton("prev_year", ImGuiDir_Left)) move_view(s, s.view - years{1});
    record_item("<<");
    ImGui::SameLine();
    if (ImGui::SmallButton("<")) move_view(s, calendar::previous_month(s.view));
    record_item("<");
    ImGui::SameLine();
    const std::string title = calendar::month_title(s.view);
    ImGui::TextUnformatted(title.c_str());
    record_text("calendar_month", title);
    ImGui::SameLine();
    if (ImGui::SmallButton(">")) move_view(s, calendar::next_month(s.view));
    record_item(">");
    ImGui::SameLine();
    if (ImGui::ArrowButton("next_year", ImGuiDir_Right)) move_view(s, s.view + years{1});
    record_item(">>");

    const float cell = pt(30.0f);
    if (ImGui::BeginTable("days", 7, ImGuiTableFlags_SizingFixedSame)) {
      for (const char* head : kWeekdayHeads) ImGui::TableSetupColumn(head, ImGuiTableColumnFlags_WidthFixed, cell);
      ImGui::TableHeadersRow();
      const unsigned first = calendar::first_weekday_column(s.view.year(), s.view.month());
      const unsigned count = calendar::days_in_month(s.view.year(), s.view.month());
      const auto today = year_month_day{floor<days>(system_clock::now())};
      ImGui::TableNextRow();
      // Skipped cells put day 1 under its weekday: with first = 2 it lands in the third column,
      // We. After the seventh column TableNextColumn starts a new row by itself.
      for (unsigned c = 0; c < first; ++c) ImGui::TableNextColumn();
      for (unsigned d = 1; d <= count; ++d) {
        ImGui::TableNextColumn();
        const year_month_day this_day = s.view / day{d};
        const bool selected = this_day == s.pending;
        const std::string text = std::to_string(d);
        if (this_day == today)
          ImGui::PushStyleColor(ImGuiCol_Text, theme::readable_on(ImVec4{1.0f, 0.85f, 0.3f, 1.0f},
                                                                  ImGui::GetStyleColorVec4(ImGuiCol_PopupBg)));
        // A Selectable closes its popup by default; the flag keeps the calendar open so that a
        // click only marks the day.
        if (ImGui::Selectable(text.c_str(), selected, ImGuiSelectableFlags_DontClosePopups, ImVec2{cell, 0}))
          s.pending = this_day;
        // Tests the same condition as the push above, as ImGui's colour stack must be balanced for
        // each day.
        if (this_day == today) ImGui::PopStyleColor();
        record_item("day " + text);
      }
      ImGui::EndTable();
    }
    const std::string chosen = format_day_month_year(s.pending);
    ImGui::TextUnformatted(chosen.c_str());
    if (ImGui::Button("Cancel")) ImGui::CloseCurrentPopup();
    record_item("Cancel");
    ImGui::SameLine();
    if (ImGui::Button("OK")) {
      date = s.pending;
      confirmed = true;
      ImGui::CloseCurrentPopup();
    }
    record_item("OK");
    // Comes after every widget that may change s, since changes to the local copy would otherwise
    // be lost with the frame.
    store(storage, key, s);
    ImGui::EndPopup();
  }
  ImGui::PopID();
  return confirmed;
}

}  // namespace tovira::ui
