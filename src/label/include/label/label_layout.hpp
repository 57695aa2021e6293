// Where everything goes on a label: the pure geometry behind
// compose_m2_label, kept separate so it can be checked number by number.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "label/font.hpp"
#include "label/ink_bounds.hpp"
#include "label/label.hpp"
#include "label/shaped_text.hpp"

namespace tovira {

// A placed raster: top-left corner on the label (may lie off the label, the
// raster is then clipped) and size in pixels.
struct PlacedRect {
  std::int64_t x = 0;
  std::int64_t y = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;

  friend bool operator==(const PlacedRect&, const PlacedRect&) = default;
};

// How the name (or the phone line, set the same way) is set.
enum class NameStyle : std::uint8_t {
  TurnedBlock,  // landscape: lines drawn into a white block, turned a quarter clockwise, placed at `block`
  Block,        // 50 x 70 mm: lines drawn into a white block placed at `block`
  Line,         // 40 x 40 mm: one line drawn straight onto the label at (pen_x, pen_y)
};

// A line or block of text on the label: the name, or the phone line.
struct NameLayout {
  NameStyle style = NameStyle::Line;
  std::vector<std::string> lines;  // top line first
  std::vector<ShapedName> shaped;  // the same lines, shaped once; sizes are fitted from these
  float size = 0;                  // text size (ascender to descender), pixels
  float line_advance = 0;          // baseline to baseline within a block
  float width = 0;                 // widest line at `size`
  float height = 0;                // block height at `size` (one line for NameStyle::Line)
  bool fits = false;               // false when even the smallest size is too big
  // The block raster is the lines' ascender-to-descender box,
  // (ceil(width) + 1) x (ceil(height) + 1), grown to take in any ink that
  // reaches beyond it (marks above the ascender line, letters below the
  // descender line); the box's top-left corner lies at (origin_x, origin_y)
  // in the block. `block` is the block's final place and size (after the
  // turn for TurnedBlock).
  PlacedRect block;
  std::int64_t origin_x = 0;
  std::int64_t origin_y = 0;
  float pen_x = 0;  // NameStyle::Line only: start of the baseline
  float pen_y = 0;
  // The pixels the name darkens on the label (before clipping to it); absent
  // when the name leaves no ink. line_ink has each line's own, top line first.
  std::optional<PixelBox> ink;
  std::vector<std::optional<PixelBox>> line_ink;
};

struct LabelLayout {
  std::uint32_t width = 0;  // the preset's pixel size
  std::uint32_t height = 0;
  PlacedRect qr_box;  // the square the code is fitted into
  // With module_dots > 0, `qr` is the symbol alone (no quiet zone), each of
  // its `modules` per side drawn as module_dots x module_dots dots. With
  // module_dots == 0 (whole dots would shrink the code too much, see
  // fit_qr_modules, or the image is not a rendered QR code) `qr` is the
  // whole QR image scaled to its size.
  PlacedRect qr;
  std::uint32_t modules = 0;
  std::uint32_t module_dots = 0;
  std::optional<NameLayout> name;  // absent when no name is drawn
  // The phone line, one line set as the name is (Line on 50 x 70 and
  // 40 x 40 mm, TurnedBlock on the landscape labels); absent when none was
  // asked for or it does not fit. When present its size is at least
  // kSmallestReadableNameSize, its ink lies at least kPhoneEdgeDots inside
  // every edge of the label and clear of the code and its quiet zone, and
  // the code's box and place are those of the same label without it.
  std::optional<NameLayout> phone;
};

// The least white, in dots (1 mm at 300 dpi), between the phone line's ink
// and any edge of the label or the sticker.
inline constexpr std::int64_t kPhoneEdgeDots = 12;

// Modules per side of the symbol in an image drawn as render_qr draws it
// (square, kQrPixelsPerModule pixels per module, kQrQuietZoneModules of quiet
// zone, 21 to 177 modules); nothing for any other size.
std::optional<std::uint32_t> qr_symbol_modules(std::uint32_t image_width, std::uint32_t image_height);

// Whole printed dots per module for a symbol of `modules` per side fitted
// into a square box of `box` dots that has at least `margin` white dots
// around it: floor(box / (modules + 4)), which keeps 2 modules of quiet zone
// inside the box, lowered only where the box and the margin together would
// otherwise hold less than 4 modules of quiet zone. May be 0 or 1.
std::uint32_t whole_module_dots(std::uint32_t box, std::uint32_t modules, std::uint32_t margin);

// How a rendered symbol goes into its box. Modules of mixed widths (the
// image scaled by a fractional factor) read far worse than whole dots, above
// all with ZXing-based readers; whole dots lose only where rounding down
// shrinks the symbol a lot. So the symbol is drawn in whole dots when they
// shrink it by no more than kMaxWholeDotShrink against the whole image
// (symbol and 4 modules of quiet zone) scaled to fill the box, or when they
// are 8 dots or more (size no longer matters there); otherwise the image is
// scaled. `dots` is what one module measures on paper, fractional when
// scaled.
struct QrModuleFit {
  std::uint32_t whole = 0;  // dots per module when drawn in whole dots; 0 when scaled
  double dots = 0;
};
QrModuleFit fit_qr_modules(std::uint32_t box, std::uint32_t modules, std::uint32_t margin);

// How much smaller than the scaled symbol a whole-dot symbol may be:
// 1 - whole / (box / (modules + 8)). Simulated phone photos of 20 cases
// (3 to 5 dots per module, labels and sticker), each drawn both ways and
// photographed 20 times (bench/scan/scan_check.py --table thresholds); the
// mean share of photos that both zbar and ZXing decode:
//
//   shrink   cases   1.06 px/dot: whole  scaled   1.6 px/dot: whole  scaled
//    0-5 %      4                  80 %    50 %                100 %    55 %
//    5-10 %     4                  79 %    80 %                100 %    99 %
//   10-15 %     5                  85 %    89 %                100 %    97 %
//   15-20 %     5                  39 %    64 %                 96 %    85 %
//   20-25 %     2                  25 %    55 %                 82 %    95 %
//
// Up to 10 % whole dots never lose and often win by far; from 10 to 15 % it
// is a draw case by case, beyond that they lose.
inline constexpr double kMaxWholeDotShrink = 0.10;

// Fewer printed dots per module than kRefuseBelowModuleDots and the code is
// not printed at all; fewer than kDenseBelowModuleDots and the print panel
// (and, for the sticker, the export panel) warns. Scaled codes near the
// refusal, 20 photos each, share decoded by zbar / ZXing held close (1.6
// camera pixels per dot); at 1.06 none of them reads above 30 %:
//
//   dots   2.83    2.74   2.70    2.57    2.50    2.42    2.33    2.29
//         100/80   95/5  65/80   45/50   75/75   65/50   65/60   35/5
//
// Refusal: below 2.5 up to half the photos fail even close, none reads at a
// normal distance, and by 2.3 reading gives out altogether.
inline constexpr double kRefuseBelowModuleDots = 2.5;
// Warning: from 5 dots both readers decode every code at about one camera
// pixel per dot; at 4 ZXing misses one or two photos in ten even in whole
// dots.
inline constexpr double kDenseBelowModuleDots = 5;
inline constexpr std::string_view kDenseQrWarning =
    "This QR code is very dense for this label; a larger label or shorter notes will scan more reliably.";

enum class QrDensity : std::uint8_t { Fine, Dense, TooDense };

// Whether a code scans well enough on a label to print it.
struct QrPrintCheck {
  QrDensity density = QrDensity::Fine;
  double module_dots = 0;  // printed dots per module on the label; 0 when unknown
  std::string message;     // the warning or the refusal; empty when Fine

  bool printable() const { return density != QrDensity::TooDense; }
  friend bool operator==(const QrPrintCheck&, const QrPrintCheck&) = default;
};

// The check for a QR image of qr_width x qr_height pixels on `preset` with
// the two name parts (only whether a name is drawn matters). A refusal names
// the other presets the code would print on, most dots per module first:
// "This QR code is too dense to print on 25 × 25 mm; choose 50 × 70 mm or
// 40 × 40 mm, or shorten the notes." Images that are not rendered QR codes
// are Fine.
QrPrintCheck check_qr_print(LabelPreset preset, std::uint32_t qr_width, std::uint32_t qr_height,
                            std::string_view first, std::string_view last);

// The layout for a QR raster of qr_width x qr_height pixels and the two name
// parts as given (they are trimmed here). `font` is only consulted when a
// name is drawn. Without a phone line.
LabelLayout plan_m2_label(const TextFonts& font, LabelPreset preset, std::uint32_t qr_width, std::uint32_t qr_height,
                          std::string_view first, std::string_view last);
// The same with the phone line to print (trimmed here; empty for none, which
// gives exactly the layout above). Where it goes, per family:
//   TallBand (50 x 70 mm): centred in the white below the code's quiet zone,
//     as large as fits up to the name's largest size (56 dots);
//   SquareBand (40 x 40 mm): the band holds the name's line over the phone's;
//     left out only when there is no name (and so no band);
//   Landscape: one more turned line in the name's column, beside the name,
//     where it fits without setting the name below kSmallestReadableNameSize
//     (the name shrinks for it down to there, at most); otherwise left out
//     and the name set as without it;
//   QrOnly (25 x 25 mm): never.
LabelLayout plan_m2_label(const TextFonts& font, LabelPreset preset, std::uint32_t qr_width, std::uint32_t qr_height,
                          std::string_view first, std::string_view last, std::string_view phone);

// The name's parts shaped once for every preset: the lines of name_lines
// (the landscape and 50 x 70 mm labels) and display_name_line (40 x 40 mm).
struct ShapedNameParts {
  std::vector<ShapedName> lines;
  ShapedName display;
};
ShapedNameParts shape_name_parts(const TextFonts& font, std::string_view first, std::string_view last);

// The phone line trimmed and shaped; an empty ShapedName when it is empty.
ShapedName shape_phone_line(const TextFonts& font, std::string_view phone);

// plan_m2_label for a name (and a phone line) shaped beforehand, with the
// same fonts; an empty `phone` prints none.
LabelLayout plan_m2_label(const TextFonts& font, LabelPreset preset, std::uint32_t qr_width, std::uint32_t qr_height,
                          const ShapedNameParts& name);
LabelLayout plan_m2_label(const TextFonts& font, LabelPreset preset, std::uint32_t qr_width, std::uint32_t qr_height,
                          const ShapedNameParts& name, const ShapedName& phone);

}  // namespace tovira
