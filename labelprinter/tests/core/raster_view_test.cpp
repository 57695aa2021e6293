// RgbaView: the one way pictures owned elsewhere (a QR code's colour list, a
// raster) reach the raster operations.
#include <gtest/gtest.h>

#include <vector>

#include "labelprinter/raster.hpp"

namespace labelprinter {
namespace {

TEST(RgbaView, AColourListIsSeenPixelByPixelInRowOrder) {
  const std::vector<Rgba> colours = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}, {0, 0, 0, 255},
                                     {255, 255, 255, 0}};
  const RgbaView view(3, 2, colours);
  ASSERT_EQ(view.width, 3u);
  ASSERT_EQ(view.height, 2u);
  EXPECT_EQ(view.pixel(0, 0), (Rgba{1, 2, 3, 4}));
  EXPECT_EQ(view.pixel(2, 0), (Rgba{9, 10, 11, 12}));
  EXPECT_EQ(view.pixel(0, 1), (Rgba{13, 14, 15, 16}));
  EXPECT_EQ(view.pixel(2, 1), (Rgba{255, 255, 255, 0}));

  RgbaImage expected(3, 2);
  for (std::uint32_t i = 0; i < 6; ++i) std::copy(colours[i].begin(), colours[i].end(), expected.pixels.begin() + i * 4);
  EXPECT_EQ(to_image(view), expected);
  // Rotating through the view and through the owned copy agree.
  EXPECT_EQ(rotate_quarter_cw(view), rotate_quarter_cw(expected));
}

TEST(RgbaView, APixelCountOtherThanWidthTimesHeightGivesAnEmptyView) {
  const std::vector<Rgba> five(5, kOpaqueBlack), seven(7, kOpaqueBlack);
  const std::vector<std::uint8_t> bytes(23, 0);
  for (const RgbaView& view : {RgbaView(3, 2, five), RgbaView(3, 2, seven), RgbaView(3, 2, bytes)}) {
    EXPECT_EQ(view.width, 0u);
    EXPECT_EQ(view.height, 0u);
    EXPECT_TRUE(view.bytes.empty());
    // Operations on it read nothing: a resize gives a transparent canvas.
    EXPECT_EQ(resize_nearest(view, 2, 2), RgbaImage(2, 2, Rgba{0, 0, 0, 0}));
  }
}

}  // namespace
}  // namespace labelprinter
