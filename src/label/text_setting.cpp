/*
 * Measures shaped lines, finds where their ink falls and draws them onto a raster. Blocks go from
 * block_of through measure_block, which fit_size repeats for each size tried, to set_block; the
 * caller then sets block.x and block.y, and only after that can place_ink record ink in canvas
 * coordinates. Single lines take a shorter path, with set_line choosing both size and pen and
 * move_line shifting the result. Both kinds end in draw_name, and the NameLayout carries all the
 * state between the steps.
 */
#include "text_setting.hpp"

#include <cmath>

#include "label/label_plan.hpp"
#include "label/text.hpp"
#include "labelprinter/numeric.hpp"

namespace tovira::setting {

namespace {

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

// The block the lines are drawn into, before any turn: line i at pen x = 0
// (right-to-left lines end at the widest line's end) on the baseline
// i * line_advance + ascender, from the box's corner at the origin.
labelprinter::RgbaImage draw_name_block(const TextFonts& font, const NameLayout& name) {
  // For a TurnedBlock, name.block holds the size after the turn, so the sides are exchanged here:
  // a block 300 wide and 80 high on the canvas is drawn 80 wide and 300 high.
  const bool turned = name.style == NameStyle::TurnedBlock;
  labelprinter::RgbaImage block(turned ? name.block.height : name.block.width,
                                turned ? name.block.width : name.block.height);
  const float ascender = ascender_at(font, name.size);
  const auto ox = static_cast<float>(name.origin_x);
  const auto oy = static_cast<float>(name.origin_y);
  for (std::size_t i = 0; i < name.shaped.size(); ++i) {
    const ShapedName& line = name.shaped[i];
    const float x = line.line.right_to_left ? name.width - shaped_width(font, line, name.size) : 0.0f;
    // The origin offset keeps ink that starts left of or above the box on the raster: with
    // grown.x0 at -3, origin_x is 3 and that ink lands in column 0.
    draw_shaped(block, font, line.line, name.size, x + ox, static_cast<float>(i) * name.line_advance + ascender + oy);
  }
  return block;
}

}  // namespace

void draw_name(labelprinter::RgbaImage& canvas, const TextFonts& font, const NameLayout& name) {
  switch (name.style) {
    case NameStyle::Line:
      draw_shaped(canvas, font, name.shaped.front().line, name.size, name.pen_x, name.pen_y);
      return;
    case NameStyle::Block:
      labelprinter::overlay(canvas, draw_name_block(font, name), name.block.x, name.block.y);
      return;
    case NameStyle::TurnedBlock:
      labelprinter::overlay(canvas, labelprinter::rotate_quarter_cw(draw_name_block(font, name)), name.block.x,
                            name.block.y);
      return;
  }
}

std::optional<NameLayout> readable_line_in(const TextFonts& font, const ShapedName& line, const PixelBox& area,
                                           float largest) {
  // Passing s as both largest and smallest makes set_line try exactly one size, so containment can
  // be checked after its whole-pixel shift, which its own fit test does not do. An area lower than
  // the smallest readable size skips the loop and gives nullopt, as does a line without ink.
  for (float s = std::fmin(f(area.height()), largest); s >= kSmallestReadableNameSize; s -= 1.0f) {
    NameLayout set = set_line(font, line, area, 1.0f, s, 1.0f, s);
    if (set.fits && set.ink && area.contains(*set.ink)) return set;
  }
  return std::nullopt;
}

void move_line(const TextFonts& font, NameLayout& line, std::int64_t dx, std::int64_t dy) {
  line.pen_x += f(dx);
  line.pen_y += f(dy);
  // The ink is measured again at the new pen, so ink and line_ink keep agreeing with what
  // draw_name will draw.
  line.ink = shaped_ink(font, line.shaped.front(), line.size, line.pen_x, line.pen_y);
  line.line_ink = {line.ink};
}

float widest_line(const TextFonts& font, const std::vector<ShapedName>& lines, float size) {
  float widest = 0.0f;
  for (const ShapedName& line : lines) widest = std::max(widest, shaped_width(font, line, size));
  return widest;
}

std::pair<std::uint32_t, std::uint32_t> block_pixels(const NameLayout& name) {
  // The extra pixel comes after rounding up, so 99.2 gives 101 and an exact 99 gives 100.
  const auto side = [](float v) { return labelprinter::saturating_cast<std::uint32_t>(std::ceil(v)) + 1; };
  return {side(name.width), side(name.height)};
}

void place_ink(const TextFonts& font, NameLayout& name) {
  // A quarter turn takes (x, y) in a block of height bh to (bh - 1 - y, x).
  const bool turned = name.style == NameStyle::TurnedBlock;
  const std::int64_t bh = turned ? name.block.width : name.block.height;  // before the turn
  for (const std::optional<PixelBox>& box : each_line_ink(font, name)) {
    if (!box) {
      // An empty entry keeps line_ink in step with shaped, index for index. Entries are appended,
      // so a layout should pass through here once.
      name.line_ink.emplace_back();
      continue;
    }
    const PixelBox b = box->moved(name.origin_x, name.origin_y);
    // The boxes exclude their far edge, so the turn needs no -1: with bh 80, rows 10 to 30 become
    // columns 50 to 70.
    name.line_ink.push_back(
        (turned ? PixelBox{bh - b.y1, b.x0, bh - b.y0, b.x1} : b).moved(name.block.x, name.block.y));
  }
  name.ink = united(name.line_ink);
}

PixelBox block_box(const TextFonts& font, const NameLayout& name) {
  const auto [width, height] = block_pixels(name);
  const PixelBox box{0, 0, width, height};
  const std::optional<PixelBox> ink = united(each_line_ink(font, name));
  return ink ? box.united(*ink) : box;
}

bool block_fits(const PixelBox& grown, const NameLayout& name, bool nominal, std::int64_t room_width,
                std::int64_t room_height) {
  // Without ink beyond the box, grown equals it and only nominal decides. With a box 101 wide and
  // room for 100, a grown width of 101 passes and 102 fails; a box 80 wide may grow to 100.
  const auto [width, height] = block_pixels(name);
  return nominal && grown.width() <= std::max<std::int64_t>(width, room_width) &&
         grown.height() <= std::max<std::int64_t>(height, room_height);
}

void set_block(NameLayout& name, const PixelBox& grown) {
  // Leaves block.x and block.y to the caller. The sides written are those before any turn, so a
  // TurnedBlock needs them exchanged before it is placed or drawn.
  name.origin_x = -grown.x0;
  name.origin_y = -grown.y0;
  name.block.width = static_cast<std::uint32_t>(grown.width());
  name.block.height = static_cast<std::uint32_t>(grown.height());
}

PixelBox measure_block(const TextFonts& font, NameLayout& name, float s, float spacing) {
  name.size = s;
  // Width and line advance must be set before block_box, which reads both to position each line.
  // Every call overwrites the previous size's values, so the layout keeps those of the last size
  // measured.
  name.width = widest_line(font, name.shaped, s);
  const MultilineMetrics m = multiline_metrics(font, s, spacing, static_cast<std::uint32_t>(name.shaped.size()));
  name.line_advance = m.line_advance;
  name.height = m.block_height;
  return block_box(font, name);
}

NameLayout block_of(NameStyle style, const std::vector<ShapedName>& lines) {
  NameLayout name;
  name.style = style;
  name.shaped = lines;
  for (const ShapedName& line : name.shaped) name.lines.push_back(line.text);
  return name;
}

NameLayout set_line(const TextFonts& font, const ShapedName& line, const PixelBox& area, float start_share,
                    float largest, float step, float smallest) {
  NameLayout name;
  name.style = NameStyle::Line;
  name.shaped = {line};
  name.lines = {line.text};
  const std::int64_t usable = area.width();
  const std::int64_t band = area.height();
  std::optional<PixelBox> ink;
  const auto pen = [&] {
    name.pen_x = (f(usable) - name.width) * 0.5f + f(area.x0);
    name.pen_y = ascender_at(font, name.size) + ((f(band) - name.size) * 0.5f + f(area.y0));
  };
  fit_size(
      name, std::fmin(f(band) * start_share, largest), step, smallest,
      [&](float s) {
        name.size = s;
        name.width = shaped_width(font, name.shaped.front(), s);
        name.height = multiline_metrics(font, s, 1.0f, 1).block_height;
        name.line_advance = s;
        // The pen depends on the size and width just set, and the ink on the pen.
        pen();
        ink = shaped_ink(font, name.shaped.front(), s, name.pen_x, name.pen_y);
      },
      [&] {
        // Only the ink's extent is tested here, not its position, because ink that is small enough
        // can still be shifted inside below.
        return name.size <= f(band) && name.width <= f(usable) &&
               (!ink || (ink->width() <= area.width() && ink->height() <= area.height()));
      });
  if (ink && name.fits && !area.contains(*ink)) {
    const auto shift = [](std::int64_t lo, std::int64_t hi, std::int64_t ink_lo, std::int64_t ink_hi) {
      // An axis already inside stays put. For an area 0 to 100 and ink -3 to 90, half_floor(100 -
      // 87) is 6, giving 3 to 96.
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
  return name;
}

}  // namespace tovira::setting
