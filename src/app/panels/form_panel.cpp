// Drawing of the form: four framed sections of labelled inputs and checkboxes
// bound straight to the record's fields, the date row and the message list.
#include <algorithm>
#include <chrono>
#include <string>

#include <imgui.h>
#include <imgui_stdlib.h>

#include "app/date_picker.hpp"
#include "app/panels/panels.hpp"
#include "app/shaped_field.hpp"
#include "app/ui_common.hpp"
#include "app/widget_rects.hpp"
#include "form/emergency_text.hpp"
#include "form/form_state.hpp"
#include "text/white_space.hpp"

namespace tovira {
namespace {

using ui::pt;

// Lengths from here to the input width are in points; each goes through pt() before it reaches
// ImGui.
constexpr float kSpaceAfterInput = 4.0f;
constexpr float kSpaceAfterSection = 8.0f;
constexpr float kSectionMargin = 6.0f;
constexpr float kInlineLabelSlot = 140.0f;
constexpr float kStateZipGap = 12.0f;
// Width of a single-line input, as wide as a comfortable phone number or
// name; narrower only when the region is.
constexpr float kInputWidth = 280.0f;
constexpr int kMultilineRows = 4;
constexpr const char* kFamilyNameFirstHint =
    "For names written family name first, such as NGUY\u1ec4N Th\u1ecb Minh Anh: labels, the subject and the "
    "message put the last name first.";
constexpr const char* kPhoneOnLabelHint = "Labels then carry the primary phone number too.";
constexpr std::string_view kNoLabelPhoneNote = "Fill in the primary phone number to print it on the label.";
constexpr std::string_view kNoFamilyEmailNote = "Without a family e-mail, the finder's message has no recipient.";
// The day the picker works from while the record has no date. It is not itself a date of birth: it
// reaches the record only if the picker reports a choice.
constexpr std::chrono::year_month_day kWorkingDate{std::chrono::year{2015}, std::chrono::January, std::chrono::day{1}};

// ImGui adds its item spacing before and after the dummy, so the visible gap is larger than
// `points`.
void vertical_space(float points) { ImGui::Dummy(ImVec2{0.0f, pt(points)}); }

// At one pixel per point, a region 400 wide gives the full 280, while one 200 wide gives 194,
// which keeps the section's right margin free.
float input_width() { return std::min(pt(kInputWidth), ImGui::GetContentRegionAvail().x - pt(kSectionMargin)); }

// A group frame with an outline and no fill; the contents get a heading.
template <class Contents>
void form_section(const char* title, Contents&& contents) {
  // The title scopes the widget IDs, so equal labels in two sections do not collide.
  ImGui::PushID(title);
  const float margin = pt(kSectionMargin);
  const ImVec2 start = ImGui::GetCursorScreenPos();
  const float width = ImGui::GetContentRegionAvail().x;
  ImGui::BeginGroup();
  // The inner group takes this position as its line start, so each new line of the contents stays
  // indented by the margin without further work.
  ImGui::SetCursorScreenPos(ImVec2{start.x + margin, start.y + margin});
  ImGui::BeginGroup();
  ui::heading(title);
  contents();
  ImGui::EndGroup();
  // After EndGroup the last item is the whole inner group, so this is the bottom of the contents
  // without the spacing that follows.
  const float inner_bottom = ImGui::GetItemRectMax().y;
  ImGui::SetCursorScreenPos(ImVec2{start.x, inner_bottom});
  // The full-width strip stretches the outer group to the frame's width and adds the bottom
  // margin. With a margin of 6 and an item spacing of 4 it is 2 high; a spacing of 6 or more makes
  // it 0, never negative.
  ImGui::Dummy(ImVec2{width, std::max(0.0f, margin - ImGui::GetStyle().ItemSpacing.y)});
  ImGui::EndGroup();
  const ImGuiStyle& style = ImGui::GetStyle();
  // The outline can only be drawn now, since the height is known once the contents are laid out.
  // Having no fill, it covers nothing although it is drawn last.
  ImGui::GetWindowDrawList()->AddRect(start, ImVec2{start.x + width, ImGui::GetItemRectMax().y},
                                      ImGui::GetColorU32(ImGuiCol_Border), style.ChildRounding);
  ImGui::PopID();
}

// Works on the item ImGui submitted last, so call it straight after the input and before any note,
// label or space. The active field's entries are written only while that input is active.
void record_item_and_scroll(const std::string& key, const std::string& text) {
  ui::scroll_on_focus();
  ui::record_item(key);
  if (ImGui::IsItemActive()) {
    ui::record_text("active_field", key);
    ui::record_text("active_field_text", text);
  }
}

void field_label(const std::string& label) { ImGui::TextUnformatted(label.c_str()); }

// The label is the visible text, the key of the shaped input and its notes, and the key of the
// recorded item, so rewording it changes all of these.
void labeled_singleline(ui::ShapedFields& shaped, const std::string& label, std::string& text) {
  field_label(label);
  ImGui::SetNextItemWidth(input_width());
  shaped.input_text(label, text);
  record_item_and_scroll(label, text);
  shaped.notes_below(label);
  vertical_space(kSpaceAfterInput);
}

// A checkbox in the form's tab order (Space toggles it), its state recorded
// for window tests.
void checkbox(const char* label, bool& value, const char* hint) {
  ImGui::Checkbox(label, &value);
  ui::hint_tooltip(hint);
  ui::scroll_on_focus();
  ui::record_item(label);
  // Recorded after ImGui has applied a click, so the entry has the new state in the same frame.
  ui::record_text(std::string("checkbox: ") + label, value ? "on" : "off");
}

// Adds up what ImGui lays out for a checkbox: a square as high as a frame, the inner spacing and
// the label. For 20, 4 and 120 that is 144.
float checkbox_width(const char* label) {
  return ImGui::GetFrameHeight() + ImGui::GetStyle().ItemInnerSpacing.x + ui::text_width(label);
}

// The last name with the name-order choice beside it, or under it where the
// column is too narrow for both.
void last_name_row(ui::ShapedFields& shaped, std::string& last_name, bool& family_name_first) {
  constexpr const char* kLabel = "Last name";
  constexpr const char* kOrder = "Family name first";
  field_label(kLabel);
  const float avail = ImGui::GetContentRegionAvail().x;
  const float width = input_width();
  ImGui::SetNextItemWidth(width);
  shaped.input_text(kLabel, last_name);
  record_item_and_scroll(kLabel, last_name);
  // With 500 available, an input of 280, spacing 8 and margin 6, 206 is left and a checkbox of 144
  // fits; with 400 only 106 is left and it goes below. An input already narrowed to the region
  // leaves less than nothing, so the checkbox wraps then too.
  if (avail - width - ImGui::GetStyle().ItemSpacing.x - pt(kSectionMargin) >= checkbox_width(kOrder))
    ImGui::SameLine();
  checkbox(kOrder, family_name_first, kFamilyNameFirstHint);
  // Waits until the checkbox is placed, so that notes fall under the whole row and do not split
  // it.
  shaped.notes_below(kLabel);
  vertical_space(kSpaceAfterInput);
}

// The address the finder's message goes to; amber while blank, since the
// message then goes nowhere.
void family_email_field(ui::ShapedFields& shaped, std::string& email) {
  constexpr const char* kLabel = "Family e-mail";
  field_label(kLabel);
  ImGui::SetNextItemWidth(input_width());
  shaped.input_text(kLabel, email);
  record_item_and_scroll(kLabel, email);
  shaped.notes_below(kLabel);
  const bool blank = is_blank(email);
  if (blank) ui::colored_label(ui::kAmber, kNoFamilyEmailNote);
  ui::record_text("family_email_note", blank ? kNoFamilyEmailNote : "");
  vertical_space(kSpaceAfterInput);
}

void labeled_multiline(const std::string& label, std::string& text) {
  field_label(label);
  const ImGuiStyle& style = ImGui::GetStyle();
  // Four lines of text plus the padding above and below: a line height of 16 and a padding of 3
  // give 70.
  const float height = ImGui::GetTextLineHeight() * kMultilineRows + style.FramePadding.y * 2.0f;
  // The "##" prefix keeps ImGui from drawing the label a second time beside the box; it then
  // serves only as the ID.
  ImGui::InputTextMultiline(("##" + label).c_str(), &text, ImVec2{input_width(), height});
  record_item_and_scroll(label, text);
  vertical_space(kSpaceAfterInput);
}

// The label centred in a fixed slot, so the inline inputs line up.
void inline_label(const std::string& label) {
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const ImVec2 size{pt(kInlineLabelSlot), std::max(ImGui::GetFrameHeight(), ImGui::GetTextLineHeight())};
  ImGui::Dummy(size);
  const ImVec2 text = ImGui::CalcTextSize(label.c_str());
  // Text drawn through the draw list does not move the cursor; the dummy has already reserved the
  // slot. A text 60 wide in a slot of 140 starts 40 in, and one wider than the slot sticks out
  // equally on both sides.
  ImGui::GetWindowDrawList()->AddText(ImVec2{at.x + (size.x - text.x) * 0.5f, at.y + (size.y - text.y) * 0.5f},
                                      ImGui::GetColorU32(ImGuiCol_Text), label.c_str());
  ImGui::SameLine();
}

void labeled_inline_singleline(ui::ShapedFields& shaped, const std::string& label, std::string& text) {
  inline_label(label);
  // Takes the rest of the row, without the cap that input_width() sets, but at least 40 points.
  ImGui::SetNextItemWidth(std::max(pt(40.0f), ImGui::GetContentRegionAvail().x - pt(kSectionMargin)));
  shaped.input_text(label, text);
  record_item_and_scroll(label, text);
  shaped.notes_below(label);
  vertical_space(kSpaceAfterInput);
}

void state_zip_row(ui::ShapedFields& shaped, std::string& state, std::string& zip) {
  inline_label("State");
  const ImGuiStyle& style = ImGui::GetStyle();
  // What the row needs besides its two inputs, measured after the "State" slot. With 400 left and
  // 48 of it fixed, each input gets 176; the clamp holds that between 40 points and the usual
  // input width.
  const float fixed = pt(kStateZipGap) + ui::text_width("Zip") + style.ItemSpacing.x + pt(kSectionMargin);
  const float each = std::clamp((ImGui::GetContentRegionAvail().x - fixed) * 0.5f, pt(40.0f), pt(kInputWidth));
  ImGui::SetNextItemWidth(each);
  shaped.input_text("State", state);
  record_item_and_scroll("State", state);
  ImGui::SameLine(0.0f, pt(kStateZipGap));
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted("Zip");
  ImGui::SameLine();
  ImGui::SetNextItemWidth(each);
  shaped.input_text("Zip", zip);
  record_item_and_scroll("Zip", zip);
  // Both fields' notes wait until the row is finished, since a note between the inputs would break
  // it.
  shaped.notes_below("State");
  shaped.notes_below("Zip");
  vertical_space(kSpaceAfterInput);
}

void date_of_birth_picker(std::optional<std::chrono::year_month_day>& date_of_birth) {
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted("Date of birth");
  ImGui::SameLine();
  // The picker edits a copy, so an unset date stays unset until the picker returns true.
  std::chrono::year_month_day working = date_of_birth.value_or(kWorkingDate);
  if (ui::date_picker_button("dob", working)) date_of_birth = working;
  ImGui::SameLine();
  const std::string shown = date_of_birth ? format_day_month_year(*date_of_birth) : "No date selected";
  ui::label(shown);
  ui::record_text("date_of_birth", shown);
  if (date_of_birth) {
    ImGui::SameLine();
    // The text above was made before this click, so "No date selected" appears from the next
    // frame.
    if (ui::button("Clear")) date_of_birth.reset();
  }
  vertical_space(kSpaceAfterInput);
}

void form_contents(ChildInfo& info, const std::vector<std::string>& errors, ui::ShapedFields& shaped,
                   bool focus_first_field) {
  ui::heading("Child information");
  form_section("Identity", [&] {
    // Gives the focus to the next input submitted, so it must stay ahead of "First name". While
    // the flag is true, every frame pulls the focus back here.
    if (focus_first_field) ImGui::SetKeyboardFocusHere();
    labeled_singleline(shaped, "First name", info.first_name);
    labeled_singleline(shaped, "Middle name", info.middle_name);
    last_name_row(shaped, info.last_name, info.family_name_first);
    labeled_singleline(shaped, "Nick name", info.nick_name);
    labeled_singleline(shaped, "Parent / guardian name", info.parent_guardian_name);
    labeled_singleline(shaped, "Gender", info.gender);
    date_of_birth_picker(info.date_of_birth);
  });
  vertical_space(kSpaceAfterSection);
  form_section("Physical description", [&] {
    labeled_singleline(shaped, "Height (inches)", info.height_inches);
    labeled_singleline(shaped, "Weight (pounds)", info.weight_pounds);
    labeled_singleline(shaped, "Eyes", info.eyes);
    labeled_singleline(shaped, "Hair", info.hair);
    labeled_singleline(shaped, "Glasses", info.glasses);
    labeled_singleline(shaped, "Race", info.race);
    labeled_multiline("Health considerations and notes", info.health_notes);
  });
  vertical_space(kSpaceAfterSection);
  form_section("Contact", [&] {
    labeled_singleline(shaped, "Primary phone number", info.primary_phone);
    checkbox("Print a phone number on the label", info.phone_on_label, kPhoneOnLabelHint);
    // Ticked with no number to print, the label would come out without one.
    const bool nothing_to_print = info.phone_on_label && label_phone_line(info).empty();
    if (nothing_to_print) ui::colored_label(ui::kAmber, kNoLabelPhoneNote);
    ui::record_text("label_phone_hint", nothing_to_print ? kNoLabelPhoneNote : "");
    vertical_space(kSpaceAfterInput);
    labeled_multiline("Alternate phone numbers", info.alternate_phones);
    family_email_field(shaped, info.family_email);
  });
  vertical_space(kSpaceAfterSection);
  form_section("Address", [&] {
    labeled_inline_singleline(shaped, "Address", info.address);
    labeled_inline_singleline(shaped, "City", info.city);
    state_zip_row(shaped, info.state, info.zip);
  });
  vertical_space(kSpaceAfterSection);

  std::string joined;
  if (!errors.empty()) {
    ImGui::Separator();
    ui::colored_label(ui::kRed, "Fix these issues before generating a QR code:");
    for (const std::string& message : errors) {
      ui::colored_label(ui::kRed, "\u2022 " + message);
      joined += message + "\n";
    }
  }
  // Recorded on each frame, so the entry becomes empty once the errors are gone.
  ui::record_text("form_errors", joined);
}

}  // namespace

void draw_form_panel(FormState& form, bool scroll, ui::ShapedFields& shaped, bool focus_first_field) {
  if (!scroll) {
    form_contents(form.info, form.errors, shaped, focus_first_field);
    return;
  }
  // In the window's tab order, not a tab cycle of its own.
  if (ImGui::BeginChild("form_scroll", ImVec2{0.0f, 0.0f}, ImGuiChildFlags_NavFlattened))
    form_contents(form.info, form.errors, shaped, focus_first_field);
  // ImGui requires EndChild even when BeginChild returns false, so it stays outside the condition.
  ImGui::EndChild();
}

}  // namespace tovira
