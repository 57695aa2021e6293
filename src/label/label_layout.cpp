#include "label/label_layout.hpp"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "label/text.hpp"
#include "labelprinter/numeric.hpp"

namespace tovira {

namespace {

using labelprinter::round_saturating;
using labelprinter::saturating_cast;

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
};

std::uint32_t round_pixels(float v) { return round_saturating<std::uint32_t>(v); }

// Halves a difference rounding down, a negative difference counting as zero.
std::int64_t half_of_positive(std::int64_t difference) { return std::max<std::int64_t>(difference, 0) / 2; }

// Floor of a / 2 for either sign.
std::int64_t half_floor(std::int64_t difference) {
  return difference >= 0 ? difference / 2 : -((-difference + 1) / 2);
}

float f(std::int64_t v) { return static_cast<float>(v); }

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

float widest_line(const TextFonts& font, const std::vector<ShapedName>& lines, float size) {
  float widest = 0.0f;
  for (const ShapedName& line : lines) widest = std::max(widest, shaped_width(font, line, size));
  return widest;
}

// Size of the ascender-to-descender box a NameLayout's lines are drawn in.
std::pair<std::uint32_t, std::uint32_t> block_pixels(const NameLayout& name) {
  const auto side = [](float v) { return saturating_cast<std::uint32_t>(std::ceil(v)) + 1; };
  return {side(name.width), side(name.height)};
}

// Each line's ink with the box's top-left corner at (0, 0): line i starts
// at x = 0 (right-to-left lines end at the widest line's end) on the
// baseline i * line_advance + ascender.
std::vector<std::optional<PixelBox>> each_line_ink(const TextFonts& font, const NameLayout& name) {
  std::vector<std::optional<PixelBox>> boxes;
  const float ascender = ascender_at(font, name.size);
  for (std::size_t i = 0; i < name.shaped.size(); ++i) {
    const ShapedName& line = name.shaped[i];
    const float x = line.line.right_to_left ? name.width - shaped_width(font, line, name.size) : 0.0f;
    boxes.push_back(shaped_ink(font, line, name.size, x, static_cast<float>(i) * name.line_advance + ascender));
  }
  return boxes;
}

std::optional<PixelBox> united(const std::vector<std::optional<PixelBox>>& boxes) {
  std::optional<PixelBox> all;
  for (const std::optional<PixelBox>& box : boxes)
    if (box) all = all ? all->united(*box) : *box;
  return all;
}

std::optional<PixelBox> lines_ink(const TextFonts& font, const NameLayout& name) {
  return united(each_line_ink(font, name));
}

// Block styles: where the lines' ink lands on the label, once the block is
// placed (and turned: (x, y) in a block of height bh goes to (bh - 1 - y, x)).
void place_ink(const TextFonts& font, NameLayout& name) {
  const bool turned = name.style == NameStyle::TurnedBlock;
  const std::int64_t bh = turned ? name.block.width : name.block.height;  // before the turn
  for (const std::optional<PixelBox>& box : each_line_ink(font, name)) {
    if (!box) {
      name.line_ink.emplace_back();
      continue;
    }
    const PixelBox b = box->moved(name.origin_x, name.origin_y);
    name.line_ink.push_back((turned ? PixelBox{bh - b.y1, b.x0, bh - b.y0, b.x1} : b).moved(name.block.x, name.block.y));
  }
  name.ink = united(name.line_ink);
}

// The block a NameLayout's lines are drawn into: the ascender-to-descender
// box grown by the ink that reaches beyond it, in the box's coordinates.
PixelBox block_box(const TextFonts& font, const NameLayout& name) {
  const auto [width, height] = block_pixels(name);
  const PixelBox box{0, 0, width, height};
  const std::optional<PixelBox> ink = lines_ink(font, name);
  return ink ? box.united(*ink) : box;
}

// Whether a block fits an area of room_width x room_height: the box as
// the layout has always judged it (`nominal`), and, where ink reaches beyond
// the box, the grown block too. A box that does not reach past the area
// keeps today's decision, so names whose ink stays inside it are set as
// before.
bool block_fits(const PixelBox& grown, const NameLayout& name, bool nominal, std::int64_t room_width,
                std::int64_t room_height) {
  const auto [width, height] = block_pixels(name);
  return nominal && grown.width() <= std::max<std::int64_t>(width, room_width) &&
         grown.height() <= std::max<std::int64_t>(height, room_height);
}

// Tries sizes from `start` down by `step` while they are at least `smallest`;
// the first one `fits` accepts is kept, otherwise the smallest is used anyway.
// Sizes are arithmetic on the lines shaped once: nothing is reshaped.
template <class Measure, class Fits>
void fit_size(NameLayout& name, float start, float step, float smallest, Measure measure, Fits fits) {
  for (float s = start; s >= smallest; s -= step) {
    measure(s);
    if (fits()) {
      name.fits = true;
      return;
    }
  }
  measure(smallest);
  name.fits = false;
}

// Block styles: the block grown by its ink, with the box's corner inside it.
void set_block(NameLayout& name, const PixelBox& grown) {
  name.origin_x = -grown.x0;
  name.origin_y = -grown.y0;
  name.block.width = static_cast<std::uint32_t>(grown.width());
  name.block.height = static_cast<std::uint32_t>(grown.height());
}

void plan_landscape(LabelLayout& layout, const TextFonts& font, LabelPreset preset, std::uint32_t qr_width,
                    std::uint32_t qr_height, const ShapedNameParts& parts) {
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
    layout.qr.y = half_floor(h - layout.qr.height);
  }
  if (!with_name) return;

  NameLayout name;
  name.style = NameStyle::TurnedBlock;
  name.shaped = parts.lines;
  for (const ShapedName& line : name.shaped) name.lines.push_back(line.text);
  const auto count = static_cast<std::uint32_t>(name.lines.size());
  const std::int64_t room = column - 2 * kColumnInset;  // block height once turned across the column
  PixelBox grown;
  fit_size(
      name, std::fmin(f(h) * Landscape::kStartShare, Landscape::kLargest), Landscape::kStep, Landscape::kSmallest,
      [&](float s) {
        name.size = s;
        name.width = widest_line(font, name.shaped, s);
        const MultilineMetrics m = multiline_metrics(font, s, Landscape::kSpacing, count);
        name.line_advance = m.line_advance;
        name.height = m.block_height;
        grown = block_box(font, name);
      },
      // Before the turn the block runs along the label (h) and across the column (room).
      [&] { return block_fits(grown, name, name.height <= f(room) && name.width <= f(h), h, room); });
  set_block(name, grown);
  // A quarter turn swaps the sides.
  std::swap(name.block.width, name.block.height);
  name.block.x = (area + kColumnInset) + half_of_positive(room - name.block.width);
  name.block.y = half_of_positive(h - name.block.height);
  place_ink(font, name);
  layout.name = std::move(name);
}

void plan_band(LabelLayout& layout, const TextFonts& font, LabelPreset preset, std::uint32_t qr_width,
               std::uint32_t qr_height, const ShapedNameParts& parts) {
  const std::int64_t w = layout.width;
  const std::int64_t h = layout.height;
  const bool tall = label_size(preset).family == LabelFamily::TallBand;
  const bool with_band = tall ? !parts.lines.empty() : !parts.display.text.empty();
  const std::int64_t band =
      with_band ? round_pixels(f(h) * (tall ? TallBand::kBandShare : SquareBand::kBandShare)) : 0;
  const std::int64_t usable = w - 2 * kMargin;

  if (with_band && tall) {
    NameLayout name;
    name.style = NameStyle::Block;
    name.shaped = parts.lines;
    for (const ShapedName& line : name.shaped) name.lines.push_back(line.text);
    const auto count = static_cast<std::uint32_t>(name.lines.size());
    PixelBox grown;
    fit_size(
        name, std::fmin(f(band) * TallBand::kStartShare, TallBand::kLargest), TallBand::kStep, TallBand::kSmallest,
        [&](float s) {
          name.size = s;
          name.width = widest_line(font, name.shaped, s);
          const MultilineMetrics m = multiline_metrics(font, s, TallBand::kSpacing, count);
          name.line_advance = m.line_advance;
          name.height = m.block_height;
          grown = block_box(font, name);
        },
        [&] {
          return block_fits(grown, name, name.width <= f(usable) && name.height <= f(band) && name.width != 0.0f,
                            usable, band);
        });
    set_block(name, grown);
    name.block.x = kMargin + half_of_positive(usable - name.block.width);
    name.block.y = kMargin + half_of_positive(band - name.block.height);
    place_ink(font, name);
    layout.name = std::move(name);
  } else if (with_band) {
    NameLayout name;
    name.style = NameStyle::Line;
    name.shaped = {parts.display};
    name.lines = {parts.display.text};
    const PixelBox area{kMargin, kMargin, kMargin + usable, kMargin + band};
    std::optional<PixelBox> ink;
    const auto pen = [&] {
      // Centred across the label, its ascender-to-descender box centred in
      // the band; not rounded, the rasteriser honours fractions.
      name.pen_x = (f(usable) - name.width) * 0.5f + f(kMargin);
      name.pen_y = ascender_at(font, name.size) + ((f(band) - name.size) * 0.5f + f(kMargin));
    };
    fit_size(
        name, std::fmin(f(band) * SquareBand::kStartShare, SquareBand::kLargest), SquareBand::kStep,
        SquareBand::kSmallest,
        [&](float s) {
          name.size = s;
          name.width = shaped_width(font, name.shaped.front(), s);
          name.height = multiline_metrics(font, s, 1.0f, 1).block_height;
          name.line_advance = s;
          pen();
          ink = shaped_ink(font, name.shaped.front(), s, name.pen_x, name.pen_y);
        },
        [&] {
          return name.size <= f(band) && name.width <= f(usable) &&
                 (!ink || (ink->width() <= area.width() && ink->height() <= area.height()));
        });
    // Ink that would cross the band's edge where it is set today is moved,
    // by whole pixels, to the band's middle on that axis.
    if (ink && name.fits && !area.contains(*ink)) {
      const auto shift = [](std::int64_t lo, std::int64_t hi, std::int64_t ink_lo, std::int64_t ink_hi) {
        return ink_lo >= lo && ink_hi <= hi ? std::int64_t{0} : half_floor((lo + hi) - (ink_lo + ink_hi));
      };
      const std::int64_t dx = shift(area.x0, area.x1, ink->x0, ink->x1);
      const std::int64_t dy = shift(area.y0, area.y1, ink->y0, ink->y1);
      name.pen_x += f(dx);
      name.pen_y += f(dy);
      ink = shaped_ink(font, name.shaped.front(), name.size, name.pen_x, name.pen_y);
    }
    name.ink = ink;
    name.line_ink = {ink};
    layout.name = std::move(name);
  }

  layout.qr_box = box_for(preset, with_band);
  if (place_whole_dots(layout, qr_width, qr_height)) return;
  const std::int64_t top = with_band ? band + kMargin + kBandGap : kMargin;
  const std::int64_t available_height = std::max<std::int64_t>(h - top - kMargin, 0);
  // Enlarged as well as reduced, to fill the space below the band.
  const float factor = std::fmin(f(usable) / static_cast<float>(qr_width), f(available_height) / static_cast<float>(qr_height));
  layout.qr = scaled(qr_width, qr_height, factor);
  layout.qr.x = half_floor(w - layout.qr.width);
  layout.qr.y = top;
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

LabelLayout plan_m2_label(const TextFonts& font, LabelPreset preset, std::uint32_t qr_width, std::uint32_t qr_height,
                          const ShapedNameParts& name) {
  LabelLayout layout;
  std::tie(layout.width, layout.height) = label_pixels(preset);
  switch (label_size(preset).family) {
    case LabelFamily::Landscape:
    case LabelFamily::QrOnly: plan_landscape(layout, font, preset, qr_width, qr_height, name); break;
    case LabelFamily::TallBand:
    case LabelFamily::SquareBand: plan_band(layout, font, preset, qr_width, qr_height, name); break;
  }
  return layout;
}

LabelLayout plan_m2_label(const TextFonts& font, LabelPreset preset, std::uint32_t qr_width, std::uint32_t qr_height,
                          std::string_view first, std::string_view last) {
  // Only the labels that draw a name need it shaped.
  const LabelFamily family = label_size(preset).family;
  ShapedNameParts name;
  if (family == LabelFamily::SquareBand) {
    if (const std::string line = display_name_line(first, last); !line.empty()) name.display = shape_name(font, line);
  } else if (family != LabelFamily::QrOnly) {
    for (const std::string& line : name_lines(first, last)) name.lines.push_back(shape_name(font, line));
  }
  return plan_m2_label(font, preset, qr_width, qr_height, name);
}

}  // namespace tovira
