// Small raster helpers shared by the export tests.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>

#include "labelprinter/raster.hpp"
#include "qr/qr_image.hpp"

namespace tovira::test {

// A square image, dark everywhere, or with light pixels `light` outside a
// centred dark square of side `dark_side`.
inline QrImage square_qr(std::uint32_t side, labelprinter::Rgba light = labelprinter::kOpaqueWhite,
                         std::uint32_t dark_side = 0) {
  QrImage qr{side, side, {}};
  qr.pixels.reserve(std::size_t{side} * side);
  const std::uint32_t start = (side - dark_side) / 2;
  for (std::uint32_t y = 0; y < side; ++y)
    for (std::uint32_t x = 0; x < side; ++x) {
      const bool dark = dark_side == 0 || (x >= start && x < start + dark_side && y >= start && y < start + dark_side);
      qr.pixels.push_back(dark ? labelprinter::kOpaqueBlack : light);
    }
  return qr;
}

struct Box {
  std::int64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // half-open
  friend bool operator==(const Box&, const Box&) = default;
  friend void PrintTo(const Box& b, std::ostream* os) { *os << "[" << b.x0 << ", " << b.x1 << ") x [" << b.y0 << ", " << b.y1 << ")"; }
};

// Bounding box of the pixels inside `within` whose red channel is below
// `threshold`; nullopt when there are none.
inline std::optional<Box> ink_box(const labelprinter::RgbaImage& img, std::uint8_t threshold = 255,
                                  std::optional<Box> within = std::nullopt) {
  const Box area = within.value_or(Box{0, 0, img.width, img.height});
  std::optional<Box> box;
  for (std::int64_t y = area.y0; y < area.y1; ++y)
    for (std::int64_t x = area.x0; x < area.x1; ++x) {
      if (img.at(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y))[0] >= threshold) continue;
      if (!box) box = Box{x, y, x + 1, y + 1};
      box->x0 = std::min(box->x0, x), box->y0 = std::min(box->y0, y);
      box->x1 = std::max(box->x1, x + 1), box->y1 = std::max(box->y1, y + 1);
    }
  return box;
}

}  // namespace tovira::test
