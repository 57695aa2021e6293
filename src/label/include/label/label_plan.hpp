// One label request (preset, QR image size, name) made into one plan: each
// line of the name shaped once, its size fitted by arithmetic on that
// shaping, the block placed by its real ink, and every decision the window
// shows about the label (code density, characters without a font, a name
// too small to read). The preview, the print panel, the print job, the
// export and the fit line read the plan; drawing it gives the label raster.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "fonts/font_finder.hpp"
#include "label/label.hpp"
#include "label/label_layout.hpp"
#include "label/shaped_text.hpp"
#include "labelprinter/raster.hpp"
#include "qr/qr_image.hpp"

namespace tovira {

// The smallest name size (in dots at 300 dpi, ascender to descender of the
// label font, as NameLayout::size) that still reads. Measured with
// bench/label/name_readability.sh: 22 names, two in each of eleven scripts
// (Latin, Polish/Czech, Vietnamese, Japanese, Chinese, Arabic, Hebrew,
// Devanagari, Thai, Telugu, Myanmar), each shaped and drawn at the size,
// reduced to printed dots at the printer's threshold and read back by
// Tesseract at the printer's own 300 dpi. Names read back exactly:
//
//   size (dots)   10   12   14   16   18   20   22   24   26   28   32
//   size (mm)    0.8  1.0  1.2  1.4  1.5  1.7  1.9  2.0  2.2  2.4  2.7
//   read (of 22)   0    2   12   16   14   20   20   19   21   18   19
//
// (One Telugu name never reads at any size; the misses from 20 up are single
// letters that differ from size to size.) From 20 dots on, 18 to 21 of the
// 22 names read at every size; below it reading falls off (14 to 16 at 16
// and 18 dots, about half at 14, almost none at 12). So 20 dots, 1.7 mm: the
// 31-kanji name of the issue, set at 12 to 14 dots on 50 x 30 mm, is
// warned about.
inline constexpr float kSmallestReadableNameSize = 20.0f;

// The warning when a name prints smaller than that, for the print panel:
// "The name prints only 1.2 mm tall on this label and may be hard to read;
// a larger label or a shorter name prints it bigger."
std::string small_name_warning(float size);
// The name's size in millimetres on paper (300 dots per inch).
double name_millimetres(float size);

// The sentence for the print panel and the fit line when `preset` leaves a
// phone line out, naming the labels that always print it (and the
// sticker): "The phone number does not fit on 50 × 30 mm beside the name;
// 50 × 70 mm, 40 × 40 mm and the sticker print it." `named`: whether the
// label has a name to print (40 × 40 mm prints the phone only with one).
std::string phone_left_out_message(LabelPreset preset, bool named);

struct LabelPlan {
  LabelPreset preset = LabelPreset::Mm50x30;
  LabelLayout layout;
  // The fonts the plan's shaped lines refer to. A plan is drawn on one
  // thread at a time, like the fonts themselves.
  std::shared_ptr<const TextFonts> fonts;
  QrPrintCheck qr_check;  // check_qr_print for the request
  // The characters no font draws (drawn as boxes) and the warning naming
  // them; both empty when every one is drawn or the label has no name.
  std::u32string missing;
  std::string missing_fonts;
  // Whether a name is drawn smaller than kSmallestReadableNameSize, and the
  // warning that says so; false and empty without a name.
  bool name_too_small = false;
  std::string small_name;
  // Whether a phone line was asked for and this label leaves it out
  // (layout.phone is then absent), and phone_left_out_message for it; false
  // and empty when it prints, when none was asked for, and on 25 × 25 mm,
  // which prints the code alone.
  bool phone_left_out = false;
  std::string phone_note;
};

// The plan for a QR image of qr_width x qr_height pixels and the two name
// parts as given (trimmed here). Characters the embedded font lacks are
// drawn in the fonts `finder` names. No phone line.
LabelPlan plan_label(LabelPreset preset, std::uint32_t qr_width, std::uint32_t qr_height, std::string_view first,
                     std::string_view last, const fonts::FontFinder& finder = fonts::system_font_finder());
// The same with the phone line to print (as label_phone_line gives it,
// "(503) 555-0199"; trimmed here, empty for none, which plans exactly the
// label above). Where it goes: plan_m2_label. The code's check is that of
// the label without it. The name may be set smaller to make room: on the
// landscape labels never below kSmallestReadableNameSize; on 40 × 40 mm,
// where it shares the band, at most 30.6 dots tall, and name_too_small and
// small_name then judge the name as set there.
// Characters of the phone no font draws join `missing`.
LabelPlan plan_label(LabelPreset preset, std::uint32_t qr_width, std::uint32_t qr_height, std::string_view first,
                     std::string_view last, std::string_view phone,
                     const fonts::FontFinder& finder = fonts::system_font_finder());

// The label raster of the plan: exactly label_pixels(plan.preset), the code
// `qr` (of the size the plan was made for), the name and the phone line as
// planned.
labelprinter::RgbaImage draw_label(const LabelPlan& plan, const QrImage& qr);

}  // namespace tovira
