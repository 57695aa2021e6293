#include "label/label_plan.hpp"

#include <charconv>
#include <cmath>
#include <vector>

#include "label/ink_bounds.hpp"
#include "label/text.hpp"
#include "labelprinter/encoding.hpp"
#include "text_setting.hpp"

namespace tovira {

using labelprinter::RgbaImage;

double name_millimetres(float size) {
  return double{size} * labelprinter::kMillimetresPerInch / labelprinter::kDotsPerInch;
}

std::string small_name_warning(float size) {
  // One decimal, written without the C locale so the point stays a point.
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, name_millimetres(size), std::chars_format::fixed, 1).ptr;
  return "The name prints only " + std::string(text, end) +
         " mm tall on this label and may be hard to read; a larger label or a shorter name prints it bigger.";
}

std::string phone_left_out_message(LabelPreset preset, bool named) {
  std::vector<std::string_view> printing;
  for (const LabelSizeRow& row : kLabelSizes) {
    const bool prints = row.family == LabelFamily::TallBand || (named && row.family == LabelFamily::SquareBand);
    if (prints && row.preset != preset) printing.push_back(row.size_text);
  }
  std::string text = "The phone number does not fit on " + std::string(size_text(preset)) +
                     (named ? " beside the name; " : " without a name; ");
  for (std::size_t i = 0; i < printing.size(); ++i) {
    if (i > 0) text += ", ";
    text += printing[i];
  }
  return text + (printing.empty() ? "the sticker prints it." : " and the sticker print it.");
}

LabelPlan plan_label(LabelPreset preset, std::uint32_t qr_width, std::uint32_t qr_height, std::string_view first,
                     std::string_view last, const fonts::FontFinder& finder) {
  return plan_label(preset, qr_width, qr_height, first, last, {}, finder);
}

LabelPlan plan_label(LabelPreset preset, std::uint32_t qr_width, std::uint32_t qr_height, std::string_view first,
                     std::string_view last, std::string_view phone, const fonts::FontFinder& finder) {
  LabelPlan plan;
  plan.preset = preset;
  // Parsed per plan: a parsed face is not safe to share between the UI
  // thread and a print worker, and parsing costs far less than composing.
  auto fonts = std::make_shared<TextFonts>(load_label_font(), &finder);
  // Only what this label draws is shaped: the lines, or the one display line.
  const LabelFamily family = label_size(preset).family;
  ShapedNameParts parts;
  if (family == LabelFamily::SquareBand) {
    if (const std::string line = display_name_line(first, last); !line.empty())
      parts.display = shape_name(*fonts, line);
    plan.missing = parts.display.line.missing;
  } else if (family != LabelFamily::QrOnly) {
    for (const std::string& line : name_lines(first, last)) parts.lines.push_back(shape_name(*fonts, line));
    for (const ShapedName& line : parts.lines) plan.missing += line.line.missing;
  }
  const ShapedName shaped_phone = family == LabelFamily::QrOnly ? ShapedName{} : shape_phone_line(*fonts, phone);
  plan.missing += shaped_phone.line.missing;
  plan.layout = plan_m2_label(*fonts, preset, qr_width, qr_height, parts, shaped_phone);
  plan.qr_check = check_qr_print(preset, qr_width, qr_height, first, last);
  plan.missing_fonts = fonts::missing_font_message(plan.missing);
  if (plan.layout.name && plan.layout.name->size < kSmallestReadableNameSize) {
    plan.name_too_small = true;
    plan.small_name = small_name_warning(plan.layout.name->size);
  }
  if (!shaped_phone.empty() && !plan.layout.phone) {
    plan.phone_left_out = true;
    plan.phone_note = phone_left_out_message(preset, plan.layout.name.has_value());
  }
  plan.fonts = std::move(fonts);
  return plan;
}

RgbaImage draw_label(const LabelPlan& plan, const QrImage& qr) {
  const LabelLayout& layout = plan.layout;
  RgbaImage canvas(layout.width, layout.height);
  const auto place_qr = [&] {
    if (layout.module_dots > 0)
      labelprinter::overlay(canvas, qr_symbol_raster(qr, layout.modules, layout.module_dots), layout.qr.x,
                            layout.qr.y);
    else
      labelprinter::overlay(canvas, labelprinter::resize_nearest(color_image_to_rgba(qr), layout.qr.width,
                                                                 layout.qr.height),
                            layout.qr.x, layout.qr.y);
  };
  // The name band is set before the code below it; on landscape labels the
  // code comes first and the name column after it.
  const bool turned = layout.name && layout.name->style == NameStyle::TurnedBlock;
  if (layout.name && !turned) setting::draw_name(canvas, *plan.fonts, *layout.name);
  place_qr();
  if (turned) setting::draw_name(canvas, *plan.fonts, *layout.name);
  // Clear of the code and the name, so the order does not matter.
  if (layout.phone) setting::draw_name(canvas, *plan.fonts, *layout.phone);
  return canvas;
}

}  // namespace tovira
