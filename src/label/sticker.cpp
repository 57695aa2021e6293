#include "label/sticker.hpp"

#include <cmath>
#include <optional>

#include "label/label.hpp"
#include "label/label_layout.hpp"
#include "label/label_plan.hpp"
#include "label/text.hpp"
#include "text_setting.hpp"

namespace tovira {

namespace {

constexpr std::uint32_t dots(double inches) { return static_cast<std::uint32_t>(inches * kStickerDotsPerInch); }

constexpr std::uint32_t kWidth = dots(kStickerWidthInches);
constexpr std::uint32_t kHeight = dots(kStickerHeightInches);
constexpr std::uint32_t kQrSide = dots(kStickerQrInches);
static_assert(kWidth == 1050 && kHeight == 600 && kQrSide == 450);
// White between the QR square and the sticker's top and bottom edges; with
// text beside it, between the square and the left edge too.
constexpr std::uint32_t kQrMargin = (kHeight - kQrSide) / 2;

// The text beside the code: from 25 dots (2 mm) past its quiet zone to
// 40 dots short of the right edge, within the square's height.
constexpr std::int64_t kTextGap = 25;
constexpr std::int64_t kTextRight = kWidth - 40;
// The name's lines as the 50 x 70 mm label sets them, a little larger; a
// name too long for the readable size goes on smaller rather than off the
// sticker. The phone line up to the label's phone size.
constexpr float kNameLargest = 72.0f;
constexpr float kNameSpacing = 1.2f;
constexpr float kNameSmallest = 10.0f;
constexpr float kPhoneLargest = 56.0f;
// Between the name's block and the phone's ink.
constexpr std::int64_t kLineGap = 30;

// The code in the square whose left side is at x: the symbol in whole dots
// centred in it where fit_qr_modules chooses them, otherwise the image
// scaled to fill it.
void place_code(StickerPlan& plan, std::uint32_t qr_width, std::uint32_t qr_height, std::uint32_t x) {
  if (const auto modules = qr_symbol_modules(qr_width, qr_height)) {
    if (const std::uint32_t whole = fit_qr_modules(kQrSide, *modules, kQrMargin).whole; whole > 0) {
      const std::uint32_t side = *modules * whole;
      plan.qr = PlacedRect{x + (kQrSide - side) / 2, (kHeight - side) / 2, side, side};
      plan.modules = *modules;
      plan.module_dots = whole;
      return;
    }
  }
  plan.qr = PlacedRect{x, kQrMargin, kQrSide, kQrSide};
}

// The name's block fitted into room_width x room_height, unplaced.
NameLayout fit_name(const TextFonts& font, const std::vector<ShapedName>& lines, std::int64_t room_width,
                    std::int64_t room_height, PixelBox& grown) {
  NameLayout name = setting::block_of(NameStyle::Block, lines);
  setting::fit_size(
      name, kNameLargest, 1.0f, kNameSmallest,
      [&](float s) { grown = setting::measure_block(font, name, s, kNameSpacing); },
      [&] { return grown.width() <= room_width && grown.height() <= room_height; });
  setting::set_block(name, grown);
  return name;
}

}  // namespace

StickerPlan plan_sticker(std::uint32_t qr_width, std::uint32_t qr_height, std::string_view first, std::string_view last,
                         std::string_view phone, const fonts::FontFinder& finder) {
  StickerPlan plan;
  auto fonts = std::make_shared<TextFonts>(load_label_font(), &finder);
  const ShapedName shaped_phone = shape_phone_line(*fonts, phone);
  if (shaped_phone.empty()) {
    place_code(plan, qr_width, qr_height, (kWidth - kQrSide) / 2);
    return plan;
  }
  place_code(plan, qr_width, qr_height, kQrMargin);
  // A scaled image carries its quiet zone; a whole-dot symbol gets 4 modules.
  const std::int64_t quiet_right = plan.qr.x + plan.qr.width + std::int64_t{kQrQuietZoneModules} * plan.module_dots;
  const std::int64_t left = std::max<std::int64_t>(quiet_right, kQrMargin + kQrSide) + kTextGap;
  const PixelBox column{left, kQrMargin, kTextRight, kQrMargin + kQrSide};

  std::vector<ShapedName> lines;
  for (const std::string& line : name_lines(first, last)) lines.push_back(shape_name(*fonts, line));
  for (const ShapedName& line : lines) plan.missing += line.line.missing;
  plan.missing += shaped_phone.line.missing;

  // The phone's size first (it is short and must read); the name takes the
  // height left, and the two are centred on the sticker together.
  plan.phone = setting::readable_line_in(*fonts, shaped_phone, column, kPhoneLargest);
  const std::int64_t phone_height = plan.phone && plan.phone->ink ? plan.phone->ink->height() : 0;
  std::int64_t name_height = 0;
  if (!lines.empty()) {
    PixelBox grown;
    NameLayout name = fit_name(*fonts, lines, column.width(), column.height() - phone_height - kLineGap, grown);
    name_height = name.block.height;
    plan.name = std::move(name);
  }
  const std::int64_t total = name_height + (plan.name && plan.phone ? kLineGap : 0) + phone_height;
  const std::int64_t top = column.y0 + setting::half_of_positive(column.height() - total);
  if (plan.name) {
    NameLayout& name = *plan.name;
    name.block.x = column.x0 + setting::half_of_positive(column.width() - name.block.width);
    name.block.y = top;
    setting::place_ink(*fonts, name);
  }
  if (plan.phone && plan.phone->ink) {
    const std::int64_t phone_top = top + (plan.name ? name_height + kLineGap : 0);
    setting::move_line(*fonts, *plan.phone, 0, phone_top - plan.phone->ink->y0);
  }
  plan.fonts = std::move(fonts);
  return plan;
}

labelprinter::RgbaImage draw_sticker(const StickerPlan& plan, const QrImage& qr) {
  labelprinter::RgbaImage sticker(kWidth, kHeight);
  if (plan.module_dots > 0)
    labelprinter::overlay(sticker, qr_symbol_raster(qr, plan.modules, plan.module_dots), plan.qr.x, plan.qr.y);
  else
    labelprinter::overlay(sticker, labelprinter::resize_nearest(color_image_to_rgba(qr), plan.qr.width, plan.qr.height),
                          plan.qr.x, plan.qr.y);
  if (plan.fonts) {
    if (plan.name) setting::draw_name(sticker, *plan.fonts, *plan.name);
    if (plan.phone) setting::draw_name(sticker, *plan.fonts, *plan.phone);
  }
  return sticker;
}

labelprinter::RgbaImage compose_sticker(const QrImage& qr) {
  StickerPlan plan;
  place_code(plan, qr.width, qr.height, (kWidth - kQrSide) / 2);
  return draw_sticker(plan, qr);
}

labelprinter::RgbaImage compose_sticker(const QrImage& qr, std::string_view first, std::string_view last,
                                        std::string_view phone, const fonts::FontFinder& finder) {
  return draw_sticker(plan_sticker(qr.width, qr.height, first, last, phone, finder), qr);
}

QrPrintCheck check_qr_sticker(std::uint32_t qr_width, std::uint32_t qr_height) {
  const std::optional<std::uint32_t> modules = qr_symbol_modules(qr_width, qr_height);
  if (!modules) return {};
  QrPrintCheck check;
  check.module_dots = fit_qr_modules(kQrSide, *modules, kQrMargin).dots;
  // From this threshold up, the check keeps its initial density and message.
  if (check.module_dots >= kDenseBelowModuleDots) return check;
  if (check.module_dots >= kRefuseBelowModuleDots) {
    check.density = QrDensity::Dense;
    check.message = kDenseQrWarning;
  } else {
    check.density = QrDensity::TooDense;
    check.message = kStickerTooDense;
  }
  return check;
}

}  // namespace tovira
