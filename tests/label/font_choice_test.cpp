// Which font draws each cluster of a line: composed forms in the embedded
// font, a base and its marks together, Han by the reader's language, and
// only what no font draws reported, also on a machine without any fonts.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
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

// Glyph id and font of each glyph, left to right.
std::vector<std::pair<std::uint32_t, std::uint32_t>> glyphs(const ShapedLine& line) {
  std::vector<std::pair<std::uint32_t, std::uint32_t>> out;
  for (const PlacedGlyph& g : line.glyphs) out.emplace_back(g.font, g.glyph.glyph);
  return out;
}

TEST(FontChoice, DecomposedLettersAreDrawnAsTheirComposedForms) {
  const TextFonts embedded_only{load_label_font()};
  struct Case {
    const char* decomposed;
    const char* composed;
  };
  for (const Case& c : {Case{"Zoe\u0301", "Zo\u00E9"}, Case{"Bjo\u0308rn", "Bj\u00F6rn"},
                        Case{"C\u0327elik", "\u00C7elik"}}) {
    const ShapedLine shaped = shape_line(embedded_only, c.decomposed);
    EXPECT_EQ(shaped.missing, U"") << c.decomposed;
    EXPECT_EQ(glyphs(shaped), glyphs(shape_line(embedded_only, c.composed))) << c.decomposed;
    for (const PlacedGlyph& g : shaped.glyphs) EXPECT_NE(g.glyph.glyph, 0u) << c.decomposed;
    EXPECT_EQ(measure_text_width(embedded_only, c.decomposed, 40.0f),
              measure_text_width(embedded_only, c.composed, 40.0f));
  }
}

// Needs the installed fonts (Noto core): the embedded font has no combining marks.
TEST(FontChoice, ABaseAndItsMarksComeFromOneFont) {
  const TextFonts fonts(load_label_font(), &fonts::system_font_finder(), "en-US");
  // Embedded letters stay embedded: Zoé is not drawn in part from another font.
  for (const PlacedGlyph& g : shape_line(fonts, "Zoe\u0301").glyphs) EXPECT_EQ(g.font, 0u);

  // Ễ: the embedded font lacks it, so one installed font draws the whole
  // cluster; typed composed or decomposed, it comes out the same.
  const ShapedLine nguyen = shape_line(fonts, "NGUYE\u0302\u0303N");
  EXPECT_EQ(nguyen.missing, U"");
  EXPECT_EQ(glyphs(nguyen), glyphs(shape_line(fonts, "NGUY\u1EC4N")));
  for (const PlacedGlyph& g : nguyen.glyphs) EXPECT_EQ(g.font != 0, g.glyph.cluster == 4) << g.glyph.cluster;

  // q́ has no composed form; the embedded q is left for a font with both.
  const ShapedLine q = shape_line(fonts, "Aq\u0301");
  EXPECT_EQ(q.missing, U"");
  ASSERT_GE(q.glyphs.size(), 3u);
  EXPECT_EQ(q.glyphs[0].font, 0u);
  for (std::size_t i = 1; i < q.glyphs.size(); ++i) {
    EXPECT_NE(q.glyphs[i].font, 0u);
    EXPECT_EQ(q.glyphs[i].font, q.glyphs[1].font);
  }
}

// Needs the installed fonts (Noto core): Javanese ꦧ with an acute accent,
// which no single font has.
TEST(FontChoice, AClusterNoFontHasWholeIsSplitRatherThanDrawnAsABox) {
  const TextFonts fonts(load_label_font(), &fonts::system_font_finder(), "en-US");
  ASSERT_FALSE(fonts::system_font_finder().font_for_cluster({U"\uA9A7\u0301", 0, "en-US"}).has_value())
      << "an installed font draws the whole cluster; the case shows nothing here";
  const ShapedLine shaped = shape_line(fonts, "\uA9A7\u0301");
  EXPECT_EQ(shaped.missing, U"");
  ASSERT_FALSE(shaped.glyphs.empty());
  for (const PlacedGlyph& g : shaped.glyphs) EXPECT_NE(g.glyph.glyph, 0u) << "font " << g.font;
}

// Needs fonts-noto-cjk. The reader's language picks the face of a Han name:
// 骨 has different forms in Chinese and Japanese.
TEST(FontChoice, ChineseNamesTakeChineseFormsAndJapaneseNamesJapaneseOnes) {
  const TextFonts chinese(load_label_font(), &fonts::system_font_finder(), "zh-CN");
  const TextFonts japanese(load_label_font(), &fonts::system_font_finder(), "ja-JP");
  const ShapedLine zh = shape_line(chinese, "骨直");
  const ShapedLine ja = shape_line(japanese, "骨直");
  ASSERT_EQ(zh.glyphs.size(), 2u);
  ASSERT_EQ(ja.glyphs.size(), 2u);
  const auto zh_file = chinese.file(zh.glyphs[0].font);
  const auto ja_file = japanese.file(ja.glyphs[0].font);
  ASSERT_TRUE(zh_file && ja_file);
  EXPECT_NE(*zh_file, *ja_file);
  EXPECT_NE(zh.glyphs[0].glyph.glyph, ja.glyphs[0].glyph.glyph);  // a different drawing, not only a different file
  // Both characters of a name from one face.
  EXPECT_EQ(zh.glyphs[0].font, zh.glyphs[1].font);
  // Kana stay Japanese for a Chinese reader, in the same line as the kanji.
  const ShapedLine mixed = shape_line(chinese, "山田あい");
  ASSERT_EQ(mixed.glyphs.size(), 4u);
  EXPECT_NE(chinese.file(mixed.glyphs[2].font), zh_file);
}

// fontconfig with a configuration that names no font folder: the machine
// has no fonts at all.
class NoFontFolders : public testing::Test {
 protected:
  void SetUp() override {
    config_ = std::filesystem::temp_directory_path() / ("tovira-no-fonts-" + std::to_string(::getpid()) + ".conf");
    std::ofstream(config_) << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig></fontconfig>\n";
    if (const char* old = std::getenv("FONTCONFIG_FILE")) saved_ = old;
    setenv("FONTCONFIG_FILE", config_.c_str(), 1);
    finder_ = fonts::make_system_font_finder();
  }
  void TearDown() override {
    if (saved_) setenv("FONTCONFIG_FILE", saved_->c_str(), 1);
    else unsetenv("FONTCONFIG_FILE");
    std::filesystem::remove(config_);
  }
  std::filesystem::path config_;
  std::optional<std::string> saved_;
  std::unique_ptr<fonts::FontFinder> finder_;
};

TEST_F(NoFontFolders, OnlyCharactersNoFontDrawsAreReported) {
  EXPECT_FALSE(finder_->font_for(U'山').has_value());
  const TextFonts fonts(load_label_font(), finder_.get(), "zh-CN");
  // Decomposed é, joiners and selectors need no installed font; Hebrew, Han,
  // emoji and an unassigned code point are drawn by none here.
  const ShapedLine shaped = shape_line(fonts, "Zoe\u0301\u200D Ana\u00AD \u05E0\u5C71\U0001F95C\uFE0F\u0378");
  EXPECT_EQ(shaped.missing, U"\u05E0\u5C71\U0001F95C\u0378");
  EXPECT_EQ(characters_without_font("Zoe\u0301", "L\u00E9e", *finder_), U"");
  EXPECT_EQ(fonts::missing_font_message(characters_without_font("\u5C71\u0378", "", *finder_)),
            "No font on this computer draws \"\u5C71\"; install fonts-noto-cjk. \"\u0378\" cannot be drawn: no font "
            "is made for it.");
  // Still composed, boxes standing in for what is missing.
  for (const LabelPreset preset : kAllLabelPresets) {
    const labelprinter::RgbaImage label = compose_m2_label(QrImage{}, preset, "\u05E0\u5C71", "Zoe\u0301", *finder_);
    EXPECT_EQ(label.width, label_pixels(preset).first);
  }
}

}  // namespace
}  // namespace tovira
