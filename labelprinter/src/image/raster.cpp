/*
 * Builds and transforms pixel buffers stored row by row, four bytes per pixel in colour and one in
 * gray. Images own their bytes, while a view borrows them, so whatever a view was built on must
 * outlive it. The transforms read through a view and return a new image; overlay alone writes into
 * an image the caller passes in.
 */
#include "labelprinter/raster.hpp"

#include <algorithm>

namespace labelprinter {

RgbaImage::RgbaImage(std::uint32_t w, std::uint32_t h, Rgba fill)
    : width(w), height(h), pixels(std::size_t{w} * h * 4) {
  for (std::size_t i = 0; i < pixels.size(); i += 4) std::copy(fill.begin(), fill.end(), pixels.begin() + i);
}

Rgba RgbaImage::pixel(std::uint32_t x, std::uint32_t y) const {
  const std::uint8_t* p = at(x, y);
  return {p[0], p[1], p[2], p[3]};
}

// A byte count other than w * h * 4 is not reported: the members keep their defaults. A 2 by 2
// view needs exactly 16 bytes.
RgbaView::RgbaView(std::uint32_t w, std::uint32_t h, std::span<const std::uint8_t> rgba_bytes) {
  if (rgba_bytes.size() != std::size_t{w} * h * 4) return;
  width = w;
  height = h;
  bytes = rgba_bytes;
}

// Rgba is four bytes with nothing between them, so a list of them is a byte
// sequence in the same layout.
static_assert(sizeof(Rgba) == 4 && alignof(Rgba) == 1);
RgbaView::RgbaView(std::uint32_t w, std::uint32_t h, std::span<const Rgba> pixels)
    : RgbaView(w, h, std::span(reinterpret_cast<const std::uint8_t*>(pixels.data()), pixels.size() * 4)) {}

Rgba RgbaView::pixel(std::uint32_t x, std::uint32_t y) const {
  const std::uint8_t* p = at(x, y);
  return {p[0], p[1], p[2], p[3]};
}

RgbaImage to_image(RgbaView view) {
  RgbaImage out;
  out.width = view.width;
  out.height = view.height;
  out.pixels.assign(view.bytes.begin(), view.bytes.end());
  return out;
}

GrayImage::GrayImage(std::uint32_t w, std::uint32_t h, std::uint8_t fill)
    : width(w), height(h), pixels(std::size_t{w} * h, fill) {}

RgbaImage resize_nearest(RgbaView src, std::uint32_t w, std::uint32_t h) {
  RgbaImage out(w, h, Rgba{0, 0, 0, 0});
  // An empty source has no pixel to sample, so the result keeps the requested size and stays fully
  // transparent.
  if (src.width == 0 || src.height == 0) return out;
  std::vector<std::uint32_t> columns(w);
  // Samples at target pixel centres, (x + 0.5) * src.width / w, doubled to stay in integers.
  // Shrinking 4 columns to 2 picks columns 1 and 3. Since 2x + 1 is below 2w, the index stays
  // inside the source.
  for (std::uint32_t x = 0; x < w; ++x)
    columns[x] = static_cast<std::uint32_t>((2 * std::uint64_t{x} + 1) * src.width / (2 * std::uint64_t{w}));
  for (std::uint32_t y = 0; y < h; ++y) {
    const auto sy = static_cast<std::uint32_t>((2 * std::uint64_t{y} + 1) * src.height / (2 * std::uint64_t{h}));
    std::uint8_t* row = out.at(0, y);
    for (std::uint32_t x = 0; x < w; ++x) std::copy_n(src.at(columns[x], sy), 4, row + std::size_t{x} * 4);
  }
  return out;
}

// Width and height swap, and the top row becomes the right column. With a source 3 wide and 2
// high, (0, 0) lands on (1, 0) and (2, 1) on (0, 2).
RgbaImage rotate_quarter_cw(RgbaView src) {
  RgbaImage out(src.height, src.width, Rgba{0, 0, 0, 0});
  for (std::uint32_t y = 0; y < src.height; ++y)
    for (std::uint32_t x = 0; x < src.width; ++x) std::copy_n(src.at(x, y), 4, out.at(src.height - 1 - y, x));
  return out;
}

namespace {

// Straight-alpha "source over" for one pixel, in single precision.
void blend(std::uint8_t* d, const std::uint8_t* s) {
  const std::uint8_t sa = s[3];
  if (sa == 255) {
    std::copy_n(s, 4, d);
    return;
  }
  // Returning here also keeps ao above zero for the division below.
  if (sa == 0) return;
  const float as = sa / 255.0f;
  const float ad = d[3] / 255.0f;
  const float ao = as + ad * (1.0f - as);
  for (int c = 0; c < 3; ++c) {
    const float v = (s[c] * as + d[c] * ad * (1.0f - as)) / ao;
    d[c] = static_cast<std::uint8_t>(std::clamp(v + 0.5f, 0.0f, 255.0f));
  }
  d[3] = static_cast<std::uint8_t>(std::clamp(ao * 255.0f + 0.5f, 0.0f, 255.0f));
}

}  // namespace

// The source may hang over any edge; only the overlap is blended. With x = -2 and a source 5 wide,
// target columns 0 to 2 take source columns 2 to 4.
void overlay(RgbaImage& dst, RgbaView src, std::int64_t x, std::int64_t y) {
  const std::int64_t x0 = std::max<std::int64_t>(x, 0);
  const std::int64_t y0 = std::max<std::int64_t>(y, 0);
  const std::int64_t x1 = std::min<std::int64_t>(x + src.width, dst.width);
  const std::int64_t y1 = std::min<std::int64_t>(y + src.height, dst.height);
  for (std::int64_t dy = y0; dy < y1; ++dy)
    for (std::int64_t dx = x0; dx < x1; ++dx)
      blend(dst.at(static_cast<std::uint32_t>(dx), static_cast<std::uint32_t>(dy)),
            src.at(static_cast<std::uint32_t>(dx - x), static_cast<std::uint32_t>(dy - y)));
}

GrayImage to_gray(RgbaView src) {
  GrayImage out(src.width, src.height);
  const std::size_t n = std::size_t{src.width} * src.height;
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint8_t* p = src.bytes.data() + i * 4;
    // The weights add up to 10000 and the 5000 rounds to nearest, so white stays 255. Alpha is
    // ignored: a transparent pixel counts with its stored colour.
    out.pixels[i] = static_cast<std::uint8_t>((2126u * p[0] + 7152u * p[1] + 722u * p[2] + 5000u) / 10000u);
  }
  return out;
}

RgbaImage to_rgba(const GrayImage& src) {
  RgbaImage out(src.width, src.height);
  for (std::size_t i = 0; i < src.pixels.size(); ++i) {
    std::uint8_t* p = out.pixels.data() + i * 4;
    // Alpha is not written and keeps the constructor's default fill.
    p[0] = p[1] = p[2] = src.pixels[i];
  }
  return out;
}

}  // namespace labelprinter
