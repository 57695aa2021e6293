/*
 * Judges one payload against every label preset and the sticker and words the result as a single
 * line. check_fit measures the code and shapes the texts once, then records each preset's outcome
 * twice: in the FitCheck lists, which the lookup methods search later, and in FitEntry rows, which
 * fit_line sorts into groups. A payload that fits no symbol skips all of this and gets only its
 * own line.
 */
#include "print/fit_check.hpp"

#include <algorithm>

#include "label/label_plan.hpp"
#include "label/sticker.hpp"
#include "qr/qr_image.hpp"

namespace tovira {
namespace {

// "a", "a and b", "a, b and c".
std::string joined(const std::vector<std::string_view>& names) {
  std::string out;
  for (std::size_t i = 0; i < names.size(); ++i) {
    // Only the last name gets " and ": of three names, the second follows ", " and the third " and
    // ".
    if (i > 0) out += i + 1 == names.size() ? " and " : ", ";
    out += names[i];
  }
  return out;
}

std::string bytes_text(std::size_t bytes) { return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes"); }

}  // namespace

std::string fit_line(std::size_t bytes, std::span<const FitEntry> entries) {
  // These views point into the names held by `entries`, which must stay alive and unchanged until
  // the line is built.
  std::vector<std::string_view> fine, dense, refused, small, no_phone;
  for (const FitEntry& entry : entries) {
    // The two notes are gathered apart from the density groups, so one label can appear in a group
    // and in both sentences.
    if (entry.small_name && entry.density != QrDensity::TooDense) small.push_back(entry.name);
    if (entry.phone_left_out && entry.density != QrDensity::TooDense) no_phone.push_back(entry.name);
    switch (entry.density) {
      // A label with a fine code but a small name moves to the warning group, so "fits" is never
      // said of it.
      case QrDensity::Fine: (entry.small_name ? dense : fine).push_back(entry.name); break;
      case QrDensity::Dense: dense.push_back(entry.name); break;
      case QrDensity::TooDense: refused.push_back(entry.name); break;
    }
  }
  std::vector<std::string> parts;
  if (!fine.empty()) parts.push_back("fits " + joined(fine));
  if (!dense.empty()) parts.push_back(joined(dense) + " only with a warning");
  if (!refused.empty()) parts.push_back("too dense for " + joined(refused));
  std::string line = bytes_text(bytes);
  // The first group follows the middle dot and later ones a semicolon; without entries the line is
  // just "612 bytes."
  for (std::size_t i = 0; i < parts.size(); ++i) line += (i == 0 ? " \u00b7 " : "; ") + parts[i];
  line += ".";
  if (!small.empty()) line += " The name is too small to read on " + joined(small) + ".";
  if (!no_phone.empty()) line += " The phone number does not fit on " + joined(no_phone) + ".";
  return line;
}

std::string too_long_line(std::size_t bytes) { return bytes_text(bytes) + " \u00b7 too long for a QR code."; }

// Also answers Fine while `presets` is empty, as after a payload that is too long, so Fine alone
// does not prove that a code can be made.
QrDensity FitCheck::density(LabelPreset preset) const {
  const auto found = std::ranges::find(presets, preset, &std::pair<LabelPreset, QrDensity>::first);
  return found == presets.end() ? QrDensity::Fine : found->second;
}

bool FitCheck::name_too_small(LabelPreset preset) const { return std::ranges::find(small_name, preset) != small_name.end(); }

bool FitCheck::leaves_phone_out(LabelPreset preset) const {
  return std::ranges::find(phone_left_out, preset) != phone_left_out.end();
}

std::string label_size_text(LabelPreset preset) { return std::string(size_text(preset)); }

FitCheck check_fit(std::string_view payload, std::string_view first, std::string_view last, std::string_view phone,
                   const fonts::FontFinder& finder) {
  FitCheck check;
  const std::optional<std::uint32_t> side = qr_image_side(payload);
  // On this return the lists stay empty and `sticker` keeps its default.
  if (!side) {
    check.line = too_long_line(payload.size());
    return check;
  }
  // The name shaped once; each label's size for it is arithmetic on that.
  const TextFonts fonts(load_label_font(), &finder);
  // Shaped with the same `fonts` that plan_m2_label receives below, so sizes are planned on the
  // fonts the shaping used.
  const ShapedNameParts name = shape_name_parts(fonts, first, last);
  const ShapedName shaped_phone = shape_phone_line(fonts, phone);
  std::vector<FitEntry> entries;
  for (const LabelPreset preset : kAllLabelPresets) {
    // The symbol is square, so its one side serves as both width and height.
    const QrDensity density = check_qr_print(preset, *side, *side, first, last).density;
    check.presets.emplace_back(preset, density);
    // A label that holds the code alone is planned with an empty phone line and can never be
    // reported as leaving it out.
    const bool code_only = label_size(preset).family == LabelFamily::QrOnly;
    const LabelLayout layout =
        plan_m2_label(fonts, preset, *side, *side, name, code_only ? ShapedName{} : shaped_phone);
    // A layout without a name does not count as small, since there is no size to compare.
    const bool small = layout.name && layout.name->size < kSmallestReadableNameSize;
    if (small) check.small_name.push_back(preset);
    // True only when a phone line was asked for, this label could carry one, and the plan still
    // has none.
    const bool no_phone = !code_only && !shaped_phone.empty() && !layout.phone;
    if (no_phone) check.phone_left_out.push_back(preset);
    entries.push_back({label_size_text(preset), density, small, no_phone});
  }
  // The sticker is judged like the labels, though it is saved, not printed here.
  check.sticker = check_qr_sticker(*side, *side).density;
  // Both flags keep their default false, so the sticker is named only in a density group; added
  // last, it also ends its group.
  entries.push_back({"the sticker", check.sticker});
  check.line = fit_line(payload.size(), entries);
  return check;
}

}  // namespace tovira
