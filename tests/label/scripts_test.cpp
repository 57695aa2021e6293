// Names in scripts the embedded font lacks, drawn with the installed fonts
// (the test group installs Noto core, CJK and colour emoji).
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fonts/font_finder.hpp"
#include "label/label.hpp"
#include "label/shaped_text.hpp"
#include "label/text.hpp"
#include "test_images.hpp"

namespace tovira {
namespace {

using labelprinter::RgbaImage;

const TextFonts& system_fonts() {
  static const TextFonts fonts(load_label_font(), &fonts::system_font_finder());
  return fonts;
}

std::vector<std::uint32_t> clusters(const ShapedLine& line) {
  std::vector<std::uint32_t> out;
  for (const PlacedGlyph& g : line.glyphs) out.push_back(g.glyph.cluster);
  return out;
}

TEST(LabelScripts, EveryNameIsDrawnWithoutMissingGlyphsOnEveryPreset) {
  struct Case {
    const char* first;
    const char* last;
    bool embedded_only;  // the embedded font draws it all
  };
  const Case cases[] = {
      {"山田", "花子", false},     {"ليلى", "حداد", false}, {"נועה", "כהן", false},        {"अनन्या", "शर्मा", false},
      {"สมชาย", "", false},       {"Zoë", "🥜", false},    {"Łucja", "Dvořák", true},
  };
  const QrImage no_code{};
  for (const Case& c : cases) {
    EXPECT_EQ(characters_without_font(c.first, c.last, fonts::system_font_finder()), U"") << c.first << c.last;
    EXPECT_EQ(missing_font_warning(LabelPreset::Mm50x30, c.first, c.last), "");
    bool fell_back = false;
    for (const std::string& line : name_lines(c.first, c.last)) {
      const ShapedLine shaped = shape_line(system_fonts(), line);
      ASSERT_FALSE(shaped.glyphs.empty()) << line;
      for (const PlacedGlyph& g : shaped.glyphs) {
        EXPECT_NE(g.glyph.glyph, 0u) << line << " has a missing glyph at character " << g.glyph.cluster;
        fell_back = fell_back || g.font != 0;
      }
    }
    EXPECT_EQ(fell_back, !c.embedded_only) << c.first << " " << c.last;
    // The name leaves ink on every preset that has room for one.
    for (const LabelPreset preset : {LabelPreset::Mm50x30, LabelPreset::Mm50x70, LabelPreset::Mm40x40}) {
      const RgbaImage label = compose_m2_label(no_code, preset, c.first, c.last);
      EXPECT_TRUE(test::ink_box(label, 128).has_value()) << c.first << " on " << display_text(preset);
    }
  }
}

TEST(LabelScripts, RightToLeftRunsComeOutRightToLeft) {
  struct Case {
    const char* line;
    std::vector<std::uint32_t> clusters;  // left to right as drawn
  };
  // Each glyph's cluster is the index of its first character.
  const Case cases[] = {
      {"כהן", {2, 1, 0}},
      {"נועה כהן", {7, 6, 5, 4, 3, 2, 1, 0}},
      // Left to right paragraph (first strong character Latin): the Hebrew
      // word stays right to left on its right.
      {"Noa כהן", {0, 1, 2, 3, 6, 5, 4}},
      // Right to left paragraph: the Latin word sits on the left, in order.
      {"כהן Noa", {4, 5, 6, 3, 2, 1, 0}},
  };
  for (const Case& c : cases) {
    const ShapedLine shaped = shape_line(system_fonts(), c.line);
    EXPECT_EQ(clusters(shaped), c.clusters) << c.line;
    EXPECT_EQ(shaped.right_to_left, c.clusters.front() != 0) << c.line;
  }

  // Arabic may join letters into fewer glyphs, and a font may draw the last
  // two as one ligature; its clusters still fall from left to right, the
  // first letter on the right and the last word on the left.
  struct Arabic {
    const char* line;
    std::uint32_t last_word;  // index of the last word's first character
  };
  for (const Arabic& a : {Arabic{"ليلى", 0}, Arabic{"حداد", 0}, Arabic{"ليلى حداد", 5}}) {
    const std::vector<std::uint32_t> order = clusters(shape_line(system_fonts(), a.line));
    ASSERT_FALSE(order.empty()) << a.line;
    EXPECT_TRUE(std::is_sorted(order.rbegin(), order.rend())) << a.line;
    EXPECT_EQ(order.back(), 0u) << a.line;
    EXPECT_GT(order.front(), a.last_word) << a.line;
  }
}

TEST(LabelScripts, ArabicLettersTakeTheirJoinedForms) {
  // The glyph that draws character `index`: a ligature draws all the
  // characters from its cluster up to the next glyph's.
  const auto glyph_at = [](const ShapedLine& line, std::uint32_t index) {
    std::uint32_t glyph = 0, best = 0;
    bool found = false;
    for (const PlacedGlyph& g : line.glyphs)
      if (g.glyph.cluster <= index && (!found || g.glyph.cluster > best)) {
        glyph = g.glyph.glyph;
        best = g.glyph.cluster;
        found = true;
      }
    return glyph;
  };
  const auto isolated = [&](const char* letter) { return glyph_at(shape_line(system_fonts(), letter), 0); };
  // ليلى: lam initial, yeh medial, lam medial, alef maksura final.
  const ShapedLine layla = shape_line(system_fonts(), "ليلى");
  const char* letters[] = {"ل", "ي", "ل", "ى"};
  for (std::uint32_t i = 0; i < 4; ++i) {
    EXPECT_NE(glyph_at(layla, i), 0u) << i;
    EXPECT_NE(glyph_at(layla, i), isolated(letters[i])) << "letter " << i << " of ليلى is not joined";
  }
  // Hah joins the dal after it; that dal and the alef after it take final
  // and isolated forms (dal never joins to its left).
  const ShapedLine haddad = shape_line(system_fonts(), "حداد");
  EXPECT_NE(glyph_at(haddad, 0), isolated("ح"));
  EXPECT_NE(glyph_at(haddad, 1), isolated("د"));
  EXPECT_EQ(glyph_at(haddad, 2), isolated("ا"));
}

TEST(LabelScripts, DevanagariConjunctsAndMarksAreShapedIntoFewerGlyphs) {
  // अनन्या: the virama joins न and य into one conjunct form.
  const ShapedLine shaped = shape_line(system_fonts(), "अनन्या");
  EXPECT_LT(shaped.glyphs.size(), 6u);
}

TEST(LabelScripts, EmojiPrintsAsItsShapeInGrey) {
  RgbaImage img(80, 80);
  draw_text(img, system_fonts(), "🥜", 64.0f, 8.0f, 60.0f);
  const auto ink = test::ink_box(img);
  ASSERT_TRUE(ink.has_value());
  // About an em (57 pixels at size 64) wide.
  EXPECT_GT(ink->x1 - ink->x0, 35);
  EXPECT_LT(ink->x1 - ink->x0, 72);
  // Grey: colour became luma, so neither only black nor only near white; and
  // dark enough in most of the nut's body to print.
  std::uint32_t darkest = 255, grey = 0, printed = 0;
  for (std::uint32_t y = 0; y < img.height; ++y)
    for (std::uint32_t x = 0; x < img.width; ++x) {
      const std::uint8_t* p = img.at(x, y);
      EXPECT_TRUE(p[0] == p[1] && p[1] == p[2]);
      darkest = std::min<std::uint32_t>(darkest, p[0]);
      if (p[0] > 40 && p[0] < 215) ++grey;
      if (p[0] < 128) ++printed;
    }
  EXPECT_LT(darkest, 128u);
  EXPECT_GT(grey, 200u);
  EXPECT_GT(printed, 1000u);
}

// A finder with nothing installed, or naming a file that is gone.
struct FixedFinder final : fonts::FontFinder {
  std::optional<fonts::FontFile> file;
  std::optional<fonts::FontFile> font_for(char32_t) const override { return file; }
};

TEST(LabelScripts, CharactersNoFontDrawsAreReportedAndDrawnAsBoxes) {
  FixedFinder none;
  FixedFinder gone;
  gone.file = fonts::FontFile{"/nonexistent/font.ttf", 0};
  // No font has a glyph for an unassigned code point; a label without a name needs none.
  EXPECT_EQ(missing_font_warning(LabelPreset::Mm40x40, "\u0378", "Lee"),
            fonts::missing_font_message(U"\u0378"));
  EXPECT_EQ(missing_font_warning(LabelPreset::Mm25x25QrOnly, "\u0378", "Lee"), "");
  for (const FixedFinder* finder : {&none, &gone}) {
    EXPECT_EQ(characters_without_font("Ana 山田", "ꦧꦺ", *finder), U"山田ꦧꦺ");
    EXPECT_EQ(characters_without_font("Ana", "Lee", *finder), U"");
    // Still composed, with the missing-glyph boxes standing in.
    const RgbaImage label = compose_m2_label(QrImage{}, LabelPreset::Mm40x40, "山田", "", *finder);
    EXPECT_TRUE(test::ink_box(label, 128).has_value());
  }
}

}  // namespace
}  // namespace tovira
