// Small drawing helpers shared by every panel: the display scale, the three
// text styles, coloured and monospace labels, buttons with an enabled flag
// and a minimum size, and keeping the focused field in view.
#pragma once

#include <string_view>

#include <imgui.h>

namespace tovira::ui {

// Monitor content scale (1 on a 96-dpi screen). Every size written in points
// goes through pt() so the layout keeps its proportions on HiDPI screens.
void set_scale(float scale);
float scale();
inline float pt(float points) { return points * scale(); }

// Fonts registered by the window at start. ImGui sizes glyphs on demand, so
// each face is one ImFont drawn at several sizes; sizes are in pixels at
// scale 1 (the display scale applies on top).
struct Fonts {
  ImFont* body = nullptr;  // the proportional face, ImGui's default font; headings too
  ImFont* mono = nullptr;  // ProggyClean, for the mailto link
  float body_size = 16.0f;
  float heading_size = 22.0f;
  float mono_size = 13.0f;
};
void set_fonts(const Fonts& fonts);
const Fonts& fonts();

inline const ImVec4 kRed{1.0f, 0.0f, 0.0f, 1.0f};
inline const ImVec4 kGreen{0.0f, 1.0f, 0.0f, 1.0f};
inline const ImVec4 kAmber{1.0f, 0.75f, 0.2f, 1.0f};  // warnings that do not stop anything

// `color` (named for a dark window) as it reads on the window's background.
ImVec4 readable(const ImVec4& color);

void heading(std::string_view text);
float heading_height();  // of one line in the heading's font, in pixels
void label(std::string_view text);
void colored_label(const ImVec4& color, std::string_view text);
void mono_label(std::string_view text);  // wraps at the region's edge

// A button that ignores clicks and is drawn greyed while disabled; sizes are
// in points, 0 meaning "fit the text".
bool button(const char* text, bool enabled = true, ImVec2 min_size_points = {0, 0});

// Call right after a widget: shows `text` (a hint, a keyboard shortcut) as
// its tooltip while the pointer rests on it or the keyboard has reached it,
// also while it is disabled.
void hint_tooltip(const char* text);

// Call right after a focusable widget: when it just got keyboard focus (by
// Tab or keyboard navigation), scroll its window so it sits centred.
void scroll_on_focus();

// Call once after creating the ImGui context. ImGui counts Tab among the keys
// that may also type a character, so a character queued right behind a Tab
// would be handed out in the frame where Tab's focus move activates the next
// field, which drops it. No field here takes Tab as text, so Tab becomes a
// plain key: what follows it waits a frame and lands in the next field.
void treat_tab_as_navigation_only();

// True while ImGui still holds queued input events: it hands out at most one
// change per key (and per mouse button) each frame, so a tap, or a key
// followed by typed text, takes several frames to apply in order.
bool input_pending();

// Width of a text in the current font, in pixels.
float text_width(std::string_view text);

}  // namespace tovira::ui
