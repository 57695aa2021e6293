#include "label/label_layout.hpp"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "label/label_plan.hpp"
#include "label/text.hpp"
#include "labelprinter/numeric.hpp"
#include "text/white_space.hpp"
#include "text_setting.hpp"

namespace tovira {

namespace {

using labelprinter::round_saturating;
using setting::f;
using setting::half_floor;

constexpr std::int64_t kMargin = 10;       // around the QR area and the name band
constexpr std::int64_t kColumnInset = 5;   // landscape name column, each side
constexpr std::int64_t kBandGap = 10;      // between the name band and the code

struct Landscape {
  static constexpr float kColumnShare = 0.38f;
  static constexpr float kSpacing = 1.25f;
  static constexpr float kStartShare = 0.25f;  // of the label height
  static constexpr float kLargest = 72.0f;
  static constexpr float kStep = 2.0f;
  static constexpr float kSmallest = 12.0f;
  // The phone line's size to make room for by setting the name smaller:
  // 2.5 mm, as on 40 x 40 mm.
  static constexpr float kPhoneWanted = 30.0f;
};
struct TallBand {  // 50 x 70 mm
  static constexpr float kBandShare = 0.18f;
  static constexpr float kSpacing = 1.2f;
  static constexpr float kStartShare = 0.85f;  // of the band height
  static constexpr float kLargest = 56.0f;
  static constexpr float kStep = 1.0f;
  static constexpr float kSmallest = 10.0f;
};
struct SquareBand {  // 40 x 40 mm
  static constexpr float kBandShare = 0.14f;
  static constexpr float kStartShare = 0.9f;
  static constexpr float kLargest = 48.0f;
  static constexpr float kStep = 1.0f;
  static constexpr float kSmallest = 10.0f;
  // With a phone line the band's rows: the name's on top, then a gap, then
  // the phone's in the rest (30 of the 66: at 28 dots Tesseract misread a
  // digit of the halved phone line in label_ocr, at 30 none in four numbers).
  static constexpr std::int64_t kNameRows = 34;
  static constexpr std::int64_t kLineGap = 2;
};

std::uint32_t round_pixels(float v) { return round_saturating<std::uint32_t>(v); }

// The square the code goes into: today's QR box. Landscape labels keep it
// against the left margin, centred vertically; the band labels centre it
// across the label below the band.
PlacedRect box_for(LabelPreset preset, bool named) {
  const auto [width, height] = label_pixels(preset);
  const std::int64_t w = width;
  const std::int64_t h = height;
  const LabelFamily family = label_size(preset).family;
  if (family == LabelFamily::TallBand || family == LabelFamily::SquareBand) {
    const float share = family == LabelFamily::TallBand ? TallBand::kBandShare : SquareBand::kBandShare;
    const std::int64_t band = named ? round_pixels(f(h) * share) : 0;
    const std::int64_t top = named ? band + kMargin + kBandGap : kMargin;
    const std::int64_t side = std::max<std::int64_t>(std::min(w - 2 * kMargin, h - top - kMargin), 0);
    return PlacedRect{half_floor(w - side), top, static_cast<std::uint32_t>(side), static_cast<std::uint32_t>(side)};
  }
  const bool with_name = named && family == LabelFamily::Landscape;
  const std::int64_t area = w - (with_name ? round_pixels(f(w) * Landscape::kColumnShare) : 0);
  const std::int64_t side = std::max<std::int64_t>(std::min(h - 2 * kMargin, area - 2 * kMargin), 0);
  return PlacedRect{kMargin, half_floor(h - side), static_cast<std::uint32_t>(side), static_cast<std::uint32_t>(side)};
}

// The symbol in whole dots centred in the box, when the image is a rendered
// code and fit_qr_modules chooses whole dots.
bool place_whole_dots(LabelLayout& layout, std::uint32_t qr_width, std::uint32_t qr_height) {
  const std::optional<std::uint32_t> modules = qr_symbol_modules(qr_width, qr_height);
  if (!modules) return false;
  const std::uint32_t dots = fit_qr_modules(layout.qr_box.width, *modules, kMargin).whole;
  if (dots == 0) return false;
  const std::uint32_t side = *modules * dots;
  const std::int64_t inset = (std::int64_t{layout.qr_box.width} - side) / 2;
  layout.qr = PlacedRect{layout.qr_box.x + inset, layout.qr_box.y + inset, side, side};
  layout.modules = *modules;
  layout.module_dots = dots;
  return true;
}

std::string millimetre_text(LabelPreset preset) { return std::string(size_text(preset)); }

// The QR raster scaled by `factor`, each side rounded.
PlacedRect scaled(std::uint32_t qr_width, std::uint32_t qr_height, float factor) {
  return PlacedRect{0, 0, round_pixels(static_cast<float>(qr_width) * factor),
                    round_pixels(static_cast<float>(qr_height) * factor)};
}

// Where the phone line's ink may go: the label inset by kPhoneEdgeDots.
PixelBox phone_bounds(const LabelLayout& layout) {
  return {kPhoneEdgeDots, kPhoneEdgeDots, std::int64_t{layout.width} - kPhoneEdgeDots,
          std::int64_t{layout.height} - kPhoneEdgeDots};
}

// The phone as a turned block of one line at size p, centred along the
// label of height h; its place across the column is left to the caller.
NameLayout turned_phone(const TextFonts& font, const ShapedName& phone, float p, std::int64_t h) {
  NameLayout line = setting::block_of(NameStyle::TurnedBlock, {phone});
  setting::set_block(line, setting::measure_block(font, line, p, Landscape::kSpacing));
  std::swap(line.block.width, line.block.height);
  line.block.y = setting::half_of_positive(h - line.block.height);
  line.fits = true;
  return line;
}

void plan_landscape(LabelLayout& layout, const TextFonts& font, LabelPreset preset, std::uint32_t qr_width,
                    std::uint32_t qr_height, const ShapedNameParts& parts, const ShapedName& phone) {
  const std::int64_t w = layout.width;
  const std::int64_t h = layout.height;
  const bool with_name = !parts.lines.empty() && label_size(preset).family == LabelFamily::Landscape;
  const std::int64_t column = with_name ? round_pixels(f(w) * Landscape::kColumnShare) : 0;
  const std::int64_t area = w - column;

  layout.qr_box = box_for(preset, with_name);
  if (!place_whole_dots(layout, qr_width, qr_height)) {
    const std::int64_t box = layout.qr_box.width;
    const float factor =
        std::fmin(std::fmin(f(box) / static_cast<float>(qr_width), f(box) / static_cast<float>(qr_height)), 1.0f);
    layout.qr = scaled(qr_width, qr_height, factor);
    layout.qr.x = kMargin;
    layout.qr.y = setting::half_floor(h - layout.qr.height);
  }
  if (!with_name) return;

  const std::int64_t room = column - 2 * kColumnInset;  // block height once turned across the column
  // The name's block at size s, before the turn, and whether it fits the column.
  const auto measure = [&](NameLayout& name, float s) {
    const PixelBox grown = setting::measure_block(font, name, s, Landscape::kSpacing);
    // Before the turn the block runs along the label (h) and across the column (room).
    return std::pair{grown, setting::block_fits(grown, name, name.height <= f(room) && name.width <= f(h), h, room)};
  };
  // A quarter turn swaps the block's sides; it is centred along the label.
  const auto turn = [&](NameLayout& name, const PixelBox& grown, std::int64_t x) {
    setting::set_block(name, grown);
    std::swap(name.block.width, name.block.height);
    name.block.x = x;
    name.block.y = setting::half_of_positive(h - name.block.height);
    setting::place_ink(font, name);
  };

  NameLayout name = setting::block_of(NameStyle::TurnedBlock, parts.lines);
  PixelBox grown;
  bool fits = false;
  setting::fit_size(
      name, std::fmin(f(h) * Landscape::kStartShare, Landscape::kLargest), Landscape::kStep, Landscape::kSmallest,
      [&](float s) { std::tie(grown, fits) = measure(name, s); }, [&] { return fits; });
  const std::int64_t solo_x = (area + kColumnInset) + setting::half_of_positive(room - grown.height());

  // The phone goes in as one more turned line, to the left of the name's
  // last line, never larger than the name. The name shrinks for it, size by
  // size but never below the readable size, until the phone fits at
  // kPhoneWanted (or at the name's own size, where that is smaller).
  if (!phone.empty() && name.fits && name.size >= kSmallestReadableNameSize) {
    const PixelBox bounds = phone_bounds(layout);
    for (float s = name.size; s >= kSmallestReadableNameSize; s -= Landscape::kStep) {
      NameLayout shrunk = setting::block_of(NameStyle::TurnedBlock, parts.lines);
      const auto [shrunk_grown, shrunk_fits] = measure(shrunk, s);
      if (!shrunk_fits) continue;
      // The gap between two lines of the name.
      const std::int64_t gap = round_pixels(s * (Landscape::kSpacing - 1.0f));
      const std::int64_t left = room - shrunk_grown.height() - gap;
      for (float p = std::fmin(s, f(left)); p >= std::fmin(Landscape::kPhoneWanted, s); p -= 1.0f) {
        NameLayout line = turned_phone(font, phone, p, h);
        const std::int64_t across = line.block.width;
        if (across > left) continue;
        // The phone, the gap and the name are centred in the column together.
        line.block.x = (area + kColumnInset) + setting::half_of_positive(room - (shrunk_grown.height() + gap + across));
        setting::place_ink(font, line);
        if (!line.ink || !bounds.contains(*line.ink)) continue;
        shrunk.fits = true;
        turn(shrunk, shrunk_grown, line.block.x + across + gap);
        layout.name = std::move(shrunk);
        layout.phone = std::move(line);
        return;
      }
    }
  }
  turn(name, grown, solo_x);
  layout.name = std::move(name);
}

// Where the code's quiet zone ends below it: 4 modules under a whole-dot
// symbol; a scaled image carries its own.
std::int64_t quiet_zone_bottom(const LabelLayout& layout) {
  return layout.qr.y + layout.qr.height + std::int64_t{kQrQuietZoneModules} * layout.module_dots;
}

void plan_band(LabelLayout& layout, const TextFonts& font, LabelPreset preset, std::uint32_t qr_width,
               std::uint32_t qr_height, const ShapedNameParts& parts, const ShapedName& phone) {
  const std::int64_t w = layout.width;
  const std::int64_t h = layout.height;
  const bool tall = label_size(preset).family == LabelFamily::TallBand;
  const bool with_band = tall ? !parts.lines.empty() : !parts.display.text.empty();
  const std::int64_t band =
      with_band ? round_pixels(f(h) * (tall ? TallBand::kBandShare : SquareBand::kBandShare)) : 0;
  const std::int64_t usable = w - 2 * kMargin;

  if (with_band && tall) {
    NameLayout name = setting::block_of(NameStyle::Block, parts.lines);
    PixelBox grown;
    setting::fit_size(
        name, std::fmin(f(band) * TallBand::kStartShare, TallBand::kLargest), TallBand::kStep, TallBand::kSmallest,
        [&](float s) { grown = setting::measure_block(font, name, s, TallBand::kSpacing); },
        [&] {
          return setting::block_fits(
              grown, name, name.width <= f(usable) && name.height <= f(band) && name.width != 0.0f, usable, band);
        });
    setting::set_block(name, grown);
    name.block.x = kMargin + setting::half_of_positive(usable - name.block.width);
    name.block.y = kMargin + setting::half_of_positive(band - name.block.height);
    setting::place_ink(font, name);
    layout.name = std::move(name);
  } else if (with_band) {
    const PixelBox area{kMargin, kMargin, kMargin + usable, kMargin + band};
    if (phone.empty()) {
      layout.name = setting::set_line(font, parts.display, area, SquareBand::kStartShare, SquareBand::kLargest,
                                      SquareBand::kStep, SquareBand::kSmallest);
    } else {
      // The band holds two lines: the name over the phone.
      const std::int64_t split = area.y0 + SquareBand::kNameRows;
      const PixelBox name_area{area.x0, area.y0, area.x1, split};
      const PixelBox bounds = phone_bounds(layout);
      const PixelBox phone_area{bounds.x0, split + SquareBand::kLineGap, bounds.x1, area.y1};
      layout.name = setting::set_line(font, parts.display, name_area, SquareBand::kStartShare, SquareBand::kLargest,
                                      SquareBand::kStep, SquareBand::kSmallest);
      layout.phone = setting::readable_line_in(font, phone, phone_area, SquareBand::kLargest);
    }
  }

  layout.qr_box = box_for(preset, with_band);
  if (!place_whole_dots(layout, qr_width, qr_height)) {
    const std::int64_t top = with_band ? band + kMargin + kBandGap : kMargin;
    const std::int64_t available_height = std::max<std::int64_t>(h - top - kMargin, 0);
    // Enlarged as well as reduced, to fill the space below the band.
    const float factor =
        std::fmin(f(usable) / static_cast<float>(qr_width), f(available_height) / static_cast<float>(qr_height));
    layout.qr = scaled(qr_width, qr_height, factor);
    layout.qr.x = setting::half_floor(w - layout.qr.width);
    layout.qr.y = top;
  }
  // 50 x 70 mm: the phone in the white below the code, wherever the code ends.
  if (tall && !phone.empty()) {
    const PixelBox bounds = phone_bounds(layout);
    const PixelBox below{bounds.x0, std::max(quiet_zone_bottom(layout), bounds.y0), bounds.x1, bounds.y1};
    if (below.height() > 0) layout.phone = setting::readable_line_in(font, phone, below, TallBand::kLargest);
  }
}

}  // namespace

std::optional<std::uint32_t> qr_symbol_modules(std::uint32_t image_width, std::uint32_t image_height) {
  if (image_width != image_height || image_width % kQrPixelsPerModule != 0) return std::nullopt;
  const std::uint32_t cells = image_width / kQrPixelsPerModule;
  if (cells < 21 + 2 * kQrQuietZoneModules) return std::nullopt;
  const std::uint32_t modules = cells - 2 * kQrQuietZoneModules;
  if (modules > 177 || (modules - 21) % 4 != 0) return std::nullopt;
  return modules;
}

std::uint32_t whole_module_dots(std::uint32_t box, std::uint32_t modules, std::uint32_t margin) {
  // Two quiet-zone modules inside the box; the label's white margin around
  // the box makes up the rest of the four a reader expects. Only large
  // modules (more than five dots) could outgrow that margin.
  const std::uint64_t filling = std::uint64_t{box} / (std::uint64_t{modules} + 4);
  const std::uint64_t quiet = (std::uint64_t{box} + 2 * std::uint64_t{margin}) / (std::uint64_t{modules} + 8);
  return static_cast<std::uint32_t>(std::min(filling, quiet));
}

QrModuleFit fit_qr_modules(std::uint32_t box, std::uint32_t modules, std::uint32_t margin) {
  constexpr std::uint32_t kLargeEnough = 8;
  const std::uint32_t whole = whole_module_dots(box, modules, margin);
  const double scaled =
      static_cast<double>(box) / static_cast<double>(std::uint64_t{modules} + 2 * kQrQuietZoneModules);
  // Whole dots under the refusal line would never be printed; a refused code
  // keeps the drawing the export had before.
  if (whole < kRefuseBelowModuleDots) return {0, scaled};
  const double shrink = 1.0 - static_cast<double>(whole) / scaled;
  // A hair of slack so a shrink that is exactly the limit on paper is not
  // lost to the division's rounding.
  if (shrink <= kMaxWholeDotShrink + 1e-12 || whole >= kLargeEnough) return {whole, double(whole)};
  return {0, scaled};
}

QrPrintCheck check_qr_print(LabelPreset preset, std::uint32_t qr_width, std::uint32_t qr_height,
                            std::string_view first, std::string_view last) {
  const std::optional<std::uint32_t> modules = qr_symbol_modules(qr_width, qr_height);
  if (!modules) return {};
  const bool named = !name_lines(first, last).empty();
  const auto dots_on = [&](LabelPreset p) { return fit_qr_modules(box_for(p, named).width, *modules, kMargin).dots; };

  QrPrintCheck check;
  check.module_dots = dots_on(preset);
  if (check.module_dots >= kDenseBelowModuleDots) return check;
  if (check.module_dots >= kRefuseBelowModuleDots) {
    check.density = QrDensity::Dense;
    check.message = kDenseQrWarning;
    return check;
  }
  check.density = QrDensity::TooDense;
  std::vector<std::pair<double, LabelPreset>> fitting;  // dots, preset
  for (const LabelPreset other : kAllLabelPresets) {
    if (const double dots = dots_on(other); other != preset && dots >= kRefuseBelowModuleDots)
      fitting.emplace_back(dots, other);
  }
  std::stable_sort(fitting.begin(), fitting.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  check.message = "This QR code is too dense to print on " + millimetre_text(preset) + "; ";
  if (!fitting.empty()) {
    check.message += "choose ";
    for (std::size_t i = 0; i < fitting.size(); ++i) {
      if (i > 0) check.message += i + 1 == fitting.size() ? " or " : ", ";
      check.message += millimetre_text(fitting[i].second);
    }
    check.message += ", or ";
  }
  check.message += "shorten the notes.";
  return check;
}

ShapedNameParts shape_name_parts(const TextFonts& font, std::string_view first, std::string_view last) {
  ShapedNameParts parts;
  for (const std::string& line : name_lines(first, last)) parts.lines.push_back(shape_name(font, line));
  // The display line is the lines joined by a space; with one line it is
  // that line, shaped already.
  if (parts.lines.size() == 1)
    parts.display = parts.lines.front();
  else if (!parts.lines.empty())
    parts.display = shape_name(font, display_name_line(first, last));
  return parts;
}

ShapedName shape_phone_line(const TextFonts& font, std::string_view phone) {
  const std::string_view trimmed = trim(phone);
  return trimmed.empty() ? ShapedName{} : shape_name(font, trimmed);
}

LabelLayout plan_m2_label(const TextFonts& font, LabelPreset preset, std::uint32_t qr_width, std::uint32_t qr_height,
                          const ShapedNameParts& name, const ShapedName& phone) {
  LabelLayout layout;
  std::tie(layout.width, layout.height) = label_pixels(preset);
  switch (label_size(preset).family) {
    case LabelFamily::Landscape:
    case LabelFamily::QrOnly: plan_landscape(layout, font, preset, qr_width, qr_height, name, phone); break;
    case LabelFamily::TallBand:
    case LabelFamily::SquareBand: plan_band(layout, font, preset, qr_width, qr_height, name, phone); break;
  }
  return layout;
}

LabelLayout plan_m2_label(const TextFonts& font, LabelPreset preset, std::uint32_t qr_width, std::uint32_t qr_height,
                          const ShapedNameParts& name) {
  return plan_m2_label(font, preset, qr_width, qr_height, name, ShapedName{});
}

LabelLayout plan_m2_label(const TextFonts& font, LabelPreset preset, std::uint32_t qr_width, std::uint32_t qr_height,
                          std::string_view first, std::string_view last) {
  return plan_m2_label(font, preset, qr_width, qr_height, first, last, {});
}

LabelLayout plan_m2_label(const TextFonts& font, LabelPreset preset, std::uint32_t qr_width, std::uint32_t qr_height,
                          std::string_view first, std::string_view last, std::string_view phone) {
  // Only the labels that draw a name need it shaped, and the phone only
  // where a label may print it.
  const LabelFamily family = label_size(preset).family;
  ShapedNameParts name;
  if (family == LabelFamily::SquareBand) {
    if (const std::string line = display_name_line(first, last); !line.empty()) name.display = shape_name(font, line);
  } else if (family != LabelFamily::QrOnly) {
    for (const std::string& line : name_lines(first, last)) name.lines.push_back(shape_name(font, line));
  }
  const ShapedName shaped_phone = family == LabelFamily::QrOnly ? ShapedName{} : shape_phone_line(font, phone);
  return plan_m2_label(font, preset, qr_width, qr_height, name, shaped_phone);
}

}  // namespace tovira
