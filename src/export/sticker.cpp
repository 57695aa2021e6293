#include "export/sticker.hpp"

#include "export/label.hpp"
#include "export/label_layout.hpp"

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
  // A rendered code goes on in whole dots per module, centred in the square.
  if (const auto modules = qr_symbol_modules(qr.width, qr.height)) {
    if (const std::uint32_t dots = whole_module_dots(kQrSide, *modules, kQrMargin); dots >= kRefuseBelowModuleDots) {
      const std::uint32_t side = *modules * dots;
      labelprinter::overlay(sticker, qr_symbol_raster(qr, *modules, dots), (kWidth - side) / 2, (kHeight - side) / 2);
      return sticker;
    }
  }
  const labelprinter::RgbaImage code = labelprinter::resize_nearest(color_image_to_rgba(qr), kQrSide, kQrSide);
  labelprinter::overlay(sticker, code, (kWidth - kQrSide) / 2, (kHeight - kQrSide) / 2);
  return sticker;
}

}  // namespace tovira
