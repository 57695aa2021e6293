/*
 * Builds a tab-separated text of the current frame's widgets in one process-wide recorder and
 * writes it to disk when it differs from the last text written. Begin-frame empties the buffer,
 * the record calls append to it while widgets are drawn, and end-frame compares and writes.
 * Rectangles come from ImGui's last-item data, so a record call has to follow its widget before
 * another item is submitted.
 */
#include "app/widget_rects.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <imgui.h>
#include <imgui_internal.h>

#include "labelprinter/file_write.hpp"

namespace tovira::ui {
namespace {

struct Recorder {
  bool enabled = false;
  std::string path;
  std::string frame;    // entries of the frame being drawn
  std::string written;  // content of the last write
};

Recorder& recorder() {
  static Recorder r = [] {
    Recorder init;
    // A variable that is set but empty counts as off. The lookup happens once, on first use.
    if (const char* p = std::getenv("TOVIRA_WIDGET_RECTS"); p && *p) {
      init.enabled = true;
      init.path = p;
    }
    return init;
  }();
  return r;
}

std::string escaped(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      default: out += c;
    }
  }
  return out;
}

}  // namespace

bool widget_rects_enabled() { return recorder().enabled; }

void widget_rects_force(bool enabled, std::string path) {
  Recorder& r = recorder();
  r.enabled = enabled;
  r.path = std::move(path);
  // Clearing both buffers makes the next non-empty frame count as changed, so it is written to the
  // new path.
  r.frame.clear();
  r.written.clear();
}

void widget_rects_begin_frame() {
  if (recorder().enabled) recorder().frame.clear();
}

std::string widget_rects_snapshot() { return recorder().frame; }

void widget_rects_end_frame() {
  Recorder& r = recorder();
  // With an empty path the entries are still collected for the snapshot, but no file is written.
  if (!r.enabled || r.path.empty() || r.frame == r.written) return;
  // `written` moves on only after a successful write, so a failed one is tried again at the next
  // frame end.
  if (labelprinter::write_file_atomically(r.path, r.frame)) r.written = r.frame;
}

void record_item(std::string_view key) {
  Recorder& r = recorder();
  if (!r.enabled) return;
  const ImGuiContext& g = *GImGui;
  const ImGuiWindow* window = g.CurrentWindow;
  // The item the keyboard is on, for following Tab from outside.
  if (g.LastItemData.ID != 0 && g.LastItemData.ID == g.NavId) record_text("nav_focus", key);
  ImRect rect = g.LastItemData.Rect;
  // Clipping clamps both corners into the window's clip rectangle, so an item scrolled out of view
  // ends with zero width or height and is dropped below. Its focus entry is already recorded by
  // then.
  if (window) rect.ClipWithFull(window->ClipRect);
  if (rect.GetWidth() <= 0.0f || rect.GetHeight() <= 0.0f) return;
  char numbers[96];
  // Rounds outwards so that partly covered pixels count: x from 10.4 to 50.2 becomes 10 to 51.
  std::snprintf(numbers, sizeof numbers, "\t%d\t%d\t%d\t%d\n", static_cast<int>(std::floor(rect.Min.x)),
                static_cast<int>(std::floor(rect.Min.y)), static_cast<int>(std::ceil(rect.Max.x)),
                static_cast<int>(std::ceil(rect.Max.y)));
  r.frame += "rect\t";
  r.frame += escaped(key);
  r.frame += numbers;
}

void record_text(std::string_view key, std::string_view value) {
  Recorder& r = recorder();
  if (!r.enabled) return;
  r.frame += "text\t";
  r.frame += escaped(key);
  r.frame += '\t';
  r.frame += escaped(value);
  r.frame += '\n';
}

}  // namespace tovira::ui
