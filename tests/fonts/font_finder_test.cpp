#include <cstdint>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fonts/font_finder.hpp"
#include "label/font.hpp"
#include "labelprinter/path_text.hpp"

namespace tovira::fonts {
namespace {

std::string hex(std::u32string_view s) {
  std::string out;
  for (const char32_t c : s) out += std::to_string(static_cast<std::uint32_t>(c)) + " ";
  return out;
}

TEST(Language, FromPosixLocales) {
  struct Case {
    std::string_view locale, language;
  };
  for (const Case& c : {Case{"zh_CN.UTF-8", "zh-CN"}, Case{"ja_JP.eucJP", "ja-JP"}, Case{"sr_RS@latin", "sr-RS"},
                        Case{"de", "de"}, Case{"C", ""}, Case{"C.UTF-8", ""}, Case{"POSIX", ""}, Case{"", ""}})
    EXPECT_EQ(language_from_posix_locale(c.locale), c.language) << c.locale;
}

TEST(MissingFontMessage, NamesEachCharacterOnceAndWhatToInstallWhereAPackageHelps) {
  struct Case {
    std::u32string_view missing;
    std::string message;
  };
  const Case cases[] = {
      {U"", ""},
      // Unassigned, private-use: no package can help, and none is named.
      {U"\u0378", "\"\u0378\" cannot be drawn: no font is made for it."},
      {U"\uE000\u0378\uE000", "\"\uE000\" and \"\u0378\" cannot be drawn: no font is made for them."},
#ifdef _WIN32
      {U"ꦧ", "No font on this computer draws \"ꦧ\"; install a Noto font for its script."},
#else
      {U"ꦧ", "No font on this computer draws \"ꦧ\"; install fonts-noto-core."},
      {U"ꦧꦧꦺ", "No font on this computer draws \"ꦧ\" or \"ꦺ\"; install fonts-noto-core."},
      {U"山ꦧ🥜한", "No font on this computer draws \"山\", \"ꦧ\", \"🥜\" or \"한\"; install fonts-noto-cjk, "
                   "fonts-noto-core and fonts-noto-color-emoji."},
      {U"山\U000F0000", "No font on this computer draws \"山\"; install fonts-noto-cjk. \"\U000F0000\" cannot be drawn: "
                        "no font is made for it."},
#endif
  };
  for (const Case& c : cases) EXPECT_EQ(missing_font_message(c.missing), c.message) << hex(c.missing);
  EXPECT_EQ(install_advice(U'\u0378'), "");
  EXPECT_EQ(install_advice(U'\U0010FFFD'), "");
}

// Needs the fonts the test group installs (Noto core, CJK and colour emoji).
TEST(SystemFontFinder, FindsAnInstalledFileForEverySampleScript) {
  const FontFinder& finder = system_font_finder();
  for (const char32_t c : fallback_sample_characters()) {
    const auto file = finder.font_for(c);
    ASSERT_TRUE(file.has_value()) << "U+" << std::hex << std::uint32_t(c);
    EXPECT_TRUE(std::filesystem::is_regular_file(file->path)) << file->path;
    EXPECT_GE(file->face_index, 0);
  }
  // A private-use character no font is expected to have, asked twice (cached).
  EXPECT_FALSE(finder.font_for(U'\U0010FFFD').has_value());
  EXPECT_FALSE(finder.font_for(U'\U0010FFFD').has_value());
}

#ifdef _WIN32
// The Windows finder over folders of its own: a font is named only for the
// characters of its script's block (or for any, for the general fonts), only
// when its character map has the character, and from folders whose names hold
// any character, as the user's own font folder may.
TEST(WindowsFontFinder, NamesAFileOfTheScriptThatHasTheCharacter) {
  const std::filesystem::path root =
      std::filesystem::temp_directory_path() / labelprinter::path_from_utf8("tovira-fonts-Zoë-花子");
  const std::uint8_t junk[] = {0, 1, 0, 0, 9, 9, 9, 9};
  const std::span<const std::uint8_t> latin = embedded_label_font();  // Latin, Greek, Cyrillic; no kana
  struct File {
    const char* name;
    std::span<const std::uint8_t> bytes;
  };
  struct Case {
    std::vector<File> files;  // in the second folder; the first stays empty
    char32_t c;
    const char* found;  // file name, or null for none
  };
  const Case cases[] = {
      {{{"segoeui.ttf", latin}}, U'A', "segoeui.ttf"},
      {{{"segoeui.ttf", latin}}, U'Ж', "segoeui.ttf"},
      {{{"segoeui.ttf", latin}}, U'あ', nullptr},    // the character map is asked
      {{{"YuGothR.ttc", latin}}, U'あ', nullptr},
      {{{"YuGothR.ttc", latin}}, U'A', nullptr},     // not a kana character
      {{{"NotoSansZoë-Regular.ttf", latin}}, U'A', "NotoSansZoë-Regular.ttf"},
      {{{"Other.ttf", latin}}, U'A', nullptr},       // neither a known nor a Noto font
      {{{"segoeui.ttf", junk}, {"NotoSans-Regular.ttf", latin}}, U'A', "NotoSans-Regular.ttf"},
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "empty");
    std::filesystem::create_directories(root / labelprinter::path_from_utf8("Zoë"));
    for (const File& f : c.files)
      std::ofstream(root / labelprinter::path_from_utf8("Zoë") / labelprinter::path_from_utf8(f.name), std::ios::binary)
          .write(reinterpret_cast<const char*>(f.bytes.data()), static_cast<std::streamsize>(f.bytes.size()));
    {
      const auto finder = make_folder_font_finder({root / "empty", root / labelprinter::path_from_utf8("Zoë")});
      const auto found = finder->font_for(c.c);
      const auto name = c.files.front().name;
      if (c.found == nullptr) {
        EXPECT_FALSE(found.has_value()) << name << " U+" << std::hex << std::uint32_t(c.c);
      } else {
        ASSERT_TRUE(found.has_value()) << name << " U+" << std::hex << std::uint32_t(c.c);
        EXPECT_EQ(found->path, root / labelprinter::path_from_utf8("Zoë") / labelprinter::path_from_utf8(c.found));
        EXPECT_EQ(found->face_index, 0);
      }
    }  // the finder keeps its files mapped until it goes
  }
  std::filesystem::remove_all(root);
}
#endif

}  // namespace
}  // namespace tovira::fonts
