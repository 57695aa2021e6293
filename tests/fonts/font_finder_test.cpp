#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "fonts/font_finder.hpp"

namespace tovira::fonts {
namespace {

TEST(MissingFontMessage, NamesEachCharacterOnceAndWhatToInstall) {
  struct Case {
    std::u32string_view missing;
    std::string message;
  };
  const Case cases[] = {
      {U"", ""},
#ifdef _WIN32
      {U"ꦧ", "No font on this computer draws \"ꦧ\"; install a Noto font for its script."},
#else
      {U"ꦧ", "No font on this computer draws \"ꦧ\"; install fonts-noto-core."},
      {U"ꦧꦧꦺ", "No font on this computer draws \"ꦧ\" or \"ꦺ\"; install fonts-noto-core."},
      {U"山ꦧ🥜한", "No font on this computer draws \"山\", \"ꦧ\", \"🥜\" or \"한\"; install fonts-noto-cjk, "
                   "fonts-noto-core and fonts-noto-color-emoji."},
#endif
  };
  for (const Case& c : cases) EXPECT_EQ(missing_font_message(c.missing), c.message);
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

}  // namespace
}  // namespace tovira::fonts
