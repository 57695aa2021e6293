/*
 * Shapes a name once and stores each glyph's ink extent beside it, so widths and pixel boxes at
 * any size come from arithmetic alone. The extents are gathered while shaping; measuring, boxing
 * and drawing then walk the same glyph list with the same scale per font. A shaped name holds
 * indices into the font chain it was shaped with, so that same chain must be passed to every later
 * step. The box matches the drawn pixels only while boxing and drawing move the pen identically.
 */
#include "label/ink_bounds.hpp"

#include <algorithm>
#include <cmath>

#include "label/text.hpp"

namespace tovira {

// The smallest box holding both, gaps included. An empty box would still stretch the result to its
// corners, so shaped_ink joins only boxes with positive width and height.
PixelBox PixelBox::united(const PixelBox& other) const {
  return {std::min(x0, other.x0), std::min(y0, other.y0), std::max(x1, other.x1), std::max(y1, other.y1)};
}

ShapedName shape_name(const TextFonts& fonts, std::string_view text) {
  ShapedName name;
  name.text = std::string(text);
  name.line = shape_line(fonts, text);
  name.ink.reserve(name.line.glyphs.size());
  for (const PlacedGlyph& g : name.line.glyphs) {
    const Font& font = fonts.at(g.font);
    if (const std::optional<GlyphBounds> bounds = font.outline_bounds(g.glyph.glyph)) {
      name.ink.push_back(GlyphInk{false, bounds->x_min, bounds->y_min, bounds->x_max, bounds->y_max, 0.0f});
    } else if (const std::optional<ColorGlyph> bitmap = font.color_glyph(g.glyph.glyph);
               bitmap && bitmap->width > 0 && bitmap->height > 0 && bitmap->pixels_per_unit > 0.0f) {
      // Bitmap extents are in the bitmap's own pixels, measured upwards from the baseline: a
      // bitmap 100 high with top 80 spans -20 to 80.
      name.ink.push_back(GlyphInk{true, bitmap->left, bitmap->top - static_cast<std::int32_t>(bitmap->height),
                                  bitmap->left + static_cast<std::int32_t>(bitmap->width), bitmap->top,
                                  bitmap->pixels_per_unit});
    } else {
      // A glyph without ink still gets an entry, because shaped_ink pairs ink[i] with glyphs[i].
      name.ink.emplace_back();
    }
  }
  return name;
}

// Sums pen advances, not ink: spaces count, glyph offsets do not, and each advance is scaled by
// its own font.
float shaped_width(const TextFonts& fonts, const ShapedName& name, float size) {
  float width = 0.0f;
  for (const PlacedGlyph& g : name.line.glyphs)
    width += static_cast<float>(g.glyph.x_advance) * fonts.scale(g.font, size);
  return width;
}

namespace {

// The pixel box a glyph darkens with its origin at (x, y), as
// draw_glyph_scaled rasterises it: the outline's glyph box, or the colour
// bitmap's resampled box.
PixelBox glyph_pixels(const GlyphInk& ink, float k, float x, float y) {
  if (!ink.bitmap) {
    const GlyphBox box = glyph_box(GlyphBounds{ink.x_min, ink.y_min, ink.x_max, ink.y_max}, k, x, y);
    return {box.left, box.top, box.right, box.bottom};
  }
  // Bitmap pixels to raster pixels: at k = 0.02 and 0.1 bitmap pixels per unit the factor is 0.2,
  // so 100 bitmap pixels cover 20.
  const double factor = double{k} / double{ink.pixels_per_unit};
  const double left = double{x} + ink.x_min * factor;
  const double top = double{y} - ink.y_max * factor;
  const double right = left + (ink.x_max - ink.x_min) * factor;
  const double bottom = top + (ink.y_max - ink.y_min) * factor;
  // Rounded outwards so partly covered pixels count: 3.2 to 7.1 becomes 3 to 8.
  return {static_cast<std::int64_t>(std::floor(left)), static_cast<std::int64_t>(std::floor(top)),
          static_cast<std::int64_t>(std::ceil(right)), static_cast<std::int64_t>(std::ceil(bottom))};
}

}  // namespace

// Returns nullopt when nothing leaves ink, as for an empty line or one of spaces only.
std::optional<PixelBox> shaped_ink(const TextFonts& fonts, const ShapedName& name, float size, float x, float y) {
  std::optional<PixelBox> ink;
  float pen_x = x;
  for (std::size_t i = 0; i < name.line.glyphs.size(); ++i) {
    const PlacedGlyph& g = name.line.glyphs[i];
    const float k = fonts.scale(g.font, size);
    if (const std::optional<GlyphInk>& glyph = name.ink[i]; glyph && glyph->x_max > glyph->x_min &&
                                                             glyph->y_max > glyph->y_min) {
      // The same arithmetic as draw_shaped, so the box is the drawn one.
      const PixelBox box = glyph_pixels(*glyph, k, pen_x + static_cast<float>(g.glyph.x_offset) * k,
                                        y - static_cast<float>(g.glyph.y_offset) * k);
      // The first box starts the union; starting from a zero box would pull the result towards the
      // raster's origin.
      if (box.x1 > box.x0 && box.y1 > box.y0) ink = ink ? ink->united(box) : box;
    }
    pen_x += static_cast<float>(g.glyph.x_advance) * k;
  }
  return ink;
}

// Offsets in y are subtracted because font units grow upwards while raster rows grow downwards.
void draw_shaped(labelprinter::RgbaImage& raster, const TextFonts& fonts, const ShapedLine& line, float size, float x,
                 float y) {
  float pen_x = x;
  for (const PlacedGlyph& g : line.glyphs) {
    const float k = fonts.scale(g.font, size);
    draw_glyph_scaled(raster, fonts.at(g.font), g.glyph.glyph, k, pen_x + static_cast<float>(g.glyph.x_offset) * k,
                      y - static_cast<float>(g.glyph.y_offset) * k);
    // Spaces have no outline but still move the pen, so the drawn line is
    // exactly as wide as measured.
    pen_x += static_cast<float>(g.glyph.x_advance) * k;
  }
}

}  // namespace tovira
