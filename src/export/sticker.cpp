#include "export/sticker.hpp"

#include "export/label.hpp"

namespace tovira {

namespace {

constexpr std::uint32_t dots(double inches) { return static_cast<std::uint32_t>(inches * kStickerDotsPerInch); }

constexpr std::uint32_t kWidth = dots(kStickerWidthInches);
constexpr std::uint32_t kHeight = dots(kStickerHeightInches);
constexpr std::uint32_t kQrSide = dots(kStickerQrInches);
static_assert(kWidth == 1050 && kHeight == 600 && kQrSide == 450);

}  // namespace

labelprinter::RgbaImage compose_sticker(const QrImage& qr) {
  labelprinter::RgbaImage sticker(kWidth, kHeight);
  const labelprinter::RgbaImage code = labelprinter::resize_nearest(color_image_to_rgba(qr), kQrSide, kQrSide);
  labelprinter::overlay(sticker, code, (kWidth - kQrSide) / 2, (kHeight - kQrSide) / 2);
  return sticker;
}

}  // namespace tovira
