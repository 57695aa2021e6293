// The sticker layout: a white 3.5 x 2.0 inch sticker at 300 dots per inch
// with the QR code alone in the middle, or, with a phone line, the code on
// the left and the child's name and the phone number beside it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "fonts/font_finder.hpp"
#include "label/label_layout.hpp"
#include "label/shaped_text.hpp"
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

// Where everything goes on the sticker.
struct StickerPlan {
  // As on a label (LabelLayout): with module_dots > 0 `qr` is the symbol
  // alone, each module module_dots x module_dots; otherwise the whole image
  // scaled to the 450 x 450 square.
  PlacedRect qr;
  std::uint32_t modules = 0;
  std::uint32_t module_dots = 0;
  // With a phone line: the name (NameStyle::Block, its lines as name_lines
  // gives them, as large as fits up to 72 dots; below
  // kSmallestReadableNameSize only where even that is too wide) and the
  // phone (NameStyle::Line, 20 to 56 dots), the name above the phone,
  // centred together on the sticker's height beside the code; both absent
  // without one, and the name absent without a name.
  std::optional<NameLayout> name;
  std::optional<NameLayout> phone;
  std::u32string missing;                  // characters of the name and the phone no font draws
  std::shared_ptr<const TextFonts> fonts;  // null when no text is set
};

// The plan for a QR image of qr_width x qr_height pixels, the name parts and
// the phone line (all trimmed here). An empty phone gives the code alone, as
// compose_sticker(qr) draws it, whatever the name. With a phone the code
// keeps its square and its drawing but the square moves to (75, 75); the
// text goes in the column from 25 dots past the code's quiet zone (or the
// square, whichever reaches further) to 40 dots short of the right edge,
// within the square's height, so every mark keeps at least
// kPhoneEdgeDots from the edges.
StickerPlan plan_sticker(std::uint32_t qr_width, std::uint32_t qr_height, std::string_view first, std::string_view last,
                         std::string_view phone, const fonts::FontFinder& finder = fonts::system_font_finder());
// The sticker raster of the plan, 1050 x 600, for the code `qr` it was made for.
labelprinter::RgbaImage draw_sticker(const StickerPlan& plan, const QrImage& qr);
// plan_sticker drawn: with an empty phone exactly compose_sticker(qr).
labelprinter::RgbaImage compose_sticker(const QrImage& qr, std::string_view first, std::string_view last,
                                        std::string_view phone,
                                        const fonts::FontFinder& finder = fonts::system_font_finder());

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
