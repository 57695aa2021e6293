/*
 * Measures a shaped line, draws it on a canvas cut to its ink, and turns the darkness into an
 * alpha mask. render_line drives the helpers: reads_as_typed decides whether a mask is needed at
 * all, and ink_box supplies the ink's bounds and the line's advance. ink_box repeats the pen
 * arithmetic of draw_text, so the two must stay in step or ink falls outside the mask.
 */
#include "app/shaped_line_image.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "fonts/font_finder.hpp"
#include "label/text.hpp"
#include "text/utf8.hpp"

namespace tovira::ui {
namespace {

// Walks characters and glyphs in step, so a cluster must equal its character's index. A ligature
// fails because its glyph differs from the one glyph_index gives for the first character; a
// surplus glyph fails the final count. Empty text with no glyphs passes.
bool reads_as_typed(const ShapedLine& line, const TextFonts& fonts, std::string_view text) {
  if (line.right_to_left) return false;
  std::size_t i = 0;
  for (const char32_t c : Utf8Scalars(text)) {
    if (i >= line.glyphs.size()) return false;
    const PlacedGlyph& g = line.glyphs[i];
    if (g.font != 0 || g.glyph.cluster != i || g.glyph.x_offset != 0 || g.glyph.y_offset != 0 ||
        g.glyph.glyph != fonts.primary().glyph_index(c))
      return false;
    ++i;
  }
  return i == line.glyphs.size();
}

// Starts inside out, so the first add sets all four sides and a box that nothing was added to
// counts as empty.
struct Box {
  float left = std::numeric_limits<float>::max();
  float top = std::numeric_limits<float>::max();
  float right = std::numeric_limits<float>::lowest();
  float bottom = std::numeric_limits<float>::lowest();
  bool empty() const { return !(left < right && top < bottom); }
  void add(float l, float t, float r, float b) {
    left = std::min(left, l);
    top = std::min(top, t);
    right = std::max(right, r);
    bottom = std::max(bottom, b);
  }
};

// The pixels the line's glyphs can darken with the pen starting at (0, 0)
// on the baseline, placed as draw_text places them.
Box ink_box(const ShapedLine& line, const TextFonts& fonts, float size, float& advance) {
  Box box;
  float pen = 0;
  for (const PlacedGlyph& g : line.glyphs) {
    const Font& font = fonts.at(g.font);
    const float k = fonts.scale(g.font, size);
    const float x = pen + static_cast<float>(g.glyph.x_offset) * k;
    // Font offsets grow upwards and image rows downwards, hence the minus.
    const float y = -static_cast<float>(g.glyph.y_offset) * k;
    if (const auto bounds = font.outline_bounds(g.glyph.glyph)) {
      const GlyphBox b = glyph_box(*bounds, k, x, y);
      box.add(float(b.left), float(b.top), float(b.right), float(b.bottom));
    } else if (const auto bitmap = font.color_glyph(g.glyph.glyph); bitmap && bitmap->pixels_per_unit > 0) {
      // Bitmap pixels to font units to output pixels: with k = 0.02 and 0.05 pixels per unit, f is
      // 0.4 and a bitmap 100 pixels wide covers 40.
      const float f = k / bitmap->pixels_per_unit;
      const float left = x + float(bitmap->left) * f;
      const float top = y - float(bitmap->top) * f;
      box.add(std::floor(left), std::floor(top), std::ceil(left + float(bitmap->width) * f),
              std::ceil(top + float(bitmap->height) * f));
    }
    pen += static_cast<float>(g.glyph.x_advance) * k;
  }
  advance = pen;
  return box;
}

}  // namespace

LineImage render_line(const TextFonts& fonts, std::string_view text, float size) {
  LineImage image;
  const ShapedLine line = shape_line(fonts, text);
  image.missing_fonts = fonts::missing_font_message(line.missing);
  image.right_to_left = line.right_to_left;
  image.reads_as_typed = reads_as_typed(line, fonts, text);
  const Box ink = ink_box(line, fonts, size, image.advance);
  // The advance is already set here, so a line of spaces still reports its width without a mask.
  if (image.reads_as_typed || ink.empty()) return image;

  // Whole pixels around the ink and one more, so the pen keeps its fraction
  // and the coverage lands on the same pixels as on the label.
  const float left = std::floor(ink.left) - 1;
  const float top = std::floor(ink.top) - 1;
  // Ink from 2.3 to 9.6 gives left = 1 and width = 10 + 1 - 1 = 10, with the pen at -1.
  const auto width = static_cast<std::uint32_t>(std::ceil(ink.right) + 1 - left);
  const auto height = static_cast<std::uint32_t>(std::ceil(ink.bottom) + 1 - top);
  image.pen_x = -left;
  image.baseline_y = -top;
  labelprinter::RgbaImage drawn(width, height);
  draw_text(drawn, fonts, text, size, image.pen_x, image.baseline_y);
  // Black on white, greys for colour glyphs: the darkness is the coverage.
  image.mask = labelprinter::RgbaImage(width, height, labelprinter::Rgba{255, 255, 255, 0});
  // Reading red alone is enough while the ink is grey: red 255 becomes alpha 0, red 55 becomes
  // alpha 200.
  for (std::size_t i = 0; i < drawn.pixels.size(); i += 4)
    image.mask.pixels[i + 3] = static_cast<std::uint8_t>(255 - drawn.pixels[i]);
  return image;
}

}  // namespace tovira::ui
