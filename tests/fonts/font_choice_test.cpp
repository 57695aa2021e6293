// Which installed face the finder names for a cluster in a script and a
// language, on Linux with the fonts the test group installs. A row whose
// font package is absent is skipped, saying which package it needs.
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include "fonts/font_finder.hpp"

namespace tovira::fonts {
namespace {

// The family of face `index` of a font file, as the file names it.
std::string family_of(const FontFile& file) {
  int count = 0;
  FcPattern* face = FcFreeTypeQuery(reinterpret_cast<const FcChar8*>(file.path.c_str()), file.face_index, nullptr,
                                    &count);
  if (face == nullptr) return {};
  FcChar8* family = nullptr;
  std::string out;
  if (FcPatternGetString(face, FC_FAMILY, 0, &family) == FcResultMatch) out = reinterpret_cast<const char*>(family);
  FcPatternDestroy(face);
  return out;
}

// The installed fonts as fontconfig lists them; its own configuration, freed
// at exit (the library's default one is never freed).
FcConfig* config() {
  static const std::unique_ptr<FcConfig, decltype(&FcConfigDestroy)> loaded(FcInitLoadConfigAndFonts(),
                                                                              &FcConfigDestroy);
  return loaded.get();
}

// Whether a face of the family is installed (that draws all of `cluster`).
bool installed(const char* family, std::u32string_view cluster = {}) {
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
  FcCharSet* chars = FcCharSetCreate();
  for (const char32_t c : cluster)
    if (!is_default_ignorable(c)) FcCharSetAddChar(chars, static_cast<FcChar32>(c));
  if (!cluster.empty()) FcPatternAddCharSet(pattern, FC_CHARSET, chars);
  FcCharSetDestroy(chars);
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
  FcFontSet* fonts = FcFontList(config(), pattern, objects);
  const bool found = fonts != nullptr && fonts->nfont > 0;
  if (fonts != nullptr) FcFontSetDestroy(fonts);
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  return found;
}

struct Row {
  std::u32string_view cluster;
  ScriptTag script;  // 0: the cluster's own
  const char* language;
  const char* family;
  const char* package;   // where the family comes from
  const char* rival;     // a family that also draws the cluster, to prove the preference (may be null)
};

void PrintTo(const Row& row, std::ostream* out) { *out << row.family << " for " << row.language; }

class FontChoice : public testing::TestWithParam<Row> {};

TEST_P(FontChoice, TheScriptAndLanguageChooseTheFace) {
  const Row& row = GetParam();
  if (!installed(row.family)) GTEST_SKIP() << row.family << " is not installed (package " << row.package << ")";
  static const std::unique_ptr<FontFinder> finder = make_system_font_finder();
  // Where the rival is installed it must draw the cluster too, or the row
  // would show no preference.
  if (row.rival != nullptr && installed(row.rival)) {
    EXPECT_TRUE(installed(row.rival, row.cluster)) << row.rival;
  }
  const auto file = finder->font_for_cluster({row.cluster, row.script, row.language});
  ASSERT_TRUE(file.has_value());
  EXPECT_EQ(family_of(*file), row.family) << file->path << " face " << file->face_index;
}

INSTANTIATE_TEST_SUITE_P(
    InstalledFonts, FontChoice,
    testing::Values(
        // Han by the reader's language; Simplified Chinese when it does not tell.
        Row{U"骨", 0, "zh-CN", "Noto Sans CJK SC", "fonts-noto-cjk", nullptr},
        Row{U"骨", 0, "zh-TW", "Noto Sans CJK TC", "fonts-noto-cjk", nullptr},
        Row{U"骨", 0, "zh-HK", "Noto Sans CJK HK", "fonts-noto-cjk", nullptr},
        Row{U"骨", 0, "ja-JP", "Noto Sans CJK JP", "fonts-noto-cjk", nullptr},
        Row{U"骨", 0, "ko-KR", "Noto Sans CJK KR", "fonts-noto-cjk", nullptr},
        Row{U"骨", 0, "de-DE", "Noto Sans CJK SC", "fonts-noto-cjk", nullptr},
        Row{U"、", script_tag("Hani"), "ja-JP", "Noto Sans CJK JP", "fonts-noto-cjk", nullptr},  // punctuation among kanji
        // Kana are Japanese and Hangul Korean whatever the reader's language.
        Row{U"あ", 0, "zh-CN", "Noto Sans CJK JP", "fonts-noto-cjk", nullptr},
        Row{U"한", 0, "zh-CN", "Noto Sans CJK KR", "fonts-noto-cjk", nullptr},
        // The Sans face of the script before a general or a serif face.
        Row{U"ل", 0, "en-US", "Noto Sans Arabic", "fonts-noto-core", "DejaVu Sans"},
        Row{U"ی", 0, "fa-IR", "Noto Sans Arabic", "fonts-noto-core", "DejaVu Sans"},
        Row{U"נ", 0, "en-US", "Noto Sans Hebrew", "fonts-noto-core", "DejaVu Sans"},
        Row{U"ක", 0, "en-US", "Noto Sans Sinhala", "fonts-noto-core", "Noto Serif Sinhala"},
        Row{U"\u0C30\u0C46", 0, "en-US", "Noto Sans Telugu", "fonts-noto-core", "Noto Serif Telugu"},
        Row{U"\u1019\u103C", 0, "my-MM", "Noto Sans Myanmar", "fonts-noto-core", "Noto Serif Myanmar"},
        Row{U"ꦧ", 0, "jv-ID", "Noto Sans Javanese", "fonts-noto-core", nullptr},  // by rank, without a table entry
        // A Latin letter with a mark that has no composed form: one face for both.
        Row{U"q\u0301", 0, "en-US", "Noto Sans", "fonts-noto-core", "DejaVu Sans"},
        Row{U"\U0001F95C", kScriptEmoji, "en-US", "Noto Color Emoji", "fonts-noto-color-emoji", nullptr},
        Row{U"\U0001F468\u200D\U0001F469\u200D\U0001F467", kScriptEmoji, "en-US", "Noto Color Emoji",
            "fonts-noto-color-emoji", nullptr}));

// The reader's language comes from the locale when a request leaves it
// empty: Chinese names in Chinese forms under zh_CN, Japanese under ja_JP.
TEST(FontChoiceByLocale, HanFormsFollowTheLocale) {
  if (!installed("Noto Sans CJK SC") || !installed("Noto Sans CJK JP"))
    GTEST_SKIP() << "Noto Sans CJK is not installed (package fonts-noto-cjk)";
  struct Saved {
    const char* name;
    std::optional<std::string> value;
  };
  Saved saved[] = {{"LC_ALL", {}}, {"LC_CTYPE", {}}, {"LANG", {}}};
  for (Saved& s : saved)
    if (const char* v = std::getenv(s.name)) s.value = v;
  const auto choose = [](const char* lang) {
    unsetenv("LC_ALL");
    unsetenv("LC_CTYPE");
    setenv("LANG", lang, 1);
    const std::unique_ptr<FontFinder> finder = make_system_font_finder();
    return finder->font_for(U'骨');  // as the window asks, by character
  };
  const auto chinese = choose("zh_CN.UTF-8");
  const auto japanese = choose("ja_JP.UTF-8");
  for (const Saved& s : saved)
    if (s.value) setenv(s.name, s.value->c_str(), 1);
    else unsetenv(s.name);
  ASSERT_TRUE(chinese && japanese);
  EXPECT_NE(*chinese, *japanese);
  EXPECT_EQ(family_of(*chinese), "Noto Sans CJK SC");
  EXPECT_EQ(family_of(*japanese), "Noto Sans CJK JP");
}

}  // namespace
}  // namespace tovira::fonts
