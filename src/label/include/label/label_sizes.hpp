// The one table of label sizes: everything the program says or decides per
// label (millimetres, dots, the texts shown, the size the driver is told and
// the layout family) lives in one row here, so a new label is one new row.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "labelprinter/encoding.hpp"

namespace tovira {

enum class LabelPreset : std::uint8_t { Mm50x30, Mm40x30, Mm50x70, Mm40x40, Mm25x25QrOnly };

// How the name and the code share a label.
enum class LabelFamily : std::uint8_t {
  Landscape,   // code on the left, the name turned a quarter in a column on the right
  TallBand,    // the name in up to two lines in a band on top, the code below
  SquareBand,  // the name on one line in a band on top, the code below
  QrOnly,      // the code alone; the name is never drawn
};

struct LabelSizeRow {
  LabelPreset preset;
  std::uint32_t width_mm;
  std::uint32_t height_mm;
  // round(mm x 300 / 25.4), the width capped at the 567-dot printhead (the
  // label test checks every row against that rule).
  std::uint32_t width_dots;
  std::uint32_t height_dots;
  std::string_view display;    // the label list: "25 × 25 mm (QR only)"
  std::string_view size_text;  // in sentences: "25 × 25 mm"
  labelprinter::LabelSize driver;
  LabelFamily family;
  std::string_view layout_text;  // the export panel's description of the layout
};

// In the order of the print panel's list; the first row is the default.
inline constexpr LabelSizeRow kLabelSizes[] = {
    {LabelPreset::Mm50x30, 50, 30, 567, 354, "50 \u00d7 30 mm", "50 \u00d7 30 mm", labelprinter::LabelSize::Size50x30{},
     LabelFamily::Landscape, "QR on the left and name rotated on the right"},
    {LabelPreset::Mm40x30, 40, 30, 472, 354, "40 \u00d7 30 mm", "40 \u00d7 30 mm", labelprinter::LabelSize::Size40x30{},
     LabelFamily::Landscape, "QR on the left and name rotated on the right"},
    {LabelPreset::Mm50x70, 50, 70, 567, 827, "50 \u00d7 70 mm", "50 \u00d7 70 mm",
     labelprinter::LabelSize::Custom{.width_mm = 50, .height_mm = 70}, LabelFamily::TallBand,
     "name centered above a wide QR"},
    {LabelPreset::Mm40x40, 40, 40, 472, 472, "40 \u00d7 40 mm", "40 \u00d7 40 mm",
     labelprinter::LabelSize::Custom{.width_mm = 40, .height_mm = 40}, LabelFamily::SquareBand,
     "name on one line above the QR"},
    {LabelPreset::Mm25x25QrOnly, 25, 25, 295, 295, "25 \u00d7 25 mm (QR only)", "25 \u00d7 25 mm",
     labelprinter::LabelSize::Size25x25{}, LabelFamily::QrOnly, "QR on the left and name rotated on the right"},
};

// The row of a preset.
constexpr const LabelSizeRow& label_size(LabelPreset preset) {
  for (const LabelSizeRow& row : kLabelSizes)
    if (row.preset == preset) return row;
  return kLabelSizes[0];
}

}  // namespace tovira
