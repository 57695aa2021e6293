// Colour bitmap fonts (Noto Color Emoji): glyphs are pictures at a few fixed
// sizes, with no outlines. The label and the window both draw them from a
// strike scaled to the text, and decide alike which fonts those are.
#pragma once

#include <cstdint>
#include <span>

struct FT_FaceRec_;  // FreeType's face; FT_Face is a pointer to it

namespace tovira::fonts {

// Whether the opened FreeType face holds colour bitmaps only: not scalable,
// with fixed sizes and colour. Such a face draws from a selected strike.
bool is_color_bitmap_face(const FT_FaceRec_* face);

// Selects the face's largest strike, which scales down best; false when it
// has none or FreeType refuses it.
bool select_largest_strike(FT_FaceRec_* face);

// is_color_bitmap_face() for face `face_index` of a font file's bytes; false
// when they do not parse.
bool is_color_bitmap_font(std::span<const std::uint8_t> bytes, int face_index);

}  // namespace tovira::fonts
