#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "label/font.hpp"
#include "label/label.hpp"
#include "label/label_layout.hpp"
#include "label/sticker.hpp"
#include "label/text.hpp"
#include "test_images.hpp"

namespace tovira {
namespace {

using labelprinter::Rgba;
using labelprinter::RgbaImage;
using test::Box;
using test::ink_box;
using test::square_qr;

}  // namespace

void PrintTo(const PlacedRect& r, std::ostream* os) {
  *os << "(" << r.x << ", " << r.y << ") " << r.width << " x " << r.height;
}

namespace {

TEST(LabelPreset, PixelSizesMillimetresAndDisplayTexts) {
  struct Case {
    LabelPreset preset;
    std::uint32_t w, h, mm_w, mm_h;
    const char* text;
  };
  const Case cases[] = {
      {LabelPreset::Mm50x30, 567, 354, 50, 30, "50 \xC3\x97 30 mm"},
      {LabelPreset::Mm40x30, 472, 354, 40, 30, "40 \xC3\x97 30 mm"},
      {LabelPreset::Mm50x70, 567, 827, 50, 70, "50 \xC3\x97 70 mm"},
      {LabelPreset::Mm40x40, 472, 472, 40, 40, "40 \xC3\x97 40 mm"},
      {LabelPreset::Mm25x25QrOnly, 295, 295, 25, 25, "25 \xC3\x97 25 mm (QR only)"},
  };
  ASSERT_EQ(std::size(cases), std::size(kAllLabelPresets));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    EXPECT_EQ(kAllLabelPresets[i], c.preset);
    EXPECT_EQ(label_pixels(c.preset), std::make_pair(c.w, c.h));
    EXPECT_EQ(label_millimetres(c.preset), std::make_pair(c.mm_w, c.mm_h));
    EXPECT_EQ(display_text(c.preset), c.text);
  }
}

TEST(LabelNames, TrimmedLinesAndDisplayLine) {
  struct Case {
    const char* first;
    const char* last;
    std::vector<std::string> lines;
    const char* line;
  };
  const Case cases[] = {
      {"Ana", "Lee", {"Ana", "Lee"}, "Ana Lee"},
      {"  Ana\t", " \n", {"Ana"}, "Ana"},
      {"", " Lee ", {"Lee"}, "Lee"},
      // No-break space, ideographic space and em space are white space too.
      {"\xC2\xA0Mia Rose\xE3\x80\x80", "\xE2\x80\x83", {"Mia Rose"}, "Mia Rose"},
      {" ", "\t", {}, ""},
      {"", "", {}, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(name_lines(c.first, c.last), c.lines) << c.first << "|" << c.last;
    EXPECT_EQ(display_name_line(c.first, c.last), c.line) << c.first << "|" << c.last;
  }
}

TEST(LabelImage, QrImageConvertsPixelByPixelAndShortListsPadWithWhite) {
  QrImage qr{3, 2, {{1, 2, 3, 4}, {0, 0, 0, 0}, {9, 8, 7, 255}, {10, 20, 30, 40}}};
  const RgbaImage img = color_image_to_rgba(qr);
  ASSERT_EQ(img.width, 3u);
  ASSERT_EQ(img.height, 2u);
  EXPECT_EQ(img.pixel(0, 0), (Rgba{1, 2, 3, 4}));
  EXPECT_EQ(img.pixel(1, 0), (Rgba{0, 0, 0, 0}));
  EXPECT_EQ(img.pixel(2, 0), (Rgba{9, 8, 7, 255}));
  EXPECT_EQ(img.pixel(0, 1), (Rgba{10, 20, 30, 40}));
  EXPECT_EQ(img.pixel(1, 1), labelprinter::kOpaqueWhite);
  EXPECT_EQ(img.pixel(2, 1), labelprinter::kOpaqueWhite);
}

class LabelLayoutTest : public ::testing::Test {
 protected:
  TextFonts font{load_label_font()};
};

// Images that are not rendered codes (no 8-pixel module grid) are scaled
// into the box as a whole.
TEST_F(LabelLayoutTest, QrSideAndPositionForSquareImagesThatAreNotRenderedCodes) {
  struct Case {
    LabelPreset preset;
    bool named;
    std::uint32_t side;
    std::int64_t x, y;
  };
  const Case cases[] = {
      {LabelPreset::Mm50x30, true, 332, 10, 11},       {LabelPreset::Mm50x30, false, 334, 10, 10},
      {LabelPreset::Mm40x30, true, 273, 10, 40},       {LabelPreset::Mm40x30, false, 334, 10, 10},
      {LabelPreset::Mm25x25QrOnly, true, 275, 10, 10}, {LabelPreset::Mm25x25QrOnly, false, 275, 10, 10},
      {LabelPreset::Mm50x70, true, 547, 10, 169},      {LabelPreset::Mm50x70, false, 547, 10, 10},
      {LabelPreset::Mm40x40, true, 376, 48, 86},       {LabelPreset::Mm40x40, false, 452, 10, 10},
  };
  for (const Case& c : cases) {
    for (std::uint32_t qr_side : {700u, 1001u}) {
      const LabelLayout layout =
          plan_m2_label(font, c.preset, qr_side, qr_side, c.named ? "Ana" : " ", c.named ? "Lee" : "");
      EXPECT_EQ(layout.qr, (PlacedRect{c.x, c.y, c.side, c.side}))
          << display_text(c.preset) << " named=" << c.named << " qr=" << qr_side;
      EXPECT_EQ(layout.name.has_value(), c.named && c.preset != LabelPreset::Mm25x25QrOnly);
      EXPECT_EQ(layout.module_dots, 0u);
    }
  }
}

// A rendered code's symbol, `modules` per side: floor(box / (modules + 4))
// dots per module centred in the same box where that is not smaller than
// the whole image (4 modules of quiet zone) scaled to the box, or 8 dots or
// more; otherwise the image is scaled to the box as before (dots 0).
TEST_F(LabelLayoutTest, RenderedCodesGetWholeDotModulesWhereTheyDoNotShrinkTheCode) {
  struct Case {
    LabelPreset preset;
    bool named;
    std::uint32_t modules;
    std::uint32_t dots;
    PlacedRect qr;
  };
  const Case cases[] = {
      // 50 x 30 box 332 at (10, 11).
      {LabelPreset::Mm50x30, true, 105, 3, {18, 19, 315, 315}},   // 332 / 109; scaled 332 / 113 = 2.94
      {LabelPreset::Mm50x30, true, 161, 2, {15, 16, 322, 322}},   // 332 / 165; scaled 1.96
      {LabelPreset::Mm50x30, true, 21, 12, {50, 51, 252, 252}},   // 13 would leave less than 4 modules of white
      {LabelPreset::Mm50x30, true, 33, 8, {44, 45, 264, 264}},    // scaled 8.1, but 8 dots are plenty
      {LabelPreset::Mm50x30, true, 57, 0, {10, 11, 332, 332}},    // 5 < 332 / 65 = 5.1
      {LabelPreset::Mm50x30, true, 113, 0, {10, 11, 332, 332}},   // 2 < 2.74
      {LabelPreset::Mm50x30, false, 113, 0, {10, 10, 334, 334}},  // box 334 at (10, 10)
      {LabelPreset::Mm40x30, true, 77, 0, {10, 40, 273, 273}},    // 3 < 3.21
      {LabelPreset::Mm25x25QrOnly, true, 117, 0, {10, 10, 275, 275}},
      // 50 x 70 box 547 at (10, 169): 547 / 29 = 18 would leave less than
      // 4 modules of white with the 10-dot margin, so 567 / 33 = 17.
      {LabelPreset::Mm50x70, true, 25, 17, {71, 230, 425, 425}},
      {LabelPreset::Mm50x70, false, 177, 3, {18, 18, 531, 531}},  // 547 / 181; scaled 2.96
      {LabelPreset::Mm50x70, true, 133, 0, {10, 169, 547, 547}},  // 3 < 3.88
      {LabelPreset::Mm40x40, true, 105, 0, {48, 86, 376, 376}},   // 3 < 3.33
      {LabelPreset::Mm40x40, false, 177, 0, {10, 10, 452, 452}},  // 2 < 2.44
  };
  for (const Case& c : cases) {
    const std::uint32_t side = (c.modules + 8) * 8;
    const LabelLayout layout = plan_m2_label(font, c.preset, side, side, c.named ? "Ana" : "", c.named ? "Lee" : "");
    EXPECT_EQ(layout.modules, c.dots > 0 ? c.modules : 0u) << display_text(c.preset) << " " << c.modules;
    EXPECT_EQ(layout.module_dots, c.dots) << display_text(c.preset) << " " << c.modules;
    EXPECT_EQ(layout.qr, c.qr) << display_text(c.preset) << " " << c.modules;
  }
  // Version 40 on 25 x 25 mm: one dot per module would be needed; the image
  // is scaled into the box as before (and printing is refused).
  const LabelLayout dense = plan_m2_label(font, LabelPreset::Mm25x25QrOnly, 1480, 1480, "", "");
  EXPECT_EQ(dense.module_dots, 0u);
  EXPECT_EQ(dense.qr, (PlacedRect{10, 10, 275, 275}));
}

TEST(LabelQr, OnlyRenderedCodeSizesHaveAModuleGrid) {
  EXPECT_EQ(qr_symbol_modules(232, 232), 21u);
  EXPECT_EQ(qr_symbol_modules(264, 264), 25u);
  EXPECT_EQ(qr_symbol_modules(1480, 1480), 177u);
  for (const auto& [w, h] : {std::pair{232u, 264u}, {240u, 240u}, {1512u, 1512u}, {224u, 224u}, {233u, 233u},
                             {0u, 0u}, {400u, 400u}})
    EXPECT_EQ(qr_symbol_modules(w, h), std::nullopt) << w << " x " << h;
}

TEST_F(LabelLayoutTest, SmallCodesAreNeverEnlargedOnLandscapeLabelsButFillTheBandLabels) {
  struct Case {
    LabelPreset preset;
    PlacedRect qr;
  };
  for (const Case& c : {Case{LabelPreset::Mm50x30, {10, 127, 100, 100}}, Case{LabelPreset::Mm40x30, {10, 127, 100, 100}},
                        Case{LabelPreset::Mm25x25QrOnly, {10, 97, 100, 100}},
                        Case{LabelPreset::Mm50x70, {10, 169, 547, 547}}, Case{LabelPreset::Mm40x40, {48, 86, 376, 376}}}) {
    EXPECT_EQ(plan_m2_label(font, c.preset, 100, 100, "Ana", "Lee").qr, c.qr) << display_text(c.preset);
  }
  // A wide image keeps its proportions: limited by width on the band label.
  EXPECT_EQ(plan_m2_label(font, LabelPreset::Mm50x70, 1000, 500, "", "").qr, (PlacedRect{10, 10, 547, 274}));
}

TEST_F(LabelLayoutTest, AnaLeeOnEveryPreset) {
  // Landscape: both lines at 72, turned and centred in the name column.
  const LabelLayout wide = plan_m2_label(font, LabelPreset::Mm50x30, 680, 680, "Ana", "Lee");
  ASSERT_TRUE(wide.name);
  EXPECT_EQ(wide.name->style, NameStyle::TurnedBlock);
  EXPECT_EQ(wide.name->lines, (std::vector<std::string>{"Ana", "Lee"}));
  EXPECT_EQ(wide.name->size, 72.0f);
  EXPECT_NEAR(wide.name->width, 110.41f, 0.005f);
  EXPECT_NEAR(wide.name->height, 162.0f, 1e-3f);
  EXPECT_TRUE(wide.name->fits);
  EXPECT_EQ(wide.name->block, (PlacedRect{378, 121, 163, 112}));

  const LabelLayout narrow = plan_m2_label(font, LabelPreset::Mm40x30, 680, 680, "Ana", "Lee");
  ASSERT_TRUE(narrow.name);
  EXPECT_EQ(narrow.name->size, 72.0f);  // block height 162 <= 179 - 10
  EXPECT_EQ(narrow.name->block, (PlacedRect{301, 121, 163, 112}));  // 298 + (169 - 163) / 2

  // 40 x 40: one line at 48, centred with a fractional pen.
  const LabelLayout square = plan_m2_label(font, LabelPreset::Mm40x40, 680, 680, "Ana", "Lee");
  ASSERT_TRUE(square.name);
  EXPECT_EQ(square.name->style, NameStyle::Line);
  EXPECT_EQ(square.name->lines, (std::vector<std::string>{"Ana Lee"}));
  EXPECT_EQ(square.name->size, 48.0f);
  EXPECT_NEAR(square.name->width, 151.79f, 0.005f);
  EXPECT_NEAR(square.name->pen_x, 160.10f, 0.006f);
  EXPECT_NEAR(square.name->pen_y, 58.91f, 0.005f);

  // 50 x 70: two lines at 56 in a centred block.
  const LabelLayout tall = plan_m2_label(font, LabelPreset::Mm50x70, 680, 680, "Ana", "Lee");
  ASSERT_TRUE(tall.name);
  EXPECT_EQ(tall.name->style, NameStyle::Block);
  EXPECT_EQ(tall.name->size, 56.0f);
  EXPECT_NEAR(tall.name->width, 85.87f, 0.005f);
  EXPECT_NEAR(tall.name->height, 123.2f, 1e-3f);
  EXPECT_EQ(tall.name->block, (PlacedRect{240, 22, 87, 125}));

  // Only a last name: one line holding it.
  const LabelLayout last_only = plan_m2_label(font, LabelPreset::Mm50x70, 680, 680, "  ", "Lee");
  ASSERT_TRUE(last_only.name);
  EXPECT_EQ(last_only.name->lines, (std::vector<std::string>{"Lee"}));
}

TEST_F(LabelLayoutTest, VeryLongNamesFallBackToTheSmallestSize) {
  const std::string long_name(80, 'W');
  for (LabelPreset preset : {LabelPreset::Mm50x30, LabelPreset::Mm40x30}) {
    const auto [w, h] = label_pixels(preset);
    const LabelLayout layout = plan_m2_label(font, preset, 680, 680, long_name, "Lee");
    ASSERT_TRUE(layout.name);
    EXPECT_EQ(layout.name->size, 12.0f);
    EXPECT_FALSE(layout.name->fits);
    EXPECT_EQ(layout.name->width, measure_text_width(font, long_name, 12.0f));
    EXPECT_GT(layout.name->block.height, h);
    EXPECT_EQ(layout.name->block.y, 0);  // placed at the top edge, clipped at the bottom
    const std::int64_t column = std::llround(w * 0.38);
    const std::int64_t area = w - column;
    EXPECT_EQ(layout.name->block.x, area + 5 + (column - 10 - layout.name->block.width) / 2);
  }
  const LabelLayout square = plan_m2_label(font, LabelPreset::Mm40x40, 680, 680, long_name, "");
  ASSERT_TRUE(square.name);
  EXPECT_EQ(square.name->size, 10.0f);
  EXPECT_FALSE(square.name->fits);
  EXPECT_LT(square.name->pen_x, 10.0f);
  // Centred about the middle of the label, overflowing both margins equally.
  EXPECT_NEAR(square.name->pen_x + square.name->width / 2, 236.0f, 1e-3f);

  const LabelLayout band = plan_m2_label(font, LabelPreset::Mm50x70, 680, 680, long_name, "Lee");
  ASSERT_TRUE(band.name);
  EXPECT_EQ(band.name->size, 10.0f);
  EXPECT_EQ(band.name->block.x, 10);  // wider than the label: starts at the margin
}

// The label with an all-black code: the code's square must be black exactly
// where the layout puts it, and the name's ink must match the text drawn
// on its own as the layout describes.
TEST_F(LabelLayoutTest, ComposedLabelsFollowTheLayout) {
  const QrImage qr = square_qr(400);
  for (LabelPreset preset : kAllLabelPresets) {
    for (const auto& [first, last] : {std::pair{"Ana", "Lee"}, std::pair{"", ""}}) {
      const RgbaImage label = compose_m2_label(qr, preset, first, last);
      const LabelLayout layout = plan_m2_label(font, preset, 400, 400, first, last);
      const auto [w, h] = label_pixels(preset);
      ASSERT_EQ(label.width, w);
      ASSERT_EQ(label.height, h);
      const Box qr_box{layout.qr.x, layout.qr.y, layout.qr.x + layout.qr.width, layout.qr.y + layout.qr.height};
      // The code's square is solid black and nothing outside it is part of the code.
      EXPECT_EQ(ink_box(label, 1, qr_box), qr_box) << display_text(preset);
      for (std::int64_t y = qr_box.y0; y < qr_box.y1; ++y)
        for (std::int64_t x = qr_box.x0; x < qr_box.x1; ++x)
          ASSERT_EQ(label.pixel(std::uint32_t(x), std::uint32_t(y)), labelprinter::kOpaqueBlack);

      RgbaImage expected(w, h);
      if (layout.name) {
        const NameLayout& name = *layout.name;
        const float ascender = ascender_at(font, name.size);
        if (name.style == NameStyle::Line) {
          draw_text(expected, font, name.lines[0], name.size, name.pen_x, name.pen_y);
        } else {
          const auto bw = std::uint32_t(std::ceil(name.width)) + 1;
          const auto bh = std::uint32_t(std::ceil(name.height)) + 1;
          RgbaImage block(bw, bh);
          for (std::size_t i = 0; i < name.lines.size(); ++i)
            draw_text(block, font, name.lines[i], name.size, 0, float(i) * name.line_advance + ascender);
          // Turned a quarter clockwise: (x, y) goes to (bh - 1 - y, x), so
          // the tops of the letters face the right edge.
          const bool turned = name.style == NameStyle::TurnedBlock;
          for (std::uint32_t y = 0; y < bh; ++y)
            for (std::uint32_t x = 0; x < bw; ++x) {
              const std::int64_t tx = name.block.x + (turned ? bh - 1 - y : x);
              const std::int64_t ty = name.block.y + (turned ? x : y);
              if (tx >= 0 && ty >= 0 && tx < w && ty < h)
                std::copy_n(block.at(x, y), 4, expected.at(std::uint32_t(tx), std::uint32_t(ty)));
            }
        }
      }
      // Everything outside the code is the name alone on white.
      for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) {
          if (x >= qr_box.x0 && x < qr_box.x1 && y >= qr_box.y0 && y < qr_box.y1) continue;
          ASSERT_EQ(label.pixel(x, y), expected.pixel(x, y)) << display_text(preset) << " " << first << " at " << x
                                                             << "," << y;
        }
      if (layout.name) {
        EXPECT_TRUE(ink_box(expected).has_value());
      }
    }
  }
}

TEST_F(LabelLayoutTest, EveryPresetKeepsItsSizeWhateverTheInputs) {
  const std::string long_name(300, 'M');
  const QrImage inputs[] = {QrImage{}, square_qr(1), QrImage{7, 3, {}}, square_qr(700)};
  for (LabelPreset preset : kAllLabelPresets)
    for (const QrImage& qr : inputs)
      for (const auto& [first, last] : {std::pair<std::string, std::string>{"", ""}, {long_name, long_name},
                                        {"\xFF\xFE", "\xE2\x82"}}) {
        const RgbaImage label = compose_m2_label(qr, preset, first, last);
        EXPECT_EQ(std::make_pair(label.width, label.height), label_pixels(preset));
        EXPECT_EQ(label.pixels.size(), std::size_t{label.width} * label.height * 4);
      }
}

// A rendered-code-shaped image whose module (x, y) is dark when `dark` says so.
template <class Dark>
QrImage code_image(std::uint32_t modules, Dark dark) {
  const std::uint32_t side = (modules + 8) * 8;
  QrImage qr{side, side, std::vector<Rgba>(std::size_t{side} * side, labelprinter::kOpaqueWhite)};
  for (std::uint32_t y = 32; y < side - 32; ++y)
    for (std::uint32_t x = 32; x < side - 32; ++x)
      if (dark(x / 8 - 4, y / 8 - 4)) qr.pixels[std::size_t{y} * side + x] = labelprinter::kOpaqueBlack;
  return qr;
}

bool scattered(std::uint32_t x, std::uint32_t y) { return (x * 7 + y * 3) % 5 < 2 || x == 0 || y == 0; }

// Every dot of the symbol shows its module; 4 modules of white surround the
// symbol inside the raster, so neither the name nor the label's edge comes
// closer, on every preset, with and without names, for small to huge codes.
// Scaled codes carry their own 4 modules of quiet zone: the whole scaled
// image must show on the label untouched.
TEST_F(LabelLayoutTest, SymbolKeepsFourModulesOfWhiteAndNothingIsDrawnOverIt) {
  const std::string long_name(60, 'W');
  // On 50 x 30 mm with a name: 12 whole dots, scaled 5.1, 3.7 and 2.0, too dense.
  for (const std::uint32_t version : {1u, 10u, 16u, 30u, 37u}) {
    const std::uint32_t modules = 17 + 4 * version;
    const QrImage qr = code_image(modules, scattered);
    for (LabelPreset preset : kAllLabelPresets)
      for (const auto& [first, last] : {std::pair<std::string, std::string>{"Ana", "Lee"}, {"", ""},
                                        {long_name, long_name}}) {
        const std::string where = std::string(display_text(preset)) + " v" + std::to_string(version) + " " + first;
        const LabelLayout layout = plan_m2_label(font, preset, qr.width, qr.height, first, last);
        const QrPrintCheck check = check_qr_print(preset, qr.width, qr.height, first, last);
        const RgbaImage label = compose_m2_label(qr, preset, first, last);
        if (layout.module_dots == 0) {
          EXPECT_DOUBLE_EQ(check.module_dots, double(layout.qr.width) / (modules + 8)) << where;
          if (!check.printable()) continue;
          const RgbaImage scaled = labelprinter::resize_nearest(color_image_to_rgba(qr), layout.qr.width,
                                                                layout.qr.height);
          ASSERT_GE(layout.qr.x, 0) << where;
          ASSERT_GE(layout.qr.y, 0) << where;
          ASSERT_LE(layout.qr.x + layout.qr.width, label.width) << where;
          ASSERT_LE(layout.qr.y + layout.qr.height, label.height) << where;
          for (std::uint32_t y = 0; y < scaled.height; ++y)
            for (std::uint32_t x = 0; x < scaled.width; ++x)
              ASSERT_EQ(label.pixel(std::uint32_t(layout.qr.x + x), std::uint32_t(layout.qr.y + y)),
                        scaled.pixel(x, y))
                  << where << " at " << x << "," << y;
          continue;
        }
        EXPECT_EQ(check.module_dots, layout.module_dots) << where;
        const std::int64_t k = layout.module_dots;
        const Box quiet{layout.qr.x - 4 * k, layout.qr.y - 4 * k, layout.qr.x + layout.qr.width + 4 * k,
                        layout.qr.y + layout.qr.height + 4 * k};
        ASSERT_GE(quiet.x0, 0) << where;
        ASSERT_GE(quiet.y0, 0) << where;
        ASSERT_LE(quiet.x1, label.width) << where;
        ASSERT_LE(quiet.y1, label.height) << where;
        for (std::int64_t y = quiet.y0; y < quiet.y1; ++y)
          for (std::int64_t x = quiet.x0; x < quiet.x1; ++x) {
            const std::int64_t mx = x - layout.qr.x;
            const std::int64_t my = y - layout.qr.y;
            const bool in_symbol = mx >= 0 && my >= 0 && mx < layout.qr.width && my < layout.qr.height;
            const bool dark = in_symbol && scattered(std::uint32_t(mx / k), std::uint32_t(my / k));
            ASSERT_EQ(label.pixel(std::uint32_t(x), std::uint32_t(y)),
                      dark ? labelprinter::kOpaqueBlack : labelprinter::kOpaqueWhite)
                << where << " at " << x << "," << y;
          }
      }
  }
}

TEST(LabelPrintCheck, WarnsBelowFiveDotsAndRefusesBelowTwoNamingThePresetsThatFit) {
  struct Case {
    LabelPreset preset;
    bool named;
    std::uint32_t version;
    QrDensity density;
    double dots;  // as printed: whole, or box / (modules + 8) where scaled
    std::string message;
  };
  const std::string dense(kDenseQrWarning);
  const Case cases[] = {
      // 50 x 30 mm with a name: box 332.
      {LabelPreset::Mm50x30, true, 11, QrDensity::Fine, 5, ""},            // 332 / 65 whole
      {LabelPreset::Mm50x30, true, 12, QrDensity::Dense, 332.0 / 73, dense},  // 4 whole would be smaller
      {LabelPreset::Mm50x30, true, 16, QrDensity::Dense, 332.0 / 89, dense},
      {LabelPreset::Mm50x30, true, 36, QrDensity::Dense, 2, dense},
      {LabelPreset::Mm50x30, true, 37, QrDensity::TooDense, 332.0 / 173,
       "This QR code is too dense to print on 50 \u00d7 30 mm; choose 50 \u00d7 70 mm or 40 \u00d7 40 mm, or "
       "shorten the notes."},
      // 25 x 25 mm: box 275; most dots first (3.77, 2.59, 2.29).
      {LabelPreset::Mm25x25QrOnly, true, 29, QrDensity::Dense, 2, dense},
      {LabelPreset::Mm25x25QrOnly, true, 30, QrDensity::TooDense, 275.0 / 145,
       "This QR code is too dense to print on 25 \u00d7 25 mm; choose 50 \u00d7 70 mm, 40 \u00d7 40 mm or "
       "50 \u00d7 30 mm, or shorten the notes."},
      // Without a name the landscape box grows to 334 and 40 x 30 mm fits
      // too; equal sizes keep the list order.
      {LabelPreset::Mm25x25QrOnly, false, 30, QrDensity::TooDense, 275.0 / 145,
       "This QR code is too dense to print on 25 \u00d7 25 mm; choose 50 \u00d7 70 mm, 40 \u00d7 40 mm, "
       "50 \u00d7 30 mm or 40 \u00d7 30 mm, or shorten the notes."},
      {LabelPreset::Mm40x30, true, 40, QrDensity::TooDense, 273.0 / 185,
       "This QR code is too dense to print on 40 \u00d7 30 mm; choose 50 \u00d7 70 mm or 40 \u00d7 40 mm, or "
       "shorten the notes."},
      {LabelPreset::Mm50x70, true, 22, QrDensity::Fine, 5, ""},
      {LabelPreset::Mm50x70, true, 33, QrDensity::Dense, 547.0 / 157, dense},
      {LabelPreset::Mm50x70, false, 40, QrDensity::Dense, 3, dense},
      {LabelPreset::Mm40x40, true, 13, QrDensity::Fine, 5, ""},                 // 376 / 73 whole
      {LabelPreset::Mm40x40, true, 14, QrDensity::Dense, 376.0 / 81, dense},   // 4.64 scaled
  };
  for (const Case& c : cases) {
    const std::uint32_t side = (17 + 4 * c.version + 8) * 8;
    const QrPrintCheck check = check_qr_print(c.preset, side, side, c.named ? " Ana" : "", c.named ? "Lee" : "\t");
    EXPECT_EQ(check.density, c.density) << display_text(c.preset) << " v" << c.version;
    EXPECT_DOUBLE_EQ(check.module_dots, c.dots) << display_text(c.preset) << " v" << c.version;
    EXPECT_EQ(check.message, c.message) << display_text(c.preset) << " v" << c.version;
    EXPECT_EQ(check.printable(), c.density != QrDensity::TooDense);
  }
  // Anything else than a rendered code is not judged.
  EXPECT_EQ(check_qr_print(LabelPreset::Mm25x25QrOnly, 400, 400, "", ""), QrPrintCheck{});
}

TEST(LabelCompose, TransparentAndSolidBackgroundsGiveTheSameLabelAndSticker) {
  const QrImage solid = square_qr(232, labelprinter::kOpaqueWhite, 120);
  const QrImage transparent = square_qr(232, Rgba{0, 0, 0, 0}, 120);
  for (LabelPreset preset : kAllLabelPresets) {
    const RgbaImage label = compose_m2_label(transparent, preset, "Ana", "Lee");
    EXPECT_EQ(label, compose_m2_label(solid, preset, "Ana", "Lee")) << display_text(preset);
    for (std::size_t i = 3; i < label.pixels.size(); i += 4) ASSERT_EQ(label.pixels[i], 255);
  }
  EXPECT_EQ(compose_sticker(transparent), compose_sticker(solid));
}

TEST(Sticker, CodeFillsExactlyTheCentredSquare) {
  // Sizes that are not rendered codes are scaled to the whole square.
  for (std::uint32_t side : {7u, 233u, 450u, 1337u}) {
    const RgbaImage sticker = compose_sticker(square_qr(side));
    ASSERT_EQ(sticker.width, 1050u);
    ASSERT_EQ(sticker.height, 600u);
    EXPECT_EQ(ink_box(sticker), (Box{300, 75, 750, 525})) << side;
    EXPECT_EQ(ink_box(sticker, 1, Box{300, 75, 750, 525}), (Box{300, 75, 750, 525})) << "solid black inside";
    EXPECT_EQ(sticker.pixel(299, 300), labelprinter::kOpaqueWhite);
    EXPECT_EQ(sticker.pixel(750, 300), labelprinter::kOpaqueWhite);
  }
  // Nearest-neighbour scaling: no grey appears at module edges.
  const RgbaImage sticker = compose_sticker(square_qr(29, labelprinter::kOpaqueWhite, 9));
  for (std::size_t i = 0; i < sticker.pixels.size(); i += 4)
    ASSERT_TRUE(sticker.pixels[i] == 0 || sticker.pixels[i] == 255) << i;
}

TEST(Sticker, RenderedCodesGetWholeDotModulesWhereTheyDoNotShrinkTheCode) {
  struct Case {
    std::uint32_t modules, dots;  // 0: the whole image scaled to the square
  };
  // floor(450 / (modules + 4)) against 450 / (modules + 8): 18 > 15.5 (21
  // would get 18), 6 > 5.84, 3 < 3.72, 2 < 2.43.
  for (const Case c : {Case{21, 18}, Case{69, 6}, Case{113, 0}, Case{177, 0}}) {
    const QrImage code = code_image(c.modules, scattered);
    const RgbaImage sticker = compose_sticker(code);
    if (c.dots == 0) {
      const RgbaImage scaled = labelprinter::resize_nearest(color_image_to_rgba(code), 450, 450);
      for (std::uint32_t y = 0; y < 450; ++y)
        for (std::uint32_t x = 0; x < 450; ++x)
          ASSERT_EQ(sticker.pixel(300 + x, 75 + y), scaled.pixel(x, y)) << c.modules << " at " << x << "," << y;
      continue;
    }
    const std::uint32_t side = c.modules * c.dots;
    const std::uint32_t x0 = (1050 - side) / 2, y0 = (600 - side) / 2;
    ASSERT_EQ(ink_box(sticker), (Box{x0, y0, x0 + side, y0 + side})) << c.modules;
    for (std::uint32_t y = 0; y < side; ++y)
      for (std::uint32_t x = 0; x < side; ++x)
        ASSERT_EQ(sticker.pixel(x0 + x, y0 + y),
                  scattered(x / c.dots, y / c.dots) ? labelprinter::kOpaqueBlack : labelprinter::kOpaqueWhite)
            << c.modules << " at " << x << "," << y;
  }
}

}  // namespace
}  // namespace tovira
