// Testing aid: with TOVIRA_WIDGET_RECTS=/path/file set, the window writes the
// on-screen rectangles of its main widgets (keyed by their label text) and a
// few texts (status lines, the payload, the layout) to that file whenever
// they change, so an outside driver can click and check without OCR. Off by
// default; every call is a cheap no-op then.
//
// File format, one entry per line, fields separated by tabs:
//   rect <key> <x0> <y0> <x1> <y1>   visible part, window pixels (integers)
//   text <key> <value>               value with '\\', tab and line feed escaped
// The file is replaced atomically (written beside it, then renamed).
#pragma once

#include <string>
#include <string_view>

namespace tovira::ui {

// Reads the environment variable once; true when recording is on.
bool widget_rects_enabled();
// Start of a frame: forgets the previous frame's entries.
void widget_rects_begin_frame();
// End of a frame: writes the file when the entries differ from the last write.
void widget_rects_end_frame();

// Records the last ImGui item under `key` (only its visible part, nothing if
// it is clipped away entirely), and the text "nav_focus" with `key` when the
// item has the keyboard's focus.
void record_item(std::string_view key);
void record_text(std::string_view key, std::string_view value);

// The rendered file content of the current frame (for tests).
std::string widget_rects_snapshot();
// Turns recording on or off regardless of the environment (for tests).
void widget_rects_force(bool enabled, std::string path = {});

}  // namespace tovira::ui
