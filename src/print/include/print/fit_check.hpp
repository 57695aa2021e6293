// How a record fits the labels, while the user types: the same decision the
// print panel makes for a rendered code (check_qr_print), for every label.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "label/label.hpp"
#include "label/label_layout.hpp"

namespace tovira {

// One label (or other print target) and its decision for the record.
struct FitEntry {
  std::string name;  // "50 × 30 mm"
  QrDensity density = QrDensity::Fine;
  // The name would print smaller than kSmallestReadableNameSize.
  bool small_name = false;
  // A phone line was asked for and this label leaves it out.
  bool phone_left_out = false;

  friend bool operator==(const FitEntry&, const FitEntry&) = default;
};

// The line beside "Generate QR Code": "612 bytes · fits 50 × 70 mm and
// 40 × 40 mm; 50 × 30 mm only with a warning; too dense for 25 × 25 mm."
// Groups keep the order of `entries` and are left out when empty. A label
// that would print the name too small to read does not "fit": it is listed
// with the warnings, and a sentence after the line says why: "The name is
// too small to read on 50 × 30 mm and 40 × 30 mm." Labels that leave the
// phone line out keep their group; a further sentence names them: "The
// phone number does not fit on 50 × 30 mm and 40 × 30 mm." (Labels refused
// for a dense code are named in neither sentence.)
std::string fit_line(std::size_t bytes, std::span<const FitEntry> entries);

// "612 bytes · too long for a QR code." when no symbol holds the payload.
std::string too_long_line(std::size_t bytes);

// The record's fit on every label preset.
struct FitCheck {
  std::string line;
  // Per preset, in kAllLabelPresets order; empty when no code can be made.
  std::vector<std::pair<LabelPreset, QrDensity>> presets;
  // The sticker's decision (check_qr_sticker), the line's last entry.
  QrDensity sticker = QrDensity::Fine;
  // The presets whose name would print smaller than kSmallestReadableNameSize.
  std::vector<LabelPreset> small_name;
  // The presets that leave out the phone line asked for (never 25 × 25 mm,
  // which prints the code alone).
  std::vector<LabelPreset> phone_left_out;

  // The decision for `preset`; Fine when unknown.
  QrDensity density(LabelPreset preset) const;
  bool name_too_small(LabelPreset preset) const;
  bool leaves_phone_out(LabelPreset preset) const;
};

// The check for a payload, the two name parts and the phone line printed on
// the label: check_qr_print for the image render_qr would make, without
// rendering it, then check_qr_sticker for the sticker. The name and the
// phone are shaped once and planned on every preset (plan_m2_label), as the
// label would set them. An empty phone asks for none.
FitCheck check_fit(std::string_view payload, std::string_view first, std::string_view last,
                   std::string_view phone = {}, const fonts::FontFinder& finder = fonts::system_font_finder());

// "50 × 30 mm": the preset's size without any note.
std::string label_size_text(LabelPreset preset);

}  // namespace tovira
