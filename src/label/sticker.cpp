/*
 * Lays out a QR code centred on a blank sticker raster and judges whether the same code would
 * print legibly. Both paths first ask qr_symbol_modules for the module count and then
 * fit_qr_modules with the same square and margin, so drawing and verdict rest on one geometry. An
 * image without a recognisable module count can still be drawn, but gets no verdict.
 */
#include "label/sticker.hpp"

#include <optional>

#include "label/label.hpp"
#include "label/label_layout.hpp"

namespace tovira {

namespace {

constexpr std::uint32_t dots(double inches) { return static_cast<std::uint32_t>(inches * kStickerDotsPerInch); }

constexpr std::uint32_t kWidth = dots(kStickerWidthInches);
constexpr std::uint32_t kHeight = dots(kStickerHeightInches);
constexpr std::uint32_t kQrSide = dots(kStickerQrInches);
static_assert(kWidth == 1050 && kHeight == 600 && kQrSide == 450);
// White between the QR square and the sticker's top and bottom edges.
constexpr std::uint32_t kQrMargin = (kHeight - kQrSide) / 2;

}  // namespace

labelprinter::RgbaImage compose_sticker(const QrImage& qr) {
  labelprinter::RgbaImage sticker(kWidth, kHeight);
  // A rendered code goes on in whole dots per module where they shrink it
  // little, centred in the square.
  if (const auto modules = qr_symbol_modules(qr.width, qr.height)) {
    // At 8 dots for 45 modules, side is 360 and the code lands at (345, 120). A whole count of
    // zero falls through to the plain resize.
    if (const std::uint32_t dots = fit_qr_modules(kQrSide, *modules, kQrMargin).whole; dots > 0) {
      const std::uint32_t side = *modules * dots;
      labelprinter::overlay(sticker, qr_symbol_raster(qr, *modules, dots), (kWidth - side) / 2, (kHeight - side) / 2);
      return sticker;
    }
  }
  // The fallback fills the full 450-dot square at (300, 75), whatever the source size.
  const labelprinter::RgbaImage code = labelprinter::resize_nearest(color_image_to_rgba(qr), kQrSide, kQrSide);
  labelprinter::overlay(sticker, code, (kWidth - kQrSide) / 2, (kHeight - kQrSide) / 2);
  return sticker;
}

QrPrintCheck check_qr_sticker(std::uint32_t qr_width, std::uint32_t qr_height) {
  const std::optional<std::uint32_t> modules = qr_symbol_modules(qr_width, qr_height);
  if (!modules) return {};
  QrPrintCheck check;
  check.module_dots = fit_qr_modules(kQrSide, *modules, kQrMargin).dots;
  // From this threshold up, the check keeps its initial density and message.
  if (check.module_dots >= kDenseBelowModuleDots) return check;
  if (check.module_dots >= kRefuseBelowModuleDots) {
    check.density = QrDensity::Dense;
    check.message = kDenseQrWarning;
  } else {
    check.density = QrDensity::TooDense;
    check.message = kStickerTooDense;
  }
  return check;
}

}  // namespace tovira
