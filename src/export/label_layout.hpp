// Where everything goes on a label: the pure geometry behind
// compose_m2_label, kept separate so it can be checked number by number.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "export/font.hpp"
#include "export/label.hpp"

namespace tovira {

// A placed raster: top-left corner on the label (may lie off the label, the
// raster is then clipped) and size in pixels.
struct PlacedRect {
  std::int64_t x = 0;
  std::int64_t y = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;

  friend bool operator==(const PlacedRect&, const PlacedRect&) = default;
};

// How the name is set.
enum class NameStyle : std::uint8_t {
  TurnedBlock,  // landscape: lines drawn into a white block, turned a quarter clockwise, placed at `block`
  Block,        // 50 x 70 mm: lines drawn into a white block placed at `block`
  Line,         // 40 x 40 mm: one line drawn straight onto the label at (pen_x, pen_y)
};

struct NameLayout {
  NameStyle style = NameStyle::Line;
  std::vector<std::string> lines;  // top line first
  float size = 0;                  // text size (ascender to descender), pixels
  float line_advance = 0;          // baseline to baseline within a block
  float width = 0;                 // widest line at `size`
  float height = 0;                // block height at `size` (one line for NameStyle::Line)
  bool fits = false;               // false when even the smallest size is too big
  // The block raster before turning is (ceil(width) + 1) x (ceil(height) + 1);
  // `block` is its final place and size (after the turn for TurnedBlock).
  PlacedRect block;
  float pen_x = 0;  // NameStyle::Line only: start of the baseline
  float pen_y = 0;
};

struct LabelLayout {
  std::uint32_t width = 0;  // the preset's pixel size
  std::uint32_t height = 0;
  PlacedRect qr;                    // the QR raster, scaled to qr.width x qr.height
  std::optional<NameLayout> name;   // absent when no name is drawn
};

// The layout for a QR raster of qr_width x qr_height pixels and the two name
// parts as given (they are trimmed here). `font` is only consulted when a
// name is drawn.
LabelLayout plan_m2_label(const Font& font, LabelPreset preset, std::uint32_t qr_width, std::uint32_t qr_height,
                          std::string_view first, std::string_view last);

}  // namespace tovira
