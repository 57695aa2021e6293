// A glyph loader for colour emoji fonts that hold bitmaps at fixed sizes
// only (Noto Color Emoji): ImGui's FreeType loader asks for an outline size
// such a font does not have and draws nothing, so this loader takes the
// font's strike and scales each glyph down to the line's height.
#pragma once

#include <span>

struct ImFontLoader;

namespace tovira::ui {

// Whether face `face_index` of the font file `bytes` is colour bitmaps only
// (fonts::is_color_bitmap_font, the rule the label uses too).
bool is_color_bitmap_font(std::span<const char> bytes, int face_index);

// For ImFontConfig::FontLoader of such a font. Runs on the thread that
// builds ImGui frames, like the rest of the atlas.
const ImFontLoader* color_bitmap_font_loader();

}  // namespace tovira::ui
