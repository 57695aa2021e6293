#include "label/text.hpp"

#include <algorithm>
#include <cmath>

#include "labelprinter/numeric.hpp"
#include "text/utf8.hpp"

namespace tovira {

using labelprinter::RgbaImage;

float text_scale(const Font& font, float size) {
  return size / static_cast<float>(font.ascender() - font.descender());
}

float ascender_at(const Font& font, float size) { return static_cast<float>(font.ascender()) * text_scale(font, size); }

float measure_text_width(const Font& font, std::string_view line, float size) {
  const float k = text_scale(font, size);
  float width = 0.0f;
  for (char32_t c : Utf8Scalars(line)) width += static_cast<float>(font.advance(font.glyph_index(c))) * k;
  return width;
}

MultilineMetrics multiline_metrics(const Font& font, float size, float spacing, std::uint32_t lines) {
  const float k = text_scale(font, size);
  MultilineMetrics m;
  m.line_advance = size * spacing;
  if (lines > 0) {
    const float one_line = static_cast<float>(font.ascender()) * k - static_cast<float>(font.descender()) * k;
    m.block_height = static_cast<float>(lines - 1) * m.line_advance + one_line;
  }
  return m;
}

void draw_text(RgbaImage& raster, const Font& font, std::string_view line, float size, float x, float y) {
  const float k = text_scale(font, size);
  float pen_x = x;
  for (char32_t c : Utf8Scalars(line)) {
    const std::uint32_t glyph = font.glyph_index(c);
    draw_glyph(raster, font, glyph, size, pen_x, y);
    // Spaces have no outline but still move the pen, so the drawn line is
    // exactly as wide as measured.
    pen_x += static_cast<float>(font.advance(glyph)) * k;
  }
}

GlyphBox glyph_box(const GlyphBounds& bounds, float scale, float x, float y) {
  using labelprinter::saturating_cast;
  const float tx = std::trunc(x);
  const float ty = std::trunc(y);
  const float fx = x - tx;
  const float fy = y - ty;
  const auto f = [](std::int32_t v) { return static_cast<float>(v); };
  return GlyphBox{
      saturating_cast<std::int32_t>(std::floor(f(bounds.x_min) * scale + fx) + tx),
      saturating_cast<std::int32_t>(std::floor(fy - f(bounds.y_max) * scale) + ty),
      saturating_cast<std::int32_t>(std::ceil(f(bounds.x_max) * scale + fx) + tx),
      saturating_cast<std::int32_t>(std::ceil(fy - f(bounds.y_min) * scale) + ty),
  };
}

void draw_glyph(RgbaImage& raster, const Font& font, std::uint32_t glyph, float size, float x, float y) {
  const auto bounds = font.outline_bounds(glyph);
  if (!bounds) return;
  const float k = text_scale(font, size);
  const GlyphBox box = glyph_box(*bounds, k, x, y);
  if (box.left >= std::int64_t{raster.width} || box.top >= std::int64_t{raster.height} || box.right <= 0 ||
      box.bottom <= 0)
    return;
  // Rasterise the part of the box that lies on the raster plus a few pixels
  // around it: the rasteriser's rows at a cut window edge can differ by a
  // grey level from an uncut rendering, and the margin keeps such rows off
  // the raster. This bounds the work for glyphs far larger than the raster.
  constexpr std::int64_t kCutMargin = 4;
  const std::int64_t x0 = std::max<std::int64_t>(box.left, -kCutMargin);
  const std::int64_t y0 = std::max<std::int64_t>(box.top, -kCutMargin);
  const std::int64_t x1 = std::min<std::int64_t>(box.right, std::int64_t{raster.width} + kCutMargin);
  const std::int64_t y1 = std::min<std::int64_t>(box.bottom, std::int64_t{raster.height} + kCutMargin);
  if (x0 >= x1 || y0 >= y1) return;
  const float tx = std::trunc(x);
  const float ty = std::trunc(y);
  const auto itx = labelprinter::saturating_cast<std::int64_t>(tx);
  const auto ity = labelprinter::saturating_cast<std::int64_t>(ty);
  const auto window_width = static_cast<std::uint32_t>(x1 - x0);
  const auto window_height = static_cast<std::uint32_t>(y1 - y0);
  const std::vector<std::uint8_t> cover = font.coverage(glyph, k, (x - tx) - static_cast<float>(x0 - itx),
                                                        (y - ty) - static_cast<float>(y0 - ity), window_width,
                                                        window_height);
  const auto gx0 = static_cast<std::uint32_t>(x0 - box.left);
  const auto gy0 = static_cast<std::uint32_t>(y0 - box.top);
  for (std::uint32_t row = 0; row < window_height; ++row)
    for (std::uint32_t col = 0; col < window_width; ++col) {
      const std::uint8_t c = cover[std::size_t{row} * window_width + col];
      if (c != 0) darken_pixel(raster, box.left, box.top, gx0 + col, gy0 + row, static_cast<float>(c) / 255.0f);
    }
}

void darken_pixel(RgbaImage& raster, std::int32_t left, std::int32_t top, std::uint32_t gx, std::uint32_t gy,
                  float coverage) {
  const std::int64_t px = std::int64_t{left} + gx;
  const std::int64_t py = std::int64_t{top} + gy;
  if (px < 0 || py < 0 || px >= raster.width || py >= raster.height) return;
  const auto a = labelprinter::round_saturating<std::uint8_t>(coverage * 255.0f);
  if (a == 0) return;
  std::uint8_t* p = raster.at(static_cast<std::uint32_t>(px), static_cast<std::uint32_t>(py));
  for (int c = 0; c < 3; ++c) p[c] = static_cast<std::uint8_t>(unsigned{p[c]} * (255u - a) / 255u);
  p[3] = 255;
}

}  // namespace tovira
