// No mark of a name is cut off: on every preset the ink the label carries is
// all the ink the shaped lines make, inside the name's area, and exactly
// where the plan says.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "label/ink_bounds.hpp"
#include "label/label.hpp"
#include "label/label_layout.hpp"
#include "label/label_plan.hpp"
#include "label/text.hpp"
#include "labelprinter/encoding.hpp"
#include "test_images.hpp"

namespace tovira {
namespace {

using labelprinter::RgbaImage;

struct Name {
  const char* first;
  const char* last;
};

// Names whose marks reach past the label font's ascender and descender
// lines (Vietnamese capitals, Telugu letters below the base, Myanmar and
// Thai vowels, Sinhala, Georgian, emoji), the scripts of the earlier tests,
// a long name, and Latin ones.
const Name kNames[] = {
    {"NGUYỄN", "Thị Ánh"},  {"లక్ష్మి", "రెడ్డి"},  {"အောင်", "မြင့်"}, {"สมชาย", "ใจดี"},
    {"小明", "王芳"},      {"ශානි", "පෙරේරා"}, {"ნინო", "ბერიძე"}, {"山田", "花子"},
    {"ليلى", "حداد"},     {"נועה", "כהן"},     {"अनन्या", "शर्मा"},  {"Zoë", "🥜"},
    {"Łucja", "Dvořák"}, {"Ana", "Lee"},       {"Ёлка", "Иванова-Петрова"},
    {"Ǻǿ ŃĞŬŸỄ", "ỹ̃ g̰ j̤ Q̣"},
    {"東京都千代田区丸の内一丁目二番三号霞が関ビルディング四十五階", ""},
};

// The sum of how much each pixel is darkened (255 - red) over a box.
std::uint64_t darkness(const RgbaImage& image, const PixelBox& box) {
  std::uint64_t sum = 0;
  for (std::int64_t y = std::max<std::int64_t>(box.y0, 0); y < std::min<std::int64_t>(box.y1, image.height); ++y)
    for (std::int64_t x = std::max<std::int64_t>(box.x0, 0); x < std::min<std::int64_t>(box.x1, image.width); ++x)
      sum += 255u - image.at(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y))[0];
  return sum;
}

// Where a preset's name may put ink: the name column of the landscape
// labels (along the whole label), the band of the others, inside the
// margins.
PixelBox name_area(const LabelLayout& layout, LabelPreset preset) {
  const std::int64_t w = layout.width, h = layout.height;
  switch (label_size(preset).family) {
    case LabelFamily::Landscape: {
      const std::int64_t column = std::llround(static_cast<double>(w) * 0.38);
      return {w - column + 5, 0, w - 5, h};
    }
    case LabelFamily::TallBand:
    case LabelFamily::SquareBand: {
      const std::int64_t band = layout.qr_box.y - 20;  // the code starts 10 below the band
      return {10, 10, w - 10, 10 + band};
    }
    case LabelFamily::QrOnly: break;
  }
  return {};
}

TEST(LabelInk, EveryMarkOfTheShapedLinesReachesTheLabelInsideItsArea) {
  const QrImage no_code{};
  for (const Name& n : kNames)
    for (const LabelPreset preset : kAllLabelPresets) {
      SCOPED_TRACE(std::string(n.first) + " " + n.last + " on " + std::string(display_text(preset)));
      const LabelPlan plan = plan_label(preset, 0, 0, n.first, n.last);
      const RgbaImage label = draw_label(plan, no_code);
      const std::optional<test::Box> seen = test::ink_box(label);
      if (!plan.layout.name) {
        EXPECT_FALSE(seen.has_value());
        continue;
      }
      const NameLayout& name = *plan.layout.name;
      ASSERT_TRUE(name.ink.has_value());
      ASSERT_TRUE(seen.has_value());
      // The label's ink lies within the planned ink box, and that box
      // within the name's area.
      const PixelBox ink = *name.ink;
      EXPECT_TRUE(ink.contains(PixelBox{seen->x0, seen->y0, seen->x1, seen->y1}))
          << "drawn [" << seen->x0 << ", " << seen->x1 << ") x [" << seen->y0 << ", " << seen->y1 << ")";
      if (!name.fits) continue;  // a name too long even at the smallest size is clipped, as it always was
      const PixelBox area = name_area(plan.layout, preset);
      EXPECT_TRUE(area.contains(ink)) << "ink [" << ink.x0 << ", " << ink.x1 << ") x [" << ink.y0 << ", " << ink.y1
                                      << ") outside [" << area.x0 << ", " << area.x1 << ") x [" << area.y0 << ", "
                                      << area.y1 << ")";

      // Nothing was cut: each shaped line drawn alone on a roomy raster, at
      // the same size and the same fractions of a pixel, darkens as much as
      // the whole name does on the label.
      std::uint64_t free_darkness = 0;
      const float ascender = ascender_at(*plan.fonts, name.size);
      for (std::size_t i = 0; i < name.shaped.size(); ++i) {
        const ShapedName& line = name.shaped[i];
        const float pad = 64.0f;
        const float x = name.style == NameStyle::Line ? name.pen_x
                        : line.line.right_to_left     ? name.width - shaped_width(*plan.fonts, line, name.size)
                                                      : 0.0f;
        const float y = name.style == NameStyle::Line ? name.pen_y
                                                      : static_cast<float>(i) * name.line_advance + ascender;
        const auto box = shaped_ink(*plan.fonts, line, name.size, x + pad, y + pad);
        if (!box) continue;
        RgbaImage free(static_cast<std::uint32_t>(box->x1 + 64), static_cast<std::uint32_t>(box->y1 + 64));
        draw_shaped(free, *plan.fonts, line.line, name.size, x + pad, y + pad);
        free_darkness += darkness(free, PixelBox{0, 0, free.width, free.height});
      }
      const std::uint64_t on_label = darkness(label, PixelBox{0, 0, label.width, label.height});
      // Lines of a block may touch (marks of one line over the next), where
      // darkening is not additive; a clipped mark loses far more.
      EXPECT_NEAR(static_cast<double>(on_label), static_cast<double>(free_darkness),
                  0.002 * static_cast<double>(free_darkness));
    }
}

// How much a line or block darkens when each of its lines is drawn alone on
// a roomy raster, at its size and the same fractions of a pixel.
std::uint64_t free_darkness(const TextFonts& fonts, const NameLayout& name) {
  std::uint64_t sum = 0;
  const float ascender = ascender_at(fonts, name.size);
  for (std::size_t i = 0; i < name.shaped.size(); ++i) {
    const ShapedName& line = name.shaped[i];
    const float pad = 64.0f;
    const float x = name.style == NameStyle::Line ? name.pen_x
                    : line.line.right_to_left     ? name.width - shaped_width(fonts, line, name.size)
                                                  : 0.0f;
    const float y = name.style == NameStyle::Line ? name.pen_y : static_cast<float>(i) * name.line_advance + ascender;
    const auto box = shaped_ink(fonts, line, name.size, x + pad, y + pad);
    if (!box) continue;
    RgbaImage free(static_cast<std::uint32_t>(box->x1 + 64), static_cast<std::uint32_t>(box->y1 + 64));
    draw_shaped(free, fonts, line.line, name.size, x + pad, y + pad);
    sum += darkness(free, PixelBox{0, 0, free.width, free.height});
  }
  return sum;
}

// With the phone line beside them, names of every script still reach the
// label whole, and the phone's marks neither meet the name's nor fall off.
TEST(LabelInk, NamesOfEveryScriptAndThePhoneLineReachTheLabelWholeAndApart) {
  const QrImage no_code{};
  for (const Name& n : kNames)
    for (const LabelPreset preset : kAllLabelPresets) {
      SCOPED_TRACE(std::string(n.first) + " " + n.last + " on " + std::string(display_text(preset)));
      const LabelPlan plan = plan_label(preset, 0, 0, n.first, n.last, "(503) 555-0199");
      if (!plan.layout.phone) continue;
      ASSERT_TRUE(plan.layout.name && plan.layout.name->ink && plan.layout.phone->ink);
      const NameLayout& name = *plan.layout.name;
      const PixelBox phone = *plan.layout.phone->ink;
      const bool apart = phone.x1 <= name.ink->x0 || name.ink->x1 <= phone.x0 || phone.y1 <= name.ink->y0 ||
                         name.ink->y1 <= phone.y0;
      EXPECT_TRUE(apart);
      if (!name.fits) continue;  // a name too long even at the smallest size is clipped, as it always was
      const std::uint64_t expected = free_darkness(*plan.fonts, name) + free_darkness(*plan.fonts, *plan.layout.phone);
      const RgbaImage label = draw_label(plan, no_code);
      EXPECT_NEAR(static_cast<double>(darkness(label, PixelBox{0, 0, label.width, label.height})),
                  static_cast<double>(expected), 0.002 * static_cast<double>(expected));
    }
}

TEST(LabelInk, NamesWhoseInkFitsTheBoxAreSetAsBefore) {
  // Latin names keep today's sizes and places (the goldens pin their dots).
  const LabelPlan plan = plan_label(LabelPreset::Mm50x30, 680, 680, "Ana", "Lee");
  ASSERT_TRUE(plan.layout.name);
  EXPECT_EQ(plan.layout.name->size, 72.0f);
  EXPECT_EQ(plan.layout.name->block, (PlacedRect{378, 121, 163, 112}));
  EXPECT_EQ(plan.layout.name->origin_x, 0);
  EXPECT_EQ(plan.layout.name->origin_y, 0);
}

TEST(LabelInk, TheTildeAboveTheCircumflexStaysOnTheLabel) {
  // "NGUYỄN": the tilde sits above the label font's ascender line, where a
  // block as tall as the ascender-to-descender box used to cut it off.
  for (const LabelPreset preset : {LabelPreset::Mm50x30, LabelPreset::Mm40x30, LabelPreset::Mm50x70}) {
    const LabelPlan plan = plan_label(preset, 680, 680, "NGUYỄN", "Thị Ánh");
    ASSERT_TRUE(plan.layout.name);
    EXPECT_GT(plan.layout.name->origin_y, 0) << "the block grew above the ascender line on " << display_text(preset);
  }
  // One line, in the band: set lower than its box alone would put it.
  const LabelPlan square = plan_label(LabelPreset::Mm40x40, 680, 680, "NGUYỄN", "Thị Ánh");
  ASSERT_TRUE(square.layout.name && square.layout.name->ink);
  EXPECT_GE(square.layout.name->ink->y0, 10);
}

TEST(LabelSizes, EveryRowFollowsThePrintersRules) {
  for (const LabelSizeRow& row : kLabelSizes) {
    SCOPED_TRACE(std::string(row.display));
    // round(mm x 300 / 25.4), the width capped at the printhead.
    const auto dots = [](std::uint32_t mm) { return static_cast<std::uint32_t>(std::llround(mm * 300.0 / 25.4)); };
    EXPECT_EQ(row.width_dots, std::min(dots(row.width_mm), labelprinter::kPrintheadDots));
    EXPECT_EQ(row.height_dots, dots(row.height_mm));
    EXPECT_EQ(row.driver.millimetres(), std::make_pair(row.width_mm, row.height_mm));
    EXPECT_TRUE(row.display.starts_with(row.size_text));
    EXPECT_EQ(row.size_text, std::to_string(row.width_mm) + " \u00d7 " + std::to_string(row.height_mm) + " mm");
  }
}

TEST(LabelPlan, ANameTooSmallToReadIsWarnedAbout) {
  const char* kanji = "東京都千代田区丸の内一丁目二番三号霞が関ビルディング四十五階";  // 31 characters
  const LabelPlan small = plan_label(LabelPreset::Mm50x30, 0, 0, kanji, "");
  ASSERT_TRUE(small.layout.name);
  EXPECT_LT(small.layout.name->size, kSmallestReadableNameSize);
  EXPECT_TRUE(small.name_too_small);
  EXPECT_EQ(small.small_name, small_name_warning(small.layout.name->size));
  EXPECT_EQ(small_name_warning(14.0f),
            "The name prints only 1.2 mm tall on this label and may be hard to read; a larger label or a shorter "
            "name prints it bigger.");
  // The same name is printed all the same.
  EXPECT_TRUE(test::ink_box(draw_label(small, QrImage{}), 128).has_value());

  for (const LabelPreset preset : kAllLabelPresets) {
    const LabelPlan fine = plan_label(preset, 680, 680, "Ana", "Lee");
    EXPECT_FALSE(fine.name_too_small) << display_text(preset);
    EXPECT_EQ(fine.small_name, "");
  }
}

TEST(LabelInk, EachLineIsShapedOnceWhateverTheNumberOfSizesTried) {
  // 50 x 30 mm tries sizes from 72 down by 2: a long name walks through
  // them all, from the same shaped lines.
  const LabelPlan plan = plan_label(LabelPreset::Mm50x30, 680, 680, "Maximiliana-Josephina", "Oberndorfer");
  ASSERT_TRUE(plan.layout.name);
  EXPECT_EQ(plan.layout.name->shaped.size(), 2u);
  EXPECT_LT(plan.layout.name->size, 40.0f);
  EXPECT_EQ(plan.layout.name->width, measure_text_width(*plan.fonts, "Maximiliana-Josephina", plan.layout.name->size));
}

}  // namespace
}  // namespace tovira
