// The five label sizes and the composition of the label raster: the QR code
// and the child's name at 300 dots per inch, exactly what the printer gets.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fonts/font_finder.hpp"
#include "label/label_sizes.hpp"
#include "labelprinter/raster.hpp"
#include "qr/qr_image.hpp"

namespace tovira {

// Every preset, in the order of kLabelSizes.
inline constexpr auto kAllLabelPresets = [] {
  std::array<LabelPreset, std::size(kLabelSizes)> presets{};
  for (std::size_t i = 0; i < presets.size(); ++i) presets[i] = kLabelSizes[i].preset;
  return presets;
}();

// Shorthands for the preset's row of kLabelSizes.
// Width and height in dots, as the printer sizes them: round(mm * dots per
// inch / 25.4), the width capped at the printhead:
// 567 x 354, 472 x 354, 567 x 827, 472 x 472, 295 x 295.
std::pair<std::uint32_t, std::uint32_t> label_pixels(LabelPreset preset);
// Label width and height in millimetres (50 x 30 ... 25 x 25).
std::pair<std::uint32_t, std::uint32_t> label_millimetres(LabelPreset preset);
// "50 × 30 mm" ... "25 × 25 mm (QR only)" (U+00D7 with a space each side).
std::string_view display_text(LabelPreset preset);
// "50 × 30 mm" ... "25 × 25 mm": the size alone, for sentences.
std::string_view size_text(LabelPreset preset);

// The QR image as an RGBA raster; indices past the pixel list are opaque white.
labelprinter::RgbaImage color_image_to_rgba(const QrImage& qr);
// Trimmed first, then trimmed last, each only when non-empty.
std::vector<std::string> name_lines(std::string_view first, std::string_view last);
// "first last", or whichever is non-empty, or "".
std::string display_name_line(std::string_view first, std::string_view last);

// The symbol of a rendered QR image without its quiet zone, each of its
// `modules` per side drawn as dots x dots pixels in the module's colour.
labelprinter::RgbaImage qr_symbol_raster(const QrImage& qr, std::uint32_t modules, std::uint32_t dots);

// The label raster of exactly label_pixels(preset), opaque white background.
// A rendered QR code is drawn in whole dots per module where they shrink it
// little (see fit_qr_modules). The name is drawn in the embedded font, and in
// the fonts `finder` names (the system's by default) for characters it lacks.
labelprinter::RgbaImage compose_m2_label(const QrImage& qr, LabelPreset preset, std::string_view first,
                                         std::string_view last);
labelprinter::RgbaImage compose_m2_label(const QrImage& qr, LabelPreset preset, std::string_view first,
                                         std::string_view last, const fonts::FontFinder& finder);
// The same with the phone line (see plan_label); an empty phone gives
// exactly the label above.
labelprinter::RgbaImage compose_m2_label(const QrImage& qr, LabelPreset preset, std::string_view first,
                                         std::string_view last, std::string_view phone,
                                         const fonts::FontFinder& finder = fonts::system_font_finder());

// The characters of the name that no font draws (each drawn as a box), in
// text order; empty when every one is drawn.
std::u32string characters_without_font(std::string_view first, std::string_view last,
                                       const fonts::FontFinder& finder);
// The warning for the print panel and the export status when the system's
// fonts cannot draw the whole name: No font on this computer draws "ꦧ";
// install fonts-noto-extra. Empty when they can, or when the preset draws
// no name.
std::string missing_font_warning(LabelPreset preset, std::string_view first, std::string_view last);

}  // namespace tovira
