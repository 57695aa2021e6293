// Measuring and drawing one line of label text.
//
// A size s is the pixel distance from the primary font's ascender line to
// its descender line (not the em size): every font unit becomes
// k = s / (ascender - descender) pixels on both axes, and installed fonts
// are scaled to the same em size. Arithmetic is in single precision. Lines
// are shaped (shape_line): text in the embedded font is set from its plain
// advances without kerning, other scripts as their fonts shape them.
#pragma once

#include <cstdint>
#include <string_view>

#include "label/font.hpp"
#include "label/shaped_text.hpp"
#include "labelprinter/raster.hpp"

namespace tovira {

// Pixels per font unit at size s.
float text_scale(const Font& font, float size);
// Distance from the top of the ascender line to the baseline at size s.
float ascender_at(const Font& font, float size);

float text_scale(const TextFonts& fonts, float size);
float ascender_at(const TextFonts& fonts, float size);

// Sum of the advances of the line's shaped glyphs at size s, in pixels; 0
// for an empty line.
float measure_text_width(const TextFonts& fonts, std::string_view line, float size);

struct MultilineMetrics {
  float line_advance = 0;  // baseline to baseline: s * spacing
  float block_height = 0;  // (n - 1) line advances plus one ascender-to-descender height; 0 for n = 0
};
MultilineMetrics multiline_metrics(const Font& font, float size, float spacing, std::uint32_t lines);
MultilineMetrics multiline_metrics(const TextFonts& fonts, float size, float spacing, std::uint32_t lines);

// Draws the line in black with its pen starting at (x, y), y on the
// baseline; fractional positions are honoured. Colour glyphs (emoji) are
// drawn in grey from their luma. Pixels are darkened, never replaced, and
// whatever falls outside the raster is dropped.
void draw_text(labelprinter::RgbaImage& raster, const TextFonts& fonts, std::string_view line, float size, float x,
               float y);

// The glyph's pixel box for the pen at (x, y): with tx = trunc(x), fx = x - tx
// (likewise for y) and the outline bounds in font units,
// left = floor(xMin k + fx) + tx, top = floor(fy - yMax k) + ty,
// right = ceil(xMax k + fx) + tx, bottom = ceil(fy - yMin k) + ty.
struct GlyphBox {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;
};
GlyphBox glyph_box(const GlyphBounds& bounds, float scale, float x, float y);

// Draws one glyph at size s with its origin at the pen (x, y); a glyph
// without an outline draws nothing.
void draw_glyph(labelprinter::RgbaImage& raster, const Font& font, std::uint32_t glyph, float size, float x,
                float y);
// The same with the scale given directly in pixels per font unit; a glyph
// of a colour bitmap font is drawn from its bitmap.
void draw_glyph_scaled(labelprinter::RgbaImage& raster, const Font& font, std::uint32_t glyph, float scale, float x,
                       float y);

// Applies coverage c of the pixel at (left + gx, top + gy): alpha
// a = round(c * 255) limited to 0..255, and each colour channel becomes
// channel * (255 - a) / 255 (truncated) with alpha 255. Nothing happens for
// a = 0 or a pixel outside the raster.
void darken_pixel(labelprinter::RgbaImage& raster, std::int32_t left, std::int32_t top, std::uint32_t gx,
                  std::uint32_t gy, float coverage);

}  // namespace tovira
