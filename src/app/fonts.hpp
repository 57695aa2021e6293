// The window's fonts: the embedded Ubuntu Light face as ImGui's default
// proportional font (Latin, Latin Extended-A/B, Greek, Cyrillic and general
// punctuation), a larger cut of it for headings, and ProggyClean as the
// monospace face. Sizes follow the monitor's content scale.
#pragma once

#include "app/ui_common.hpp"

namespace tovira::ui {

inline constexpr float kBodyFontPixels = 16.0f;
inline constexpr float kHeadingFontPixels = 22.0f;
inline constexpr float kMonoFontPixels = 13.0f;

// Clears the atlas and registers the three fonts at `scale`; the renderer's
// font texture must be rebuilt afterwards. The embedded bytes stay owned by
// the program (the atlas never frees them).
Fonts load_fonts(float scale);

}  // namespace tovira::ui
