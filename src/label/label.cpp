// Label presets, name helpers and the composition of the label raster.
#include "label/label.hpp"

#include <algorithm>
#include <cmath>

#include "fonts/font_finder.hpp"
#include "label/font.hpp"
#include "label/shaped_text.hpp"
#include "label/label_layout.hpp"
#include "label/text.hpp"
#include "labelprinter/encoding.hpp"
#include "labelprinter/numeric.hpp"
#include "text/white_space.hpp"

namespace tovira {

using labelprinter::RgbaImage;

std::pair<std::uint32_t, std::uint32_t> label_millimetres(LabelPreset preset) {
  switch (preset) {
    case LabelPreset::Mm50x30: return {50, 30};
    case LabelPreset::Mm40x30: return {40, 30};
    case LabelPreset::Mm50x70: return {50, 70};
    case LabelPreset::Mm40x40: return {40, 40};
    case LabelPreset::Mm25x25QrOnly: return {25, 25};
  }
  return {50, 30};
}

std::pair<std::uint32_t, std::uint32_t> label_pixels(LabelPreset preset) {
  // The driver's own label_pixels would pull the whole driver into this
  // library; its geometry is enough.
  const auto dots = [](std::uint32_t mm) {
    return labelprinter::round_saturating<std::uint32_t>(double(mm) * labelprinter::kDotsPerInch /
                                                         labelprinter::kMillimetresPerInch);
  };
  const auto [w, h] = label_millimetres(preset);
  return {std::min(dots(w), labelprinter::kPrintheadDots), dots(h)};
}

std::string_view display_text(LabelPreset preset) {
  switch (preset) {
    case LabelPreset::Mm50x30: return "50 \u00d7 30 mm";
    case LabelPreset::Mm40x30: return "40 \u00d7 30 mm";
    case LabelPreset::Mm50x70: return "50 \u00d7 70 mm";
    case LabelPreset::Mm40x40: return "40 \u00d7 40 mm";
    case LabelPreset::Mm25x25QrOnly: return "25 \u00d7 25 mm (QR only)";
  }
  return "";
}

RgbaImage color_image_to_rgba(const QrImage& qr) {
  RgbaImage out(qr.width, qr.height);
  const std::size_t count = std::min(std::size_t{qr.width} * qr.height, qr.pixels.size());
  // Row-major on both sides, so the pixel at list index i is pixel i of the
  // raster; a short list leaves the rest opaque white.
  for (std::size_t i = 0; i < count; ++i) std::copy_n(qr.pixels[i].data(), 4, out.pixels.data() + i * 4);
  return out;
}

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

RgbaImage qr_symbol_raster(const QrImage& qr, std::uint32_t modules, std::uint32_t dots) {
  RgbaImage out(modules * dots, modules * dots);
  const RgbaImage code = color_image_to_rgba(qr);
  // Each module's colour is read at the centre of its block in the image.
  const auto centre = [](std::uint32_t m) {
    return (m + kQrQuietZoneModules) * kQrPixelsPerModule + kQrPixelsPerModule / 2;
  };
  for (std::uint32_t y = 0; y < out.height; ++y) {
    const std::uint32_t source_y = std::min(centre(y / dots), code.height - 1);
    for (std::uint32_t x = 0; x < out.width; ++x) {
      const std::uint32_t source_x = std::min(centre(x / dots), code.width - 1);
      std::copy_n(code.at(source_x, source_y), 4, out.at(x, y));
    }
  }
  return out;
}

namespace {

// A white block with the lines drawn aligned at their start, baseline i at
// i * line_advance + ascender.
RgbaImage draw_name_block(const TextFonts& font, const NameLayout& name) {
  const auto to_pixels = [](float v) { return labelprinter::saturating_cast<std::uint32_t>(std::ceil(v)) + 1; };
  RgbaImage block(to_pixels(name.width), to_pixels(name.height));
  const float ascender = ascender_at(font, name.size);
  for (std::size_t i = 0; i < name.lines.size(); ++i) {
    // Right-to-left names align on the right, where their lines start.
    const float x = shape_line(font, name.lines[i]).right_to_left
                        ? name.width - measure_text_width(font, name.lines[i], name.size)
                        : 0.0f;
    draw_text(block, font, name.lines[i], name.size, x, static_cast<float>(i) * name.line_advance + ascender);
  }
  return block;
}

void draw_name(RgbaImage& canvas, const TextFonts& font, const NameLayout& name) {
  switch (name.style) {
    case NameStyle::Line:
      draw_text(canvas, font, name.lines.front(), name.size, name.pen_x, name.pen_y);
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

}  // namespace

RgbaImage compose_m2_label(const QrImage& qr, LabelPreset preset, std::string_view first, std::string_view last) {
  return compose_m2_label(qr, preset, first, last, fonts::system_font_finder());
}

RgbaImage compose_m2_label(const QrImage& qr, LabelPreset preset, std::string_view first, std::string_view last,
                           const fonts::FontFinder& finder) {
  const auto [width, height] = label_pixels(preset);
  RgbaImage canvas(width, height);
  const RgbaImage code = color_image_to_rgba(qr);
  // Parsed per call: a parsed face is not safe to share between the UI
  // thread and a print worker, and parsing costs far less than composing.
  const TextFonts font(load_label_font(), &finder);
  const LabelLayout layout = plan_m2_label(font, preset, code.width, code.height, first, last);
  const auto place_qr = [&] {
    if (layout.module_dots > 0)
      labelprinter::overlay(canvas, qr_symbol_raster(qr, layout.modules, layout.module_dots), layout.qr.x,
                            layout.qr.y);
    else
      labelprinter::overlay(canvas, labelprinter::resize_nearest(code, layout.qr.width, layout.qr.height),
                            layout.qr.x, layout.qr.y);
  };
  // The name band is set before the code below it; on landscape labels the
  // code comes first and the name column after it.
  if (layout.name && layout.name->style != NameStyle::TurnedBlock) draw_name(canvas, font, *layout.name);
  place_qr();
  if (layout.name && layout.name->style == NameStyle::TurnedBlock) draw_name(canvas, font, *layout.name);
  return canvas;
}

std::u32string characters_without_font(std::string_view first, std::string_view last,
                                      const fonts::FontFinder& finder) {
  const TextFonts fonts(load_label_font(), &finder);
  std::u32string missing;
  for (const std::string& line : name_lines(first, last)) missing += shape_line(fonts, line).missing;
  return missing;
}

std::string missing_font_warning(LabelPreset preset, std::string_view first, std::string_view last) {
  if (preset == LabelPreset::Mm25x25QrOnly) return {};
  return fonts::missing_font_message(characters_without_font(first, last, fonts::system_font_finder()));
}

}  // namespace tovira
