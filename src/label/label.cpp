// Label presets, name helpers and the composition of the label raster.
#include "label/label.hpp"

#include <algorithm>
#include <cmath>

#include "fonts/font_finder.hpp"
#include "label/font.hpp"
#include "label/shaped_text.hpp"
#include "label/label_layout.hpp"
#include "label/label_plan.hpp"
#include "label/text.hpp"
#include "labelprinter/encoding.hpp"
#include "labelprinter/numeric.hpp"
#include "text/white_space.hpp"

namespace tovira {

using labelprinter::RgbaImage;

std::pair<std::uint32_t, std::uint32_t> label_millimetres(LabelPreset preset) {
  const LabelSizeRow& row = label_size(preset);
  return {row.width_mm, row.height_mm};
}

// Width comes first, then height: box_for and plan_m2_label unpack the pair by position, so
// swapping the two would turn the layout on its side.
std::pair<std::uint32_t, std::uint32_t> label_pixels(LabelPreset preset) {
  const LabelSizeRow& row = label_size(preset);
  return {row.width_dots, row.height_dots};
}

std::string_view display_text(LabelPreset preset) { return label_size(preset).display; }
std::string_view size_text(LabelPreset preset) { return label_size(preset).size_text; }

RgbaImage color_image_to_rgba(const QrImage& qr) {
  RgbaImage out(qr.width, qr.height);
  // Taking the smaller count keeps the copy inside both buffers when the pixel list is shorter or
  // longer than width * height. Widening to size_t before the multiplication keeps large
  // dimensions from wrapping in 32 bits.
  const std::size_t count = std::min(std::size_t{qr.width} * qr.height, qr.pixels.size());
  // Row-major on both sides, so the pixel at list index i is pixel i of the
  // raster; a short list leaves the rest opaque white.
  for (std::size_t i = 0; i < count; ++i) std::copy_n(qr.pixels[i].data(), 4, out.pixels.data() + i * 4);
  return out;
}

// Gives zero to two trimmed lines, first name before last; a blank part leaves no empty line. The
// layout code takes an empty result to mean an unnamed label, which changes the space given to the
// code.
std::vector<std::string> name_lines(std::string_view first, std::string_view last) {
  std::vector<std::string> lines;
  for (std::string_view part : {first, last}) {
    const std::string_view trimmed = trim(part);
    if (!trimmed.empty()) lines.emplace_back(trimmed);
  }
  return lines;
}

std::string display_name_line(std::string_view first, std::string_view last) {
  const std::vector<std::string> lines = name_lines(first, last);
  std::string line;
  for (const std::string& part : lines) {
    if (!line.empty()) line += ' ';
    line += part;
  }
  return line;
}

// Redraws the symbol without its quiet zone, each module a square of dots by dots pixels: 21
// modules at 5 dots give a 105-pixel side. The caller has to leave the white margin around it.
RgbaImage qr_symbol_raster(const QrImage& qr, std::uint32_t modules, std::uint32_t dots) {
  RgbaImage out(modules * dots, modules * dots);
  const RgbaImage code = color_image_to_rgba(qr);
  // Each module's colour is read at the centre of its block in the image.
  const auto centre = [](std::uint32_t m) {
    return (m + kQrQuietZoneModules) * kQrPixelsPerModule + kQrPixelsPerModule / 2;
  };
  for (std::uint32_t y = 0; y < out.height; ++y) {
    // Integer division maps a run of output rows to one module: at 5 dots, rows 0 to 4 read module
    // 0 and row 5 starts module 1. The clamp keeps the sample inside an image smaller than the
    // module count implies.
    const std::uint32_t source_y = std::min(centre(y / dots), code.height - 1);
    for (std::uint32_t x = 0; x < out.width; ++x) {
      const std::uint32_t source_x = std::min(centre(x / dots), code.width - 1);
      std::copy_n(code.at(source_x, source_y), 4, out.at(x, y));
    }
  }
  return out;
}

RgbaImage compose_m2_label(const QrImage& qr, LabelPreset preset, std::string_view first, std::string_view last) {
  return compose_m2_label(qr, preset, first, last, fonts::system_font_finder());
}

RgbaImage compose_m2_label(const QrImage& qr, LabelPreset preset, std::string_view first, std::string_view last,
                           const fonts::FontFinder& finder) {
  // The plan is sized from this image's width and height, so the same image must go to draw_label.
  return draw_label(plan_label(preset, qr.width, qr.height, first, last, finder), qr);
}

RgbaImage compose_m2_label(const QrImage& qr, LabelPreset preset, std::string_view first, std::string_view last,
                           std::string_view phone, const fonts::FontFinder& finder) {
  return draw_label(plan_label(preset, qr.width, qr.height, first, last, phone, finder), qr);
}

std::u32string characters_without_font(std::string_view first, std::string_view last,
                                      const fonts::FontFinder& finder) {
  const TextFonts fonts(load_label_font(), &finder);
  std::u32string missing;
  // Lines are shaped separately and their missing characters appended in line order, so one
  // lacking in both names can appear twice.
  for (const std::string& line : name_lines(first, last)) missing += shape_line(fonts, line).missing;
  return missing;
}

std::string missing_font_warning(LabelPreset preset, std::string_view first, std::string_view last) {
  // QR-only labels draw no name, so this returns before any font is loaded or searched for.
  if (label_size(preset).family == LabelFamily::QrOnly) return {};
  return fonts::missing_font_message(characters_without_font(first, last, fonts::system_font_finder()));
}

}  // namespace tovira
