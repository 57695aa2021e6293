// The sticker layout: the QR code alone, centred on a white 3.5 x 2.0 inch
// sticker at 300 dots per inch.
#pragma once

#include <cstdint>
#include <string_view>

#include "label/label_layout.hpp"
#include "labelprinter/raster.hpp"
#include "qr/qr_image.hpp"

namespace tovira {

inline constexpr double kStickerWidthInches = 3.5;
inline constexpr double kStickerHeightInches = 2.0;
inline constexpr double kStickerDotsPerInch = 300.0;
inline constexpr double kStickerQrInches = 1.5;

// 1050 x 600 pixels, opaque white. A rendered code's symbol is drawn in
// whole dots per module where fit_qr_modules chooses them (at most
// floor(450 / (modules + 4))), centred in the 450 x 450 square at (300, 75);
// otherwise, and for any other image, the image is resampled (nearest
// neighbour) to fill that square.
labelprinter::RgbaImage compose_sticker(const QrImage& qr);

inline constexpr std::string_view kStickerTooDense =
    "This QR code is too dense for the sticker; phones will not read it. Shorten the notes.";

// Whether the sticker's code scans well, judged as check_qr_print judges a
// label, for a QR image of qr_width x qr_height pixels: Dense with the same
// warning (kDenseQrWarning) below kDenseBelowModuleDots dots per module,
// TooDense with kStickerTooDense below kRefuseBelowModuleDots. The sticker
// is saved either way; the verdict is only shown. Images that are not
// rendered QR codes are Fine.
QrPrintCheck check_qr_sticker(std::uint32_t qr_width, std::uint32_t qr_height);

}  // namespace tovira
