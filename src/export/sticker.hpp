// The sticker layout: the QR code alone, centred on a white 3.5 x 2.0 inch
// sticker at 300 dots per inch.
#pragma once

#include "labelprinter/raster.hpp"
#include "qr/qr_image.hpp"

namespace tovira {

inline constexpr double kStickerWidthInches = 3.5;
inline constexpr double kStickerHeightInches = 2.0;
inline constexpr double kStickerDotsPerInch = 300.0;
inline constexpr double kStickerQrInches = 1.5;

// 1050 x 600 pixels, opaque white. A rendered code's symbol is drawn in
// whole dots per module (floor(450 / (modules + 4)), at least 2), centred in
// the 450 x 450 square at (300, 75); any other image is resampled (nearest
// neighbour) to fill that square.
labelprinter::RgbaImage compose_sticker(const QrImage& qr);

}  // namespace tovira
