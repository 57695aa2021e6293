/*
 * Measures and draws shaped text on an RGBA raster, in black with grey edges. A size in pixels
 * becomes a scale in pixels per font unit, and line metrics come from the primary font while
 * widths use the scale of the font that supplied each glyph. Drawing a glyph computes its pixel
 * box, clips that to the raster, obtains coverage for the remaining window and passes each covered
 * pixel to darken_pixel. Glyphs without an outline take a second path that resamples a bitmap and
 * ends in the same function.
 */
#include "label/text.hpp"

#include <algorithm>
#include <cmath>

#include "label/ink_bounds.hpp"
#include "labelprinter/numeric.hpp"

namespace tovira {

using labelprinter::RgbaImage;

// The size spans ascender to descender, not the em square. The descender is normally negative, so
// subtracting it adds: 800 and -200 at size 50 give 50 / 1000 = 0.05 pixels per unit.
float text_scale(const Font& font, float size) {
  return size / static_cast<float>(font.ascender() - font.descender());
}

float ascender_at(const Font& font, float size) { return static_cast<float>(font.ascender()) * text_scale(font, size); }

float text_scale(const TextFonts& fonts, float size) { return text_scale(fonts.primary(), size); }
float ascender_at(const TextFonts& fonts, float size) { return ascender_at(fonts.primary(), size); }

// One line can mix fonts with different units per em, so each advance is scaled by its own font
// before it is summed.
float measure_text_width(const TextFonts& fonts, std::string_view line, float size) {
  float width = 0.0f;
  for (const PlacedGlyph& g : shape_line(fonts, line).glyphs)
    width += static_cast<float>(g.glyph.x_advance) * fonts.scale(g.font, size);
  return width;
}

// The last line adds its own height rather than a full advance, so spacing lies only between
// lines. Size 20, spacing 1.5 and 3 lines give 2 * 30 + 20 = 80. The test for zero lines keeps the
// unsigned lines - 1 from wrapping and leaves block_height at its initial value.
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

MultilineMetrics multiline_metrics(const TextFonts& fonts, float size, float spacing, std::uint32_t lines) {
  return multiline_metrics(fonts.primary(), size, spacing, lines);
}

void draw_text(RgbaImage& raster, const TextFonts& fonts, std::string_view line, float size, float x, float y) {
  draw_shaped(raster, fonts, shape_line(fonts, line), size, x, y);
}

// Font y grows upward and pixel y downward, so y_max yields the top edge and y_min the bottom. The
// whole part of the position is set aside while rounding, which keeps the fraction precise at
// large offsets. With x = 10.25 and scale 0.5, x_min 3 gives floor(1.75) + 10 = 11 and x_max 9
// gives ceil(4.75) + 10 = 15. Right and bottom are therefore exclusive.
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

namespace {

// A colour glyph's darkness resampled to k pixels per font unit: each target
// pixel averages the bitmap pixels it covers.
void draw_color_glyph(RgbaImage& raster, const ColorGlyph& bitmap, float k, float x, float y) {
  // The negated comparisons also reject NaN, and the ratio below needs a divisor above zero.
  if (bitmap.width == 0 || bitmap.height == 0 || !(bitmap.pixels_per_unit > 0.0f) || !(k > 0.0f)) return;
  const double factor = double{k} / double{bitmap.pixels_per_unit};  // target pixels per bitmap pixel
  const double left = double{x} + bitmap.left * factor;
  const double top = double{y} - bitmap.top * factor;
  const double right = left + bitmap.width * factor;
  const double bottom = top + bitmap.height * factor;
  // Converting NaN or infinity to an integer is undefined, so such positions draw nothing.
  if (!std::isfinite(left) || !std::isfinite(top)) return;
  // The ranges are clipped to the raster here, so a large bitmap costs no more than the pixels it
  // can reach.
  const auto x0 = static_cast<std::int64_t>(std::max(std::floor(left), 0.0));
  const auto y0 = static_cast<std::int64_t>(std::max(std::floor(top), 0.0));
  const auto x1 = static_cast<std::int64_t>(std::min(std::ceil(right), double(raster.width)));
  const auto y1 = static_cast<std::int64_t>(std::min(std::ceil(bottom), double(raster.height)));
  for (std::int64_t py = y0; py < y1; ++py)
    for (std::int64_t px = x0; px < x1; ++px) {
      // The target pixel's square in bitmap coordinates.
      const double sx0 = (double(px) - left) / factor, sx1 = (double(px + 1) - left) / factor;
      const double sy0 = (double(py) - top) / factor, sy1 = (double(py + 1) - top) / factor;
      double sum = 0, area = 0;
      for (auto by = static_cast<std::int64_t>(std::floor(std::max(sy0, 0.0))); static_cast<double>(by) < std::min(std::ceil(sy1), double(bitmap.height)); ++by)
        for (auto bx = static_cast<std::int64_t>(std::floor(std::max(sx0, 0.0))); static_cast<double>(bx) < std::min(std::ceil(sx1), double(bitmap.width)); ++bx) {
          // The weight is the overlap of one bitmap pixel with the target pixel's square. At
          // factor 0.5 a target pixel covers four bitmap pixels of weight 1; darkness 255, 255, 0
          // and 0 sums to 510, and 510 / 4 / 255 is a coverage of 0.5.
          const double w = (std::min(sx1, double(bx + 1)) - std::max(sx0, double(bx))) *
                           (std::min(sy1, double(by + 1)) - std::max(sy0, double(by)));
          if (w <= 0) continue;
          sum += w * bitmap.darkness[std::size_t(by) * bitmap.width + std::size_t(bx)];
          area += w;
        }
      // Coverage is relative to the whole target pixel: partly covered edge pixels are lighter.
      const double covered = (sx1 - sx0) * (sy1 - sy0);
      // The loop already counts in raster coordinates, hence the zero origin.
      if (area > 0 && covered > 0) darken_pixel(raster, 0, 0, std::uint32_t(px), std::uint32_t(py), float(sum / covered / 255.0));
    }
}

}  // namespace

void draw_glyph(RgbaImage& raster, const Font& font, std::uint32_t glyph, float size, float x, float y) {
  draw_glyph_scaled(raster, font, glyph, text_scale(font, size), x, y);
}

// The position is the glyph's origin on the baseline, not the corner of its box. A glyph with
// neither an outline nor a colour bitmap draws nothing.
void draw_glyph_scaled(RgbaImage& raster, const Font& font, std::uint32_t glyph, float k, float x, float y) {
  const auto bounds = font.outline_bounds(glyph);
  if (!bounds) {
    if (const auto bitmap = font.color_glyph(glyph)) draw_color_glyph(raster, *bitmap, k, x, y);
    return;
  }
  const GlyphBox box = glyph_box(*bounds, k, x, y);
  if (box.left >= std::int64_t{raster.width} || box.top >= std::int64_t{raster.height} || box.right <= 0 ||
      box.bottom <= 0)
    return;
  // Rasterise the part of the box that lies on the raster plus a few pixels
  // around it: the rasteriser's rows at a cut window edge can differ by a
  // grey level from an uncut rendering, and the margin keeps such rows off
  // the raster. This bounds the work for glyphs far larger than the raster.
  constexpr std::int64_t kCutMargin = 4;
  // On a raster 400 pixels wide, a box from -100 to 5000 is cut to the window -4 to 404, so 408
  // columns are rasterised instead of 5100.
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
  // The origin is passed relative to the window's corner, split into whole and fractional parts as
  // in glyph_box so that both agree on the subpixel position. For x = 10.25 and a window starting
  // at 8 this is 0.25 - (8 - 10) = 2.25.
  const std::vector<std::uint8_t> cover = font.coverage(glyph, k, (x - tx) - static_cast<float>(x0 - itx),
                                                        (y - ty) - static_cast<float>(y0 - ity), window_width,
                                                        window_height);
  // The offset of the window inside the uncut box is never negative, because x0 and y0 are at
  // least the box's left and top. For a box at -100 cut to -4 it is 96, and darken_pixel adds the
  // -100 back.
  const auto gx0 = static_cast<std::uint32_t>(x0 - box.left);
  const auto gy0 = static_cast<std::uint32_t>(y0 - box.top);
  for (std::uint32_t row = 0; row < window_height; ++row)
    for (std::uint32_t col = 0; col < window_width; ++col) {
      const std::uint8_t c = cover[std::size_t{row} * window_width + col];
      if (c != 0) darken_pixel(raster, box.left, box.top, gx0 + col, gy0 + row, static_cast<float>(c) / 255.0f);
    }
}

// Pixels outside the raster are dropped, which callers rely on for the margin around a cut window.
// Ink only ever darkens, so overlapping glyphs build up and do not erase each other.
void darken_pixel(RgbaImage& raster, std::int32_t left, std::int32_t top, std::uint32_t gx, std::uint32_t gy,
                  float coverage) {
  // The sum is taken in 64 bits because a negative left added to an unsigned offset would wrap in
  // 32.
  const std::int64_t px = std::int64_t{left} + gx;
  const std::int64_t py = std::int64_t{top} + gy;
  if (px < 0 || py < 0 || px >= raster.width || py >= raster.height) return;
  const auto a = labelprinter::round_saturating<std::uint8_t>(coverage * 255.0f);
  if (a == 0) return;
  std::uint8_t* p = raster.at(static_cast<std::uint32_t>(px), static_cast<std::uint32_t>(py));
  // Each channel keeps the share the ink leaves uncovered, rounded down: 200 under a = 128 becomes
  // 200 * 127 / 255 = 99. Full coverage gives 0.
  for (int c = 0; c < 3; ++c) p[c] = static_cast<std::uint8_t>(unsigned{p[c]} * (255u - a) / 255u);
  p[3] = 255;
}

}  // namespace tovira
