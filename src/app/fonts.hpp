// The window's fonts: the embedded Ubuntu Light face as ImGui's default
// proportional font (headings use it too, larger) and ProggyClean as the
// monospace face. ImGui renders glyphs as text first needs them, at the size
// it is drawn in, so nothing is rasterised ahead and no glyph ranges are set.
#pragma once

#include "app/ui_common.hpp"

namespace tovira::ui {

// Clears the atlas and registers the fonts. The display scale is not baked
// in: it goes to ImGui's style (FontScaleDpi). The embedded bytes stay owned
// by the program.
Fonts load_fonts();

}  // namespace tovira::ui
