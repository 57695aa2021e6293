// One line of typed text drawn exactly as the label draws it (shape_line,
// then draw_text), as a mask the window tints with its text colour: so a
// name shows joined, in reading order, with its conjuncts and emoji
// sequences, in the fonts it will print in. Pure: no GUI, no GL.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "label/shaped_text.hpp"
#include "labelprinter/raster.hpp"

namespace tovira::ui {

struct LineImage {
  // Whether the shaped line is just the characters in typed order, each
  // from the embedded face and unmoved: then the window's own text drawing
  // already shows what will print, and `mask` is left empty.
  bool reads_as_typed = true;
  // White pixels whose alpha is the ink's coverage, holding all the line's
  // ink (marks above and below included) with one clear pixel around it;
  // 0 x 0 when the line reads as typed or has no ink.
  labelprinter::RgbaImage mask;
  float pen_x = 0;       // where the line's pen starts, in mask pixels from the left edge
  float baseline_y = 0;  // the baseline, in mask pixels from the top edge
  float advance = 0;     // the line's advance width in pixels
  bool right_to_left = false;  // the paragraph direction
  // What to install for characters no font draws (fonts::missing_font_message);
  // empty when every character is drawn.
  std::string missing_fonts;
};

// `size` is the label's text size in pixels (ascender to descender of the
// embedded face), so the em matches that of ImGui's body font at that size.
LineImage render_line(const TextFonts& fonts, std::string_view text, float size);

}  // namespace tovira::ui
