// The PNG loader against sound files of every shape a user may bring and
// against hostile ones, built in memory.
#include <gtest/gtest.h>

#include <string>

#include "labelprinter/png.hpp"
#include "png_fixtures.hpp"

namespace labelprinter::testing {
namespace {

std::uint8_t pattern(std::uint32_t x, std::uint32_t y) { return static_cast<std::uint8_t>(x * 7 + y * 13); }

void expect_gray_pattern(const Result<RgbaImage>& image, std::uint32_t width, std::uint32_t height) {
  ASSERT_TRUE(image) << image.error().display();
  ASSERT_EQ(image->width, width);
  ASSERT_EQ(image->height, height);
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      const std::uint8_t* p = image->at(x, y);
      ASSERT_EQ(p[0], pattern(x, y)) << x << "," << y;
      ASSERT_EQ(p[3], 255);
    }
  }
}

TEST(PngDecode, InterlacedAndPlainGrayDecodeAlike) {
  for (bool interlaced : {false, true}) {
    SCOPED_TRACE(interlaced);
    expect_gray_pattern(decode_png(gray_png(13, 11, interlaced, pattern)), 13, 11);
  }
}

TEST(PngDecode, SixteenBitPaletteAndAncillaryChunksStillDecode) {
  // 16-bit RGB, 2 x 1: the high byte of each sample is what 8-bit output keeps.
  const Bytes rgb16 = png({ihdr({2, 1, 16, 2, 0}),
                           chunk("IDAT", deflate_bytes({0, 0x12, 0xFF, 0x34, 0x00, 0x56, 0x80, 0xAB, 0xCD, 0, 0, 0xFF, 0xFF})),
                           iend()});
  // Palette of two, the second entry half transparent; text and a physical
  // size in front of the image data, as photo programs write them.
  const Bytes palette = png({ihdr({2, 1, 8, 3, 0}), chunk("PLTE", {10, 20, 30, 40, 50, 60}), chunk("tRNS", {255, 128}),
                             chunk("tEXt", {'A', 0, 'b'}), chunk("pHYs", {0, 0, 0x2E, 0x23, 0, 0, 0x2E, 0x23, 1}),
                             chunk("IDAT", deflate_bytes({0, 0, 1})), iend()});
  const struct {
    const char* name;
    const Bytes& file;
    std::vector<std::uint8_t> pixels;
  } cases[] = {
      {"16-bit RGB", rgb16, {0x12, 0x34, 0x56, 255, 0xAB, 0x00, 0xFF, 255}},
      {"palette with transparency", palette, {10, 20, 30, 255, 40, 50, 60, 128}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto image = decode_png(c.file);
    ASSERT_TRUE(image) << image.error().display();
    EXPECT_EQ(image->width, 2u);
    EXPECT_EQ(image->pixels, c.pixels);
  }
}

// Text is never kept: a compressed comment that inflates to 64 MiB and an
// 8 MiB plain one, before and after the image data, leave the picture readable.
TEST(PngDecode, LargeTextChunksAreSkipped) {
  Bytes compressed{'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 0};
  const Bytes zeros = deflate_zeros(std::size_t{64} << 20);
  compressed.insert(compressed.end(), zeros.begin(), zeros.end());
  Bytes plain{'C', 'o', 'm', 'm', 'e', 'n', 't', 0};
  plain.resize(std::size_t{8} << 20, 'a');
  const Bytes image_data = chunk("IDAT", deflate_zeros(4 * 5));
  for (const auto& [type, text] : {std::pair("zTXt", compressed), std::pair("tEXt", plain)}) {
    SCOPED_TRACE(type);
    const Bytes file = png({ihdr({4, 4, 8, 0, 0}), chunk(type, text), image_data, chunk(type, text), iend()});
    auto image = decode_png(file);
    ASSERT_TRUE(image) << image.error().display();
    EXPECT_EQ(image->pixel(3, 3), kOpaqueBlack);
  }
}

// Damage anywhere, also behind the pixels, refuses the file.
TEST(PngDecode, ADamagedOrTruncatedFileIsRefused) {
  const Bytes sound = gray_png(4, 4, false, pattern);
  ASSERT_TRUE(decode_png(sound));
  Bytes damaged_end = sound;
  damaged_end.back() ^= 1;  // the closing chunk's checksum
  const Bytes truncated(sound.begin(), sound.end() - 1);
  EXPECT_EQ(decode_png(damaged_end).error(),
            NiimbotError::invalid_image("damaged file (a chunk checksum does not match)"));
  EXPECT_EQ(decode_png(truncated).error(), NiimbotError::invalid_image("the file is truncated"));
}

}  // namespace
}  // namespace labelprinter::testing
