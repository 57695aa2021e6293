// Names the embedded font draws by itself must come out dot for dot as they
// did before shaping and font fallback existed: these digests were taken
// from labels composed by the character-by-character text drawing.
#include <cstdint>
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "label/label.hpp"

namespace tovira {
namespace {

// FNV-1a over the raster's bytes.
std::uint64_t digest(const labelprinter::RgbaImage& image) {
  std::uint64_t h = 14695981039346656037ull;
  for (const std::uint8_t b : image.pixels) h = (h ^ b) * 1099511628211ull;
  return h;
}

std::string hex(std::uint64_t v) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(v));
  return text;
}

TEST(LabelGolden, NamesInTheEmbeddedFontKeepTheirDots) {
  struct Case {
    const char* first;
    const char* last;
    const char* digests[5];  // in the order of kAllLabelPresets
  };
  // An empty image: only the name is drawn, so the digests do not depend on
  // how the code itself is placed.
  const Case cases[] = {
      {"Ana", "Lee", {"27381888b522ea36", "5647a3d84cbeff8e", "cd2161992834bbc7", "8447c3ed6367b39b", "42d1f6ea9696ca91"}},
      {"Łucja", "Dvořák", {"528001943223d284", "92631a277c3be1ac", "3d1d24131c586239", "2b989df207e1c3a3", "42d1f6ea9696ca91"}},
      {"Zoë", "Fiona Tyffany-AVATAR", {"7a494aea5f0ea4b5", "96b38b616f82c7fd", "73cbdb41967d9378", "b6ff70ca13cd2a74", "42d1f6ea9696ca91"}},
      {"Αθηνά", "Παπαδοπούλου", {"57794a256d983971", "7f76456fb28dcf99", "6f16b33effa898f8", "25ccb1f49be38284", "42d1f6ea9696ca91"}},
      {"Ёлка", "Иванова-Петрова", {"792c148d4651e73d", "b73b470e102f27bd", "ecb18afac7864539", "6f835fc23ca2acd4", "42d1f6ea9696ca91"}},
      {"", "O'Brien (Wätjen)", {"4c03faac483193c0", "935d875c1d4af9a0", "cbad638dcd5f05d1", "ec892dab2535bef8", "42d1f6ea9696ca91"}},
  };
  const QrImage no_code{};
  for (const Case& c : cases)
    for (std::size_t i = 0; i < std::size(kAllLabelPresets); ++i) {
      const std::string got = hex(digest(compose_m2_label(no_code, kAllLabelPresets[i], c.first, c.last)));
      EXPECT_EQ(got, c.digests[i]) << c.first << " " << c.last << " on "
                                                        << display_text(kAllLabelPresets[i]);
    }
}

}  // namespace
}  // namespace tovira
