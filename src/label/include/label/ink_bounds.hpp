// A line of the name shaped once, in font units, with the ink of every
// glyph: fitting a size is arithmetic on it (no reshaping), and the ink says
// where the line's marks really reach (accents above the ascender line,
// Telugu letters below the descender line, emoji bitmaps), so the layout can
// keep every mark on the label.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "label/font.hpp"
#include "label/shaped_text.hpp"
#include "labelprinter/raster.hpp"

namespace tovira {

// Where a glyph leaves ink, in its font's units, relative to its origin
// (offsets applied), y upward: an outline's bounds, or a colour bitmap's box.
struct GlyphInk {
  bool bitmap = false;
  // Outline: the bounds in font units. Bitmap: the box in bitmap pixels,
  // `pixels_per_unit` of them per font unit.
  std::int32_t x_min = 0, y_min = 0, x_max = 0, y_max = 0;
  float pixels_per_unit = 0;
};

// A pixel rectangle, half-open: [x0, x1) x [y0, y1).
struct PixelBox {
  std::int64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;

  std::int64_t width() const { return x1 - x0; }
  std::int64_t height() const { return y1 - y0; }
  PixelBox united(const PixelBox& other) const;
  PixelBox moved(std::int64_t dx, std::int64_t dy) const { return {x0 + dx, y0 + dy, x1 + dx, y1 + dy}; }
  bool contains(const PixelBox& other) const {
    return other.x0 >= x0 && other.y0 >= y0 && other.x1 <= x1 && other.y1 <= y1;
  }
  friend bool operator==(const PixelBox&, const PixelBox&) = default;
};

// One line shaped once: the glyphs, left to right as drawn, and each one's ink
// (nullopt for glyphs that leave none, such as spaces).
struct ShapedName {
  std::string text;
  ShapedLine line;
  std::vector<std::optional<GlyphInk>> ink;

  bool empty() const { return line.glyphs.empty(); }
};

// Shapes the line (shape_line) and reads its glyphs' ink.
ShapedName shape_name(const TextFonts& fonts, std::string_view text);

// The line's advance width at size s: the sum, in order, of each glyph's
// advance times its font's scale, in single precision; exactly what
// measure_text_width gives for the same text.
float shaped_width(const TextFonts& fonts, const ShapedName& name, float size);

// The pixels the line darkens when drawn at size s with its pen at (x, y)
// (y on the baseline): the union of the glyphs' pixel boxes, computed as
// draw_shaped places them. nullopt when the line leaves no ink.
std::optional<PixelBox> shaped_ink(const TextFonts& fonts, const ShapedName& name, float size, float x, float y);

// Draws the shaped line in black with its pen starting at (x, y), y on the
// baseline, as draw_text does (draw_text is shape_line then this).
void draw_shaped(labelprinter::RgbaImage& raster, const TextFonts& fonts, const ShapedLine& line, float size, float x,
                 float y);

}  // namespace tovira
