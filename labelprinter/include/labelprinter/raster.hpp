// A small raster library: 8-bit RGBA and gray images and the handful of
// operations the labels need. Shared by the driver (fit_to_label, the
// simulator) and the application (label and sticker composition).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace labelprinter {

using Rgba = std::array<std::uint8_t, 4>;  // red, green, blue, alpha

inline constexpr Rgba kOpaqueWhite{255, 255, 255, 255};
inline constexpr Rgba kOpaqueBlack{0, 0, 0, 255};

// Row-major, top row first, 4 bytes per pixel, straight (not premultiplied)
// alpha, no padding between rows: pixels.size() == width * height * 4.
struct RgbaImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> pixels;

  RgbaImage() = default;
  RgbaImage(std::uint32_t w, std::uint32_t h, Rgba fill = kOpaqueWhite);

  std::uint8_t* at(std::uint32_t x, std::uint32_t y) { return pixels.data() + (std::size_t{y} * width + x) * 4; }
  const std::uint8_t* at(std::uint32_t x, std::uint32_t y) const {
    return pixels.data() + (std::size_t{y} * width + x) * 4;
  }
  Rgba pixel(std::uint32_t x, std::uint32_t y) const;

  friend bool operator==(const RgbaImage&, const RgbaImage&) = default;
};

// A read-only look at RGBA pixels someone else owns (an RgbaImage, a QR
// code's pixel list, ...), laid out as in RgbaImage. Lets every operation
// below take any such picture without copying it first. The owner must
// outlive the view.
struct RgbaView {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::span<const std::uint8_t> bytes;  // width * height * 4

  RgbaView() = default;
  // Byte count not matching width * height * 4 gives an empty (0 x 0) view,
  // so a malformed picture is never read past its end.
  RgbaView(std::uint32_t w, std::uint32_t h, std::span<const std::uint8_t> rgba_bytes);
  RgbaView(std::uint32_t w, std::uint32_t h, std::span<const Rgba> pixels);
  RgbaView(const RgbaImage& image) : RgbaView(image.width, image.height, image.pixels) {}  // NOLINT: implicit on purpose

  const std::uint8_t* at(std::uint32_t x, std::uint32_t y) const {
    return bytes.data() + (std::size_t{y} * width + x) * 4;
  }
  Rgba pixel(std::uint32_t x, std::uint32_t y) const;
};

// An owned copy of what a view shows.
RgbaImage to_image(RgbaView view);

// Row-major, one byte per pixel, 0 black to 255 white.
struct GrayImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> pixels;

  GrayImage() = default;
  GrayImage(std::uint32_t w, std::uint32_t h, std::uint8_t fill = 255);

  std::uint8_t at(std::uint32_t x, std::uint32_t y) const { return pixels[std::size_t{y} * width + x]; }

  friend bool operator==(const GrayImage&, const GrayImage&) = default;
};

// Nearest-neighbour resampling to exactly w x h: destination pixel x takes
// source column floor((x + 0.5) * src.width / w), likewise for rows.
RgbaImage resize_nearest(RgbaView src, std::uint32_t w, std::uint32_t h);

// A quarter turn clockwise: (x, y) of an image of height h goes to (h - 1 - y, x).
RgbaImage rotate_quarter_cw(RgbaView src);

// Straight-alpha source-over of src onto dst with src's top-left corner at
// (x, y); pixels falling outside dst are dropped.
void overlay(RgbaImage& dst, RgbaView src, std::int64_t x, std::int64_t y);

// Luma of each pixel, (2126 R + 7152 G + 722 B) / 10000 rounded; alpha is
// ignored, as a straight-alpha image's colour channels already hold the colour.
GrayImage to_gray(RgbaView src);

// Gray back to opaque RGBA (for saving a gray page as PNG).
RgbaImage to_rgba(const GrayImage& src);

}  // namespace labelprinter
