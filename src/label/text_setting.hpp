// Setting shaped lines on a raster: the sizes, the blocks and the ink that
// the label layouts and the sticker share. Private to the label library.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "label/ink_bounds.hpp"
#include "label/label_layout.hpp"
#include "label/shaped_text.hpp"
#include "labelprinter/raster.hpp"

namespace tovira::setting {

inline float f(std::int64_t v) { return static_cast<float>(v); }

// Halves a difference rounding down, a negative difference counting as zero.
inline std::int64_t half_of_positive(std::int64_t difference) { return std::max<std::int64_t>(difference, 0) / 2; }

// Floor of a / 2 for either sign.
inline std::int64_t half_floor(std::int64_t difference) {
  return difference >= 0 ? difference / 2 : -((-difference + 1) / 2);
}

float widest_line(const TextFonts& font, const std::vector<ShapedName>& lines, float size);

// Size of the ascender-to-descender box a NameLayout's lines are drawn in.
std::pair<std::uint32_t, std::uint32_t> block_pixels(const NameLayout& name);

// Block styles: where the lines' ink lands on the label, once the block is
// placed (and turned for TurnedBlock); fills line_ink and ink.
void place_ink(const TextFonts& font, NameLayout& name);

// The block a NameLayout's lines are drawn into: the ascender-to-descender
// box grown by the ink that reaches beyond it, in the box's coordinates.
PixelBox block_box(const TextFonts& font, const NameLayout& name);

// Whether a block fits an area of room_width x room_height: the box as
// the layout has always judged it (`nominal`), and, where ink reaches beyond
// the box, the grown block too. A box that does not reach past the area
// keeps that decision, so lines whose ink stays inside it are set as before.
bool block_fits(const PixelBox& grown, const NameLayout& name, bool nominal, std::int64_t room_width,
                std::int64_t room_height);

// Block styles: the block grown by its ink, with the box's corner inside it.
void set_block(NameLayout& name, const PixelBox& grown);

// Sets the size, width, line advance and height of a block of lines at size
// s with baselines `spacing` sizes apart, and returns the grown block.
PixelBox measure_block(const TextFonts& font, NameLayout& name, float s, float spacing);

// A block style NameLayout of the shaped lines, nothing measured yet.
NameLayout block_of(NameStyle style, const std::vector<ShapedName>& lines);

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

// One line drawn straight (NameStyle::Line) into `area`: sizes from
// min(area height x start_share, largest) down by `step` to `smallest`, the
// first whose size, advance and ink fit the area kept. The line's
// ascender-to-descender box is centred in the area (not rounded, the
// rasteriser honours fractions); ink that would cross the area's edge there
// is moved, by whole pixels, to the area's middle on that axis. When no size
// fits, the line is set at `smallest` as the box centres it, and fits is
// false.
NameLayout set_line(const TextFonts& font, const ShapedName& line, const PixelBox& area, float start_share,
                    float largest, float step, float smallest);

// One line (the phone's) in `area`, as large as fits up to `largest` and
// never below kSmallestReadableNameSize, its ink inside the area (set_line,
// size by size); nullopt when it cannot be.
std::optional<NameLayout> readable_line_in(const TextFonts& font, const ShapedName& line, const PixelBox& area,
                                           float largest);

// A NameStyle::Line moved by whole pixels, its ink with it.
void move_line(const TextFonts& font, NameLayout& line, std::int64_t dx, std::int64_t dy);

// Draws a line or block as laid out: a Line straight onto the canvas, a
// Block drawn apart and laid over it, a TurnedBlock turned a quarter first.
void draw_name(labelprinter::RgbaImage& canvas, const TextFonts& font, const NameLayout& name);

}  // namespace tovira::setting
