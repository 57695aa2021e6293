/*
 * These tests follow a picture on its way to the printer: fit_to_label scales and centres it on a
 * gray canvas of the label's size, encode_gray turns that canvas into runs of equal rows, and
 * row_packets_for_image makes one packet of each run. Each stage is tried on its own with small
 * inputs, so a failure points at one stage. Expected bytes are mostly written out in hex, so the
 * bit order and packet layout are pinned by value.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <limits>

#include "hex.hpp"
#include "labelprinter/commands.hpp"
#include "labelprinter/encoding.hpp"

namespace labelprinter {
namespace {

using test::hex;

// A gray image from rows of characters: '#' black (0), '.' white (255).
GrayImage picture(std::initializer_list<const char*> rows) {
  // The width comes from the first string alone and `i` runs on across rows unchecked, so the list
  // must not be empty and all strings must have the same length.
  GrayImage image(static_cast<std::uint32_t>(std::strlen(*rows.begin())), static_cast<std::uint32_t>(rows.size()));
  std::size_t i = 0;
  for (const char* row : rows)
    for (const char* c = row; *c; ++c) image.pixels[i++] = *c == '#' ? 0 : 255;
  return image;
}

TEST(EncodeGray, ThresholdIsStrictlyBelow) {
  const struct {
    std::uint8_t value, threshold;
    bool black;
  } cases[] = {{127, 128, true}, {128, 128, false}, {0, 0, false}, {0, 1, true}, {254, 255, true}, {255, 255, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.value) + " < " + std::to_string(c.threshold));
    // A single black dot lands in the top bit of its byte, hence 80. With threshold 0 nothing is
    // below it, so even value 0 stays white.
    const EncodedImage encoded = *encode_gray(GrayImage(1, 1, c.value), c.threshold);
    ASSERT_EQ(encoded.rows.size(), 1u);
    EXPECT_EQ(encoded.rows[0],
              c.black ? EncodedRow::bitmap(hex("80"), 0, 1) : EncodedRow::empty(0));
  }
}

TEST(EncodeGray, PacksMostSignificantBitFirstWithZeroPadding) {
  // In the first row dots 0, 7, 8 and 9 are black: 1000 0001 gives 81, then 11 and six padding
  // zeros give C0. The last number of each entry counts black dots, here 4 and 10.
  const EncodedImage encoded = *encode_gray(picture({"#......###", "##########"}), 128);
  EXPECT_EQ(encoded.width, 10);
  EXPECT_EQ(encoded.padded_width, 16);
  EXPECT_EQ(encoded.height, 2);
  EXPECT_EQ(encoded.rows, (std::vector<EncodedRow>{EncodedRow::bitmap(hex("81 C0"), 0, 4),
                                                  EncodedRow::bitmap(hex("FF C0"), 1, 10)}));
}

TEST(EncodeGray, MergesRunsOfIdenticalRowsOnly) {
  // The numbers after the bytes are first row, black dots and repeat count, the last being 1 when
  // left out. An empty entry has only first row and repeat count.
  const struct {
    const char* name;
    GrayImage image;
    std::vector<EncodedRow> rows;
  } cases[] = {
      {"three equal rows then a blank", picture({"#.#.", "#.#.", "#.#.", "...."}),
       {EncodedRow::bitmap(hex("A0"), 0, 2, 3), EncodedRow::empty(3, 1)}},
      {"rows differing in one dot", picture({"#.#.", "#.##"}),
       {EncodedRow::bitmap(hex("A0"), 0, 2), EncodedRow::bitmap(hex("B0"), 1, 3)}},
      {"equal rows that are not adjacent", picture({"#...", ".#..", "#..."}),
       {EncodedRow::bitmap(hex("80"), 0, 1), EncodedRow::bitmap(hex("40"), 1, 1), EncodedRow::bitmap(hex("80"), 2, 1)}},
      {"blank rows around a bitmap", picture({"....", "....", "...#", "...."}),
       {EncodedRow::empty(0, 2), EncodedRow::bitmap(hex("10"), 2, 1), EncodedRow::empty(3, 1)}},
      {"zero width: every row empty", GrayImage(0, 3), {EncodedRow::empty(0, 3)}},
      {"zero height: no rows", GrayImage(8, 0), {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(encode_gray(c.image, 128)->rows, c.rows);
  }
}

TEST(EncodeGray, RunsSplitAt200Rows) {
  // 354 blank rows become 200 + 154, and the second run starts at row 200. The split carries over
  // to the packets one to one.
  const EncodedImage white = *encode_gray(GrayImage(567, 354, 255), 128);
  EXPECT_EQ(white.rows, (std::vector<EncodedRow>{EncodedRow::empty(0, 200), EncodedRow::empty(200, 154)}));
  EXPECT_EQ(*row_packets_for_image(white),
            (std::vector<Packet>{builder::print_empty_row(0, 200), builder::print_empty_row(200, 154)}));

  // Three black dots are 1110 0000, or E0. The 450 equal rows split into 200, 200 and 50, each run
  // repeating the same bytes.
  const EncodedImage black = *encode_gray(GrayImage(3, 450, 0), 128);
  EXPECT_EQ(black.rows, (std::vector<EncodedRow>{EncodedRow::bitmap(hex("E0"), 0, 3, 200),
                                                EncodedRow::bitmap(hex("E0"), 200, 3, 200),
                                                EncodedRow::bitmap(hex("E0"), 400, 3, 50)}));
}

// Row numbers and the height are 16-bit and a row is one packet: sizes
// beyond that are refused, never wrapped.
TEST(EncodeGray, RefusesSizesThatWouldWrap) {
  // 1992 dots are 249 bytes, and with 6 bytes of row fields they fill the 255 that a length byte
  // can express. The last case shows that the width is checked even when there are no rows.
  const struct {
    std::uint32_t width, height;
    const char* error;  // nullptr: encodes
  } cases[] = {
      {1, 65535, nullptr},
      {1, 65536, "invalid image: image height 65536 exceeds 65535 rows"},
      {1992, 1, nullptr},
      {1993, 1, "invalid image: image width 1993 exceeds the 1992 dots a row packet can carry"},
      {100000, 0, "invalid image: image width 100000 exceeds the 1992 dots a row packet can carry"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    const auto encoded = encode_gray(GrayImage(c.width, c.height, 0), 128);
    if (c.error == nullptr) {
      ASSERT_TRUE(encoded) << encoded.error().display();
      EXPECT_EQ(encoded->width, c.width);
      EXPECT_EQ(encoded->height, c.height);
      // The last run must end exactly at the image height, which would fail if a row number had
      // wrapped or rows were lost on the way.
      EXPECT_EQ(encoded->rows.back().row + encoded->rows.back().repeat, c.height);
      EXPECT_TRUE(row_packets_for_image(*encoded));
    } else {
      ASSERT_FALSE(encoded);
      EXPECT_EQ(encoded.error().display(), c.error);
    }
  }
}

// A hand-made image whose row bytes do not match its width, or exceed what a
// packet carries, is refused before any packet could wrap its length byte.
TEST(RowPackets, RefuseRowsOfTheWrongLength) {
  // The expected length is padded_width / 8. 16 dots need 2 bytes, so 3 are refused; 2000 dots do
  // match 250 bytes, but that is over the limit of 249.
  const struct {
    std::uint16_t padded_width;
    std::size_t bytes;
    const char* error;
  } cases[] = {
      {16, 3, "invalid image: row 0 has 3 bytes, expected 2 (at most 249)"},
      {2000, 250, "invalid image: row 0 has 250 bytes, expected 250 (at most 249)"},
      {1992, 249, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    EncodedImage image;
    image.padded_width = c.padded_width;
    image.rows = {EncodedRow::bitmap(Bytes(c.bytes, 0xFF), 0, 8)};
    const auto packets = row_packets_for_image(image);
    if (c.error == nullptr) {
      ASSERT_TRUE(packets) << packets.error().display();
      // Besides the row bytes a packet holds 6 bytes of row fields and 7 of framing: two head
      // bytes, type, length, checksum and two tail bytes.
      EXPECT_EQ((*packets)[0].to_bytes().size(), c.bytes + 6 + 7);
    } else {
      ASSERT_FALSE(packets);
      EXPECT_EQ(packets.error().display(), c.error);
    }
  }
}

TEST(RowPackets, OnePacketPerEntryWithItsFields) {
  EncodedImage image;
  image.padded_width = 16;
  image.rows = {EncodedRow::empty(0, 5), EncodedRow::bitmap(hex("FF F0"), 5, 12, 1),
                EncodedRow::bitmap(hex("01 00"), 6, 300, 7)};
  const std::vector<Packet> packets = *row_packets_for_image(image);
  ASSERT_EQ(packets.size(), 3u);
  // The byte before AA AA is the XOR of everything from the type on: 84 ^ 03 ^ 00 ^ 00 ^ 05 = 82.
  EXPECT_EQ(packets[0].to_bytes(), hex("55 55 84 03 00 00 05 82 AA AA"));
  EXPECT_EQ(packets[1].to_bytes(), hex("55 55 85 08 00 05 00 0C 00 01 FF F0 8A AA AA"));
  // A count of 300 is more than 16 dots can hold, which shows that the entry's count is passed on
  // as given and not recounted from the bytes.
  EXPECT_EQ(packets[2], builder::print_bitmap_row(6, 300, 7, hex("01 00")));
  EXPECT_TRUE(row_packets_for_image(EncodedImage{})->empty());
}

TEST(LabelPixels, MillimetresToDotsWithPrintheadCap) {
  constexpr auto kMax = std::numeric_limits<std::uint32_t>::max();
  // The values match 300 dots per inch, rounded to nearest: 25 mm is 295.3, so 295. Only the width
  // is capped, at 567; a height too large for 32 bits stops at the maximum instead of wrapping.
  const struct {
    std::uint32_t w_mm, h_mm, w, h;
  } cases[] = {{50, 30, 567, 354}, {40, 30, 472, 354}, {25, 25, 295, 295}, {50, 70, 567, 827},
               {40, 40, 472, 472}, {48, 1, 567, 12},   {0, 0, 0, 0},       {kMax, kMax, 567, kMax}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.w_mm) + "x" + std::to_string(c.h_mm));
    EXPECT_EQ(label_pixels(c.w_mm, c.h_mm), std::pair(c.w, c.h));
  }
}

// The bounding box of the black dots of a gray image: {x0, y0, x1, y1}, exclusive.
std::array<std::uint32_t, 4> black_box(const GrayImage& image) {
  // The box starts inside out, so an image without black dots returns {width, height, 0, 0}. Only
  // the value 0 counts; dark gray is ignored.
  std::array<std::uint32_t, 4> box{image.width, image.height, 0, 0};
  for (std::uint32_t y = 0; y < image.height; ++y)
    for (std::uint32_t x = 0; x < image.width; ++x)
      if (image.at(x, y) == 0) box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x + 1),
                                      std::max(box[3], y + 1)};
  return box;
}

TEST(FitToLabel, ShrinksToFitNeverEnlargesAndCentres) {
  // Margins are halved and rounded down: a 100-dot picture on 295 dots starts at 195 / 2 = 97. The
  // wide one shrinks to 567 x 250 and starts at (354 - 250) / 2 = 52.
  const struct {
    const char* name;
    std::uint32_t pw, ph;
    LabelSize size;
    std::uint32_t cw, ch;
    std::array<std::uint32_t, 4> box;
  } cases[] = {
      {"small picture stays", 100, 100, LabelSize::Size25x25{}, 295, 295, {97, 97, 197, 197}},
      {"wide picture halves", 1134, 500, LabelSize::Size50x30{}, 567, 354, {0, 52, 567, 302}},
      {"tall picture", 100, 708, LabelSize::Size40x30{}, 472, 354, {211, 0, 261, 354}},
      {"custom wider than printhead", 10, 10, LabelSize::Custom{60, 10}, 567, 118, {278, 54, 288, 64}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto gray = fit_to_label(RgbaImage(c.pw, c.ph, kOpaqueBlack), c.size);
    ASSERT_TRUE(gray.has_value()) << gray.error().display();
    EXPECT_EQ(gray->width, c.cw);
    EXPECT_EQ(gray->height, c.ch);
    EXPECT_EQ(black_box(*gray), c.box);
  }
}

TEST(FitToLabel, BlendsAlphaOverWhite) {
  // On the 295 x 295 canvas the 2 x 1 picture starts at x = 293 / 2 = 146 and y = 294 / 2 = 147,
  // which gives the two positions read below.
  RgbaImage picture(2, 1, Rgba{0, 0, 0, 0});
  picture.at(1, 0)[3] = 128;  // half-transparent black
  auto gray = fit_to_label(picture, LabelSize::Size25x25{});
  ASSERT_TRUE(gray.has_value());
  EXPECT_EQ(gray->at(146, 147), 255);  // transparent: the white canvas shows
  // Black at alpha 128 leaves 255 - 128 = 127 of the white.
  EXPECT_EQ(gray->at(147, 147), 127);
}

TEST(FitToLabel, ZeroSizedLabelOrPicture) {
  for (LabelSize size : {LabelSize{LabelSize::Custom{0, 30}}, LabelSize{LabelSize::Custom{30, 0}}}) {
    EXPECT_EQ(fit_to_label(RgbaImage(10, 10), size).error(),
              NiimbotError::invalid_image("label dimensions must be non-zero"));
  }
  // Unlike an empty label, an empty picture is no error: the canvas simply stays white.
  auto blank = fit_to_label(RgbaImage(0, 0), LabelSize::Size25x25{});
  ASSERT_TRUE(blank.has_value());
  EXPECT_EQ(*blank, GrayImage(295, 295, 255));
}

}  // namespace
}  // namespace labelprinter
