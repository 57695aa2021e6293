#include <cmath>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>

#include <gtest/gtest.h>

#include "label/font.hpp"
#include "labelprinter/path_text.hpp"
#include "label/text.hpp"
#include "test_images.hpp"

namespace tovira {
namespace {

using labelprinter::RgbaImage;
using labelprinter::Rgba;

TEST(LabelFont, EmbeddedFontHasTheExpectedMetrics) {
  EXPECT_EQ(embedded_label_font().size(), 362552u);
  const Font font = load_label_font();
  EXPECT_EQ(font.units_per_em(), 1000u);
  EXPECT_EQ(font.ascender(), 932);
  EXPECT_EQ(font.descender(), -189);
  EXPECT_EQ(font.glyph_count(), 1261u);
  EXPECT_EQ(font.advance(font.glyph_index(U'A')), 641u);
  EXPECT_EQ(font.advance(font.glyph_index(U'n')), 569u);
  EXPECT_EQ(font.advance(font.glyph_index(U'a')), 509u);
  const std::uint32_t space = font.glyph_index(U' ');
  EXPECT_NE(space, 0u);
  EXPECT_EQ(font.advance(space), 228u);
  EXPECT_FALSE(font.outline_bounds(space).has_value());
  // Unmapped characters fall back to the missing-glyph box, which has an outline.
  EXPECT_EQ(font.glyph_index(U'\U0001F600'), 0u);
  EXPECT_TRUE(font.outline_bounds(0).has_value());
  EXPECT_EQ(font.advance(font.glyph_count() + 5), 0u);
}

TEST(LabelFont, GarbageDoesNotParse) {
  const std::uint8_t junk[] = {0, 1, 0, 0, 9, 9, 9, 9};
  EXPECT_FALSE(Font::parse(junk).has_value());
  EXPECT_FALSE(Font::parse({}).has_value());
}

// Installed fallback fonts are opened by path; a user's font folder lies
// below their user name, which may be in any script.
TEST(LabelFont, OpensFontFilesByPathInAnyScript) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / labelprinter::path_from_utf8("tovira-font-Zoë-花子-ليلى");
  std::filesystem::create_directories(folder);
  const auto write = [&](const char* name, std::span<const std::uint8_t> bytes) {
    const std::filesystem::path path = folder / labelprinter::path_from_utf8(name);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return path;
  };
  const std::uint8_t junk[] = {0, 1, 0, 0, 9, 9, 9, 9};

  {  // closed before the folder goes: Windows keeps a mapped file from being deleted
    const auto font = Font::open(write("Ubuntü Light.ttf", embedded_label_font()), 0);
    ASSERT_TRUE(font.has_value()) << font.error();
    EXPECT_EQ(font->units_per_em(), 1000u);
    EXPECT_EQ(font->ascender(), 932);
    EXPECT_EQ(font->advance(font->glyph_index(U'A')), 641u);
    // The shaper reads the same file: its glyphs are the character map's.
    const auto shaped = font->shape(U"Ana", 0, 3, false, 0x4C61746E /* Latn */, true);
    ASSERT_EQ(shaped.size(), 3u);
    EXPECT_EQ(shaped[0].glyph, font->glyph_index(U'A'));
    EXPECT_EQ(shaped[1].glyph, font->glyph_index(U'n'));
    EXPECT_EQ(shaped[1].x_advance, 569);
  }
  EXPECT_FALSE(Font::open(write("Müll.ttf", junk), 0).has_value());
  EXPECT_FALSE(Font::open(folder / "absent.ttf", 0).has_value());
  std::error_code error;
  EXPECT_GT(std::filesystem::remove_all(folder, error), 0u) << error.message();
}

TEST(TextMetrics, WidthsAndBlockHeights) {
  const TextFonts font{load_label_font()};
  EXPECT_NEAR(measure_text_width(font, "Ana", 72.0f), 110.41f, 0.005f);
  EXPECT_NEAR(measure_text_width(font, "Ana", 48.0f), 110.41f * 48 / 72, 0.005f);
  EXPECT_EQ(measure_text_width(font, "", 72.0f), 0.0f);
  // A space is one advance of 228 units; no kerning between the words.
  EXPECT_NEAR(measure_text_width(font, "Ana Lee", 56.0f),
              measure_text_width(font, "Ana", 56.0f) + 228.0f * 56 / 1121 + measure_text_width(font, "Lee", 56.0f),
              1e-3f);
  // Characters the font lacks measure as the missing glyph, one per scalar value.
  EXPECT_EQ(measure_text_width(font, "\xF0\x9F\x98\x80", 30.0f), measure_text_width(font, "\xEF\xBF\xBF", 30.0f));

  struct Case {
    float size, spacing;
    std::uint32_t lines;
    float advance, height;
  };
  for (const Case c : {Case{72, 1.25f, 0, 90, 0}, Case{72, 1.25f, 1, 90, 72}, Case{72, 1.25f, 2, 90, 162},
                       Case{56, 1.2f, 2, 67.2f, 123.2f}, Case{10, 1.2f, 3, 12, 34}}) {
    const MultilineMetrics m = multiline_metrics(font, c.size, c.spacing, c.lines);
    EXPECT_FLOAT_EQ(m.line_advance, c.advance) << c.size << " " << c.lines;
    EXPECT_NEAR(m.block_height, c.height, 1e-3f) << c.size << " " << c.lines;
  }
  EXPECT_NEAR(ascender_at(font, 48.0f), 39.91f, 0.005f);
}

// Ink-weighted mean column (or row) of the darkening drawn on white.
double ink_centre(const RgbaImage& img, bool columns) {
  double sum = 0, weighted = 0;
  for (std::uint32_t y = 0; y < img.height; ++y)
    for (std::uint32_t x = 0; x < img.width; ++x) {
      const double ink = 255 - img.at(x, y)[0];
      sum += ink;
      weighted += ink * (columns ? x : y);
    }
  return weighted / sum;
}

TEST(DrawText, FractionalPenShiftsCoverageByTheFraction) {
  const TextFonts font{load_label_font()};
  const auto draw_at = [&](float x, float y) {
    RgbaImage img(60, 60);
    draw_text(img, font, "o", 30.0f, x, y);
    return img;
  };
  const RgbaImage whole = draw_at(10.0f, 40.0f);
  const RgbaImage right = draw_at(10.25f, 40.0f);
  const RgbaImage down = draw_at(10.0f, 40.5f);
  EXPECT_NEAR(ink_centre(right, true) - ink_centre(whole, true), 0.25, 0.02);
  EXPECT_NEAR(ink_centre(right, false), ink_centre(whole, false), 0.02);
  EXPECT_NEAR(ink_centre(down, false) - ink_centre(whole, false), 0.5, 0.02);
  // A quarter pixel changes the grey levels rather than moving whole pixels.
  EXPECT_NE(right, whole);
  EXPECT_EQ(test::ink_box(right), test::ink_box(whole));
}

TEST(DrawText, TwoWordsEndAtTheMeasuredWidthWithTheSpaceLeftBlank) {
  const TextFonts font{load_label_font()};
  const float size = 40.0f;
  const float width = measure_text_width(font, "Ana Lee", size);
  RgbaImage img(200, 60);
  draw_text(img, font, "Ana Lee", size, 0.0f, 40.0f);
  const auto ink = test::ink_box(img);
  ASSERT_TRUE(ink);
  EXPECT_LE(ink->x1, std::ceil(width));
  EXPECT_GT(ink->x1, width - 4);  // the final e's right side bearing is small
  // The columns covered only by the space stay white.
  const float space_start = measure_text_width(font, "Ana", size);
  const float space_end = measure_text_width(font, "Ana ", size);
  const auto gap = test::ink_box(img, 255,
                                 test::Box{std::int64_t(std::ceil(space_start)), 0, std::int64_t(space_end), 60});
  EXPECT_FALSE(gap.has_value());
  // Drawing the second word alone at the measured offset gives the same pixels.
  RgbaImage split(200, 60);
  draw_text(split, font, "Ana", size, 0.0f, 40.0f);
  draw_text(split, font, "Lee", size, space_end, 40.0f);
  EXPECT_EQ(split, img);
}

TEST(DrawText, GlyphsAreClippedAtEveryEdgeWithoutWrapping) {
  const TextFonts font{load_label_font()};
  // The same glyph drawn on a raster with a 20-pixel border, and on a raster
  // that is that border's inside: the inside must match exactly.
  struct Case {
    const char* name;
    float x, y;
  };
  for (const Case c : {Case{"left", -8.0f, 25.0f}, Case{"top", 10.0f, 6.5f}, Case{"right", 22.3f, 25.0f},
                       Case{"bottom", 10.0f, 45.0f}}) {
    RgbaImage framed(80, 80);
    draw_text(framed, font, "W", 30.0f, c.x + 20, c.y + 20);
    RgbaImage inner(40, 40);
    draw_text(inner, font, "W", 30.0f, c.x, c.y);
    bool clipped = false;
    for (std::uint32_t y = 0; y < 80; ++y)
      for (std::uint32_t x = 0; x < 80; ++x) {
        const bool inside = x >= 20 && x < 60 && y >= 20 && y < 60;
        if (inside) {
          ASSERT_EQ(inner.pixel(x - 20, y - 20), framed.pixel(x, y)) << c.name << " at " << x << "," << y;
        } else if (framed.at(x, y)[0] != 255) {
          clipped = true;
        }
      }
    EXPECT_TRUE(clipped) << c.name << ": the case should push ink off the raster";
  }
  // Entirely off the raster, or at a NaN pen: nothing is drawn.
  RgbaImage img(20, 20);
  draw_text(img, font, "W", 30.0f, -100.0f, 10.0f);
  draw_text(img, font, "W", 30.0f, std::nanf(""), 10.0f);
  EXPECT_EQ(img, RgbaImage(20, 20));
}

TEST(DrawText, DarkensWhatLiesBeneath) {
  struct Case {
    Rgba before;
    float coverage;
    Rgba after;
  };
  for (const Case c : {
           Case{{200, 100, 50, 128}, 1.0f, {0, 0, 0, 255}},
           Case{{200, 100, 50, 128}, 128.0f / 255.0f, {99, 49, 24, 255}},
           Case{{200, 100, 50, 128}, 1.02f, {0, 0, 0, 255}},        // coverage a little over 1
           Case{{200, 100, 50, 128}, 0.001f, {200, 100, 50, 128}},  // rounds to a = 0: untouched
           Case{{255, 255, 255, 255}, 0.5f, {127, 127, 127, 255}},
       }) {
    RgbaImage img(3, 3, c.before);
    darken_pixel(img, 0, 1, 2, 0, c.coverage);  // pixel (2, 1)
    EXPECT_EQ(img.pixel(2, 1), c.after) << c.coverage;
    EXPECT_EQ(img.pixel(1, 1), c.before);
  }
  RgbaImage img(3, 3);
  darken_pixel(img, -1, 0, 0, 0, 1.0f);
  darken_pixel(img, 2, 2, 1, 0, 1.0f);
  darken_pixel(img, 0, 0, 0, 3, 1.0f);
  EXPECT_EQ(img, RgbaImage(3, 3));
  // Overlapping glyphs darken each other further.
  const TextFonts font{load_label_font()};
  RgbaImage once(40, 40), twice(40, 40);
  draw_text(once, font, "o", 30.0f, 5.3f, 30.0f);
  draw_text(twice, font, "o", 30.0f, 5.3f, 30.0f);
  draw_text(twice, font, "o", 30.0f, 5.3f, 30.0f);
  bool darker = false;
  for (std::size_t i = 0; i < once.pixels.size(); ++i) {
    ASSERT_LE(twice.pixels[i], once.pixels[i]);
    darker = darker || twice.pixels[i] < once.pixels[i];
  }
  EXPECT_TRUE(darker);
}

}  // namespace
}  // namespace tovira
