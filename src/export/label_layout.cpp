/*
 * Computes where the QR code and the name sit on a label, and at what size. The entry point at the
 * bottom reads the preset's pixel size and hands over to one of two planners: one puts the name in
 * a column right of the code, the other in a band above it. Both planners reserve the name's space
 * first, because what remains limits the code. Text size comes from a shared search that measures
 * ever smaller sizes, writing each trial straight into the name's layout. Results are coordinates
 * only; no pixel is drawn here.
 */
#include "export/label_layout.hpp"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "export/text.hpp"
#include "labelprinter/numeric.hpp"

namespace tovira {

namespace {

using labelprinter::round_saturating;
using labelprinter::saturating_cast;

constexpr std::int64_t kMargin = 10;       // around the QR area and the name band
constexpr std::int64_t kColumnInset = 5;   // landscape name column, each side
constexpr std::int64_t kBandGap = 10;      // between the name band and the code

// kColumnShare is a share of the label width; kLargest, kStep and kSmallest are text sizes in
// pixels.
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
// Has no line spacing because this band holds a single line.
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
  // Integer division truncates towards zero, so -3 / 2 would give -1; the negated form gives -((3
  // + 1) / 2) = -2, the true floor.
  return difference >= 0 ? difference / 2 : -((-difference + 1) / 2);
}

float f(std::int64_t v) { return static_cast<float>(v); }

// The QR raster scaled by `factor`, each side rounded.
PlacedRect scaled(std::uint32_t qr_width, std::uint32_t qr_height, float factor) {
  return PlacedRect{0, 0, round_pixels(static_cast<float>(qr_width) * factor),
                    round_pixels(static_cast<float>(qr_height) * factor)};
}

float widest_line(const Font& font, const std::vector<std::string>& lines, float size) {
  float widest = 0.0f;
  for (const std::string& line : lines) widest = std::max(widest, measure_text_width(font, line, size));
  return widest;
}

// Size of the block raster a NameLayout's lines are drawn into.
std::pair<std::uint32_t, std::uint32_t> block_pixels(const NameLayout& name) {
  // Rounds up and adds a spare pixel: 120.3 becomes 122, and exactly 120 becomes 121.
  const auto side = [](float v) { return saturating_cast<std::uint32_t>(std::ceil(v)) + 1; };
  return {side(name.width), side(name.height)};
}

// Tries sizes from `start` down by `step` while they are at least `smallest`;
// the first one `fits` accepts is kept, otherwise the smallest is used anyway.
template <class Measure, class Fits>
void fit_size(NameLayout& name, float start, float step, float smallest, Measure measure, Fits fits) {
  // `measure` stores its results in `name`, so on return the size, width and height there belong
  // to the accepted size. `fits` must therefore run after `measure`, never before it.
  for (float s = start; s >= smallest; s -= step) {
    measure(s);
    if (fits()) {
      name.fits = true;
      return;
    }
  }
  // Measured again because `name` still holds the last rejected trial, or nothing at all when
  // `start` was already below `smallest` and the loop never ran.
  measure(smallest);
  name.fits = false;
}

void plan_landscape(LabelLayout& layout, const Font& font, LabelPreset preset, std::uint32_t qr_width,
                    std::uint32_t qr_height, std::string_view first, std::string_view last) {
  const std::int64_t w = layout.width;
  const std::int64_t h = layout.height;
  std::vector<std::string> lines = name_lines(first, last);
  const bool with_name = !lines.empty() && preset != LabelPreset::Mm25x25QrOnly;
  // Without a name the column is 0 and the code may use the full width. On a 600 pixel wide label
  // with a name, the column takes 228 and leaves an area of 372.
  const std::int64_t column = with_name ? round_pixels(f(w) * Landscape::kColumnShare) : 0;
  const std::int64_t area = w - column;

  const std::int64_t box = std::max<std::int64_t>(std::min(h - 2 * kMargin, area - 2 * kMargin), 0);
  // The cap at 1 means a small raster is never enlarged here. For a 600 x 360 label with a name,
  // box is min(340, 352) = 340, so a 680 pixel raster is halved.
  const float factor = std::fmin(std::fmin(f(box) / static_cast<float>(qr_width), f(box) / static_cast<float>(qr_height)), 1.0f);
  layout.qr = scaled(qr_width, qr_height, factor);
  layout.qr.x = kMargin;
  layout.qr.y = half_floor(h - layout.qr.height);
  if (!with_name) return;

  NameLayout name;
  name.style = NameStyle::TurnedBlock;
  name.lines = std::move(lines);
  const auto count = static_cast<std::uint32_t>(name.lines.size());
  const std::int64_t room = column - 2 * kColumnInset;  // block height once turned across the column
  // The block is measured unturned but judged as turned: its height has to fit the column's width,
  // and its width the label's height.
  fit_size(
      name, std::fmin(f(h) * Landscape::kStartShare, Landscape::kLargest), Landscape::kStep, Landscape::kSmallest,
      [&](float s) {
        name.size = s;
        name.width = widest_line(font, name.lines, s);
        const MultilineMetrics m = multiline_metrics(font, s, Landscape::kSpacing, count);
        name.line_advance = m.line_advance;
        name.height = m.block_height;
      },
      [&] { return name.height <= f(room) && name.width <= f(h); });
  const auto [block_width, block_height] = block_pixels(name);
  // A quarter turn swaps the sides.
  name.block.width = block_height;
  name.block.height = block_width;
  // A block too big for its space gets offset 0, so it starts at the column's inset and runs over
  // on the far side only.
  name.block.x = (area + kColumnInset) + half_of_positive(room - name.block.width);
  name.block.y = half_of_positive(h - name.block.height);
  layout.name = std::move(name);
}

void plan_band(LabelLayout& layout, const Font& font, LabelPreset preset, std::uint32_t qr_width,
               std::uint32_t qr_height, std::string_view first, std::string_view last) {
  const std::int64_t w = layout.width;
  const std::int64_t h = layout.height;
  const bool tall = preset == LabelPreset::Mm50x70;
  std::string line = display_name_line(first, last);
  const bool with_band = !line.empty();
  const std::int64_t band =
      with_band ? round_pixels(f(h) * (tall ? TallBand::kBandShare : SquareBand::kBandShare)) : 0;
  const std::int64_t usable = w - 2 * kMargin;

  if (with_band && tall) {
    NameLayout name;
    name.style = NameStyle::Block;
    name.lines = name_lines(first, last);
    const auto count = static_cast<std::uint32_t>(name.lines.size());
    // A zero width counts as not fitting, so a name that measures nothing ends at the smallest
    // size with `fits` false.
    fit_size(
        name, std::fmin(f(band) * TallBand::kStartShare, TallBand::kLargest), TallBand::kStep, TallBand::kSmallest,
        [&](float s) {
          name.size = s;
          name.width = widest_line(font, name.lines, s);
          const MultilineMetrics m = multiline_metrics(font, s, TallBand::kSpacing, count);
          name.line_advance = m.line_advance;
          name.height = m.block_height;
        },
        [&] { return name.width <= f(usable) && name.height <= f(band) && name.width != 0.0f; });
    const auto [block_width, block_height] = block_pixels(name);
    name.block = PlacedRect{kMargin + half_of_positive(usable - block_width),
                            kMargin + half_of_positive(band - block_height), block_width, block_height};
    layout.name = std::move(name);
  } else if (with_band) {
    NameLayout name;
    name.style = NameStyle::Line;
    name.lines = {std::move(line)};
    // The starting size is at most nine tenths of the band, so in practice the width decides. A
    // band of 70 would give 63, which the cap lowers to 48.
    fit_size(
        name, std::fmin(f(band) * SquareBand::kStartShare, SquareBand::kLargest), SquareBand::kStep,
        SquareBand::kSmallest,
        [&](float s) {
          name.size = s;
          name.width = measure_text_width(font, name.lines.front(), s);
          name.height = multiline_metrics(font, s, 1.0f, 1).block_height;
          name.line_advance = s;
        },
        [&] { return name.size <= f(band) && name.width <= f(usable); });
    // Centred across the label, its ascender-to-descender box centred in
    // the band; not rounded, the rasteriser honours fractions.
    name.pen_x = (f(usable) - name.width) * 0.5f + f(kMargin);
    // The size spans ascender to descender, so adding the ascender moves from the top of that box
    // to the baseline. With a band of 70 and size 48 the box starts at 11 + 10 = 21.
    name.pen_y = ascender_at(font, name.size) + ((f(band) - name.size) * 0.5f + f(kMargin));
    layout.name = std::move(name);
  }

  // With a band of 70 the code starts at 70 + 10 + 10 = 90; without one it starts at the margin.
  const std::int64_t top = with_band ? band + kMargin + kBandGap : kMargin;
  const std::int64_t available_height = std::max<std::int64_t>(h - top - kMargin, 0);
  // Enlarged as well as reduced, to fill the space below the band.
  const float factor = std::fmin(f(usable) / static_cast<float>(qr_width), f(available_height) / static_cast<float>(qr_height));
  layout.qr = scaled(qr_width, qr_height, factor);
  layout.qr.x = half_floor(w - layout.qr.width);
  // The code hangs from `top` instead of being centred in height, so when the width limits its
  // scale the spare space stays below it.
  layout.qr.y = top;
}

}  // namespace

LabelLayout plan_m2_label(const Font& font, LabelPreset preset, std::uint32_t qr_width, std::uint32_t qr_height,
                          std::string_view first, std::string_view last) {
  LabelLayout layout;
  // Must come before the switch, since both planners read the size back from `layout`.
  std::tie(layout.width, layout.height) = label_pixels(preset);
  switch (preset) {
    case LabelPreset::Mm50x30:
    case LabelPreset::Mm40x30:
    case LabelPreset::Mm25x25QrOnly:
      // The QR-only preset shares this planner, which drops the name for it even when one is
      // given.
      plan_landscape(layout, font, preset, qr_width, qr_height, first, last);
      break;
    case LabelPreset::Mm50x70:
    case LabelPreset::Mm40x40:
      plan_band(layout, font, preset, qr_width, qr_height, first, last);
      break;
  }
  return layout;
}

}  // namespace tovira
