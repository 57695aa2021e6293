// The rendered QR code, shared by the preview, the PNG export and printing.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "labelprinter/raster.hpp"

namespace tovira {

// Colour of the light modules and the quiet zone.
enum class QrBackground : std::uint8_t {
  Solid = 0,        // opaque white (255, 255, 255, 255)
  Transparent = 1,  // (0, 0, 0, 0)
};

// How render_qr draws every symbol: square modules of this many pixels and
// this many light modules around the symbol.
inline constexpr std::uint32_t kQrPixelsPerModule = 8;
inline constexpr std::uint32_t kQrQuietZoneModules = 4;

// A square, row-major image, top row first; dark modules are (0, 0, 0, 255).
// 8 x 8 pixels per module and a 4-module quiet zone: version 1 is 232 x 232.
struct QrImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<labelprinter::Rgba> pixels;  // width * height colours
  // The text the code carries, as render_qr was given it: what a printed or
  // saved code must read back as.
  std::string link{};

  // The pixels as a raster view, without copying; empty when the pixel list
  // does not hold exactly width * height colours.
  labelprinter::RgbaView view() const { return {width, height, std::span<const labelprinter::Rgba>(pixels)}; }

  friend bool operator==(const QrImage&, const QrImage&) = default;
};

// "QR payload must be a mailto link." unless the payload starts with
// "mailto:" (ASCII case-insensitive); level M up to 900 bytes, L above; the
// shortest segmentation and the smallest version, the level then raised as
// far as that version allows; the best mask. A payload
// too long for version 40 gives "Could not create QR code: data too long".
std::expected<QrImage, std::string> render_qr(std::string_view payload, QrBackground background);

// The side in pixels of the image render_qr would draw for `payload`, worked
// out from the symbol plan alone (no encoding, no pixels), so it is cheap
// enough to ask while the user types; nothing when render_qr would fail.
std::optional<std::uint32_t> qr_image_side(std::string_view payload);

}  // namespace tovira
