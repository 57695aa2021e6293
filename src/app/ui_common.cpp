#include "app/ui_common.hpp"

#include <algorithm>
#include <string>

#include <imgui_internal.h>

#include "app/theme/readable_color.hpp"
#include "app/widget_rects.hpp"

namespace tovira::ui {
namespace {
float g_scale = 1.0f;
Fonts g_fonts;
}  // namespace

void set_scale(float s) { g_scale = s > 0.0f ? s : 1.0f; }
float scale() { return g_scale; }
void set_fonts(const Fonts& f) { g_fonts = f; }
const Fonts& fonts() { return g_fonts; }

void heading(std::string_view text) {
  ImGui::PushFont(g_fonts.body, g_fonts.heading_size);
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
  ImGui::PopFont();
  // Headings share their text with buttons ("Print to Niimbot M2").
  record_item("heading: " + std::string(text));
}

float heading_height() {
  ImGui::PushFont(g_fonts.body, g_fonts.heading_size);
  const float height = ImGui::GetFontSize();
  ImGui::PopFont();
  return height;
}

// Labels wrap at the region's right edge, so long lines stay readable in
// the narrow column.
void label(std::string_view text) {
  ImGui::PushTextWrapPos(0.0f);
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
  ImGui::PopTextWrapPos();
  record_item(text);
}

// Colours are named for a dark window; on a light one they are darkened
// until they read.
ImVec4 readable(const ImVec4& color) { return theme::readable_on(color, ImGui::GetStyleColorVec4(ImGuiCol_WindowBg)); }

void colored_label(const ImVec4& color, std::string_view text) {
  ImGui::PushStyleColor(ImGuiCol_Text, readable(color));
  label(text);
  ImGui::PopStyleColor();
}

void mono_label(std::string_view text) {
  ImGui::PushFont(g_fonts.mono, g_fonts.mono_size);
  ImGui::PushTextWrapPos(0.0f);
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
  ImGui::PopTextWrapPos();
  ImGui::PopFont();
}

bool button(const char* text, bool enabled, ImVec2 min_size_points) {
  const ImVec2 fit = ImGui::CalcTextSize(text, nullptr, true);
  const ImGuiStyle& style = ImGui::GetStyle();
  const ImVec2 size{std::max(fit.x + style.FramePadding.x * 2.0f, pt(min_size_points.x)),
                    std::max(fit.y + style.FramePadding.y * 2.0f, pt(min_size_points.y))};
  ImGui::BeginDisabled(!enabled);
  const bool clicked = ImGui::Button(text, size);
  ImGui::EndDisabled();
  record_item(text);
  return clicked && enabled;
}

void hint_tooltip(const char* text) {
  if (ImGui::IsItemHovered(ImGuiHoveredFlags_ForTooltip | ImGuiHoveredFlags_AllowWhenDisabled))
    ImGui::SetTooltip("%s", text);
}

void scroll_on_focus() {
  const ImGuiContext& g = *GImGui;
  const ImGuiID id = g.LastItemData.ID;
  // Not for a mouse press: the widget would move away from under the
  // pointer before the release and the click would be lost.
  const bool keyboard_activation = ImGui::IsItemActivated() && g.ActiveIdSource != ImGuiInputSource_Mouse;
  const bool navigated_to = id != 0 && g.NavJustMovedToId == id;
  if (keyboard_activation || navigated_to) ImGui::SetScrollHereY(0.5f);
}

void treat_tab_as_navigation_only() { GImGui->KeysMayBeCharInput.ClearBit(ImGuiKey_Tab); }

bool input_pending() { return GImGui && !GImGui->InputEventsQueue.empty(); }

float text_width(std::string_view text) { return ImGui::CalcTextSize(text.data(), text.data() + text.size()).x; }

}  // namespace tovira::ui
