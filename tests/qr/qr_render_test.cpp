#include <gtest/gtest.h>
#include <qrcodegen.hpp>

#include <string>
#include <vector>

#include "qr/qr_image.hpp"
#include "qr_test_support.hpp"

namespace tovira {
namespace {

using qr_test::byte_only_payload;
using qr_test::dark;
using qr_test::read_format;
using qr_test::version_of;

constexpr labelprinter::Rgba kBlack{0, 0, 0, 255};
constexpr labelprinter::Rgba kWhite{255, 255, 255, 255};
constexpr labelprinter::Rgba kClear{0, 0, 0, 0};

QrImage render_ok(const std::string& payload, QrBackground background = QrBackground::Solid) {
  auto image = render_qr(payload, background);
  EXPECT_TRUE(image.has_value()) << (image ? "" : image.error());
  return image ? *image : QrImage{};
}

// An independent encoder's symbol for a byte-only payload with the level,
// version and mask read from our image: every module must agree.
void expect_same_modules_as_reference(const QrImage& image, const std::string& payload) {
  const qr_test::FormatInfo format = read_format(image);
  using Ecc = qrcodegen::QrCode::Ecc;
  const Ecc ecl = format.level_bits == qr_test::kLevelL   ? Ecc::LOW
                  : format.level_bits == qr_test::kLevelM ? Ecc::MEDIUM
                  : format.level_bits == qr_test::kLevelQ ? Ecc::QUARTILE
                                                          : Ecc::HIGH;
  const int version = version_of(image);
  const auto reference = qrcodegen::QrCode::encodeSegments(
      {qrcodegen::QrSegment::makeBytes(std::vector<std::uint8_t>(payload.begin(), payload.end()))}, ecl,
      version, version, format.mask, false);
  ASSERT_EQ(reference.getSize(), qr_test::modules_per_side(image));
  int mismatches = 0;
  for (int y = 0; y < reference.getSize(); ++y) {
    for (int x = 0; x < reference.getSize(); ++x) mismatches += reference.getModule(x, y) != dark(image, x, y);
  }
  EXPECT_EQ(mismatches, 0) << payload.size() << " bytes";
}

TEST(RenderQr, SchemeCheck) {
  struct Case {
    std::string payload;
    bool accepted;
  };
  const Case cases[] = {
      {"mailto:", true},            // exactly 7 bytes
      {"MAILTO:?to=pd", true},      // any ASCII letter case
      {"Mailto:?to=pd&body=x", true},
      {"mAiLtO:x", true},
      {"mailto", false},            // too short
      {"mailto?to=pd", false},      // no colon
      {"", false},
      {" mailto:x", false},         // nothing is trimmed
      {"http://example.org", false},
      {"mailt0:x", false},
  };
  for (const Case& c : cases) {
    auto image = render_qr(c.payload, QrBackground::Solid);
    EXPECT_EQ(image.has_value(), c.accepted) << '"' << c.payload << '"';
    if (!c.accepted && !image) {
      EXPECT_EQ(image.error(), "QR payload must be a mailto link.");
    }
  }
}

TEST(RenderQr, LevelMUpTo900BytesAndLFrom901ThenRaisedWhileTheVersionHolds) {
  struct Case {
    std::size_t size;
    int level_bits;
    int version;  // smallest version holding one byte segment of that size at M (L above 900 bytes)
  };
  const Case cases[] = {
      {899, qr_test::kLevelM, 24}, {900, qr_test::kLevelM, 24}, {901, qr_test::kLevelL, 21},
      // Version 1 holds 72 data bits at H, 104 at Q and 128 at M; a byte
      // segment of n bytes takes 12 + 8n bits.
      {7, qr_test::kLevelH, 1},    {8, qr_test::kLevelQ, 1},    {11, qr_test::kLevelQ, 1},
      {12, qr_test::kLevelM, 1},   {14, qr_test::kLevelM, 1},
  };
  for (const Case& c : cases) {
    const std::string payload = byte_only_payload(c.size);
    const QrImage image = render_ok(payload);
    EXPECT_EQ(read_format(image).level_bits, c.level_bits) << c.size;
    EXPECT_EQ(version_of(image), c.version) << c.size;
    expect_same_modules_as_reference(image, payload);
  }
}

TEST(RenderQr, ModulesMatchAnIndependentEncoder) {
  // Sizes that land on version boundaries and the largest symbol.
  for (std::size_t size : {7u, 14u, 15u, 26u, 200u, 1500u, 2953u}) {
    const std::string payload = byte_only_payload(size);
    const QrImage image = render_ok(payload);
    ASSERT_EQ(image.width, image.height);
    ASSERT_EQ(image.pixels.size(), std::size_t{image.width} * image.height);
    expect_same_modules_as_reference(image, payload);
  }
}

TEST(RenderQr, SizesFollowTheVersion) {
  struct Case {
    std::size_t size;
    std::uint32_t side;
  };
  // 14 bytes is the most version 1-M holds in one byte segment; 2953 the most
  // version 40-L holds.
  const Case cases[] = {{14, 232}, {15, 264}, {2953, 1480}};
  for (const Case& c : cases) {
    const QrImage image = render_ok(byte_only_payload(c.size));
    EXPECT_EQ(image.width, c.side) << c.size;
    EXPECT_EQ(image.height, c.side) << c.size;
  }
}

TEST(RenderQr, VersionOneHasA32PixelLightBorderAndWholeModules) {
  for (const QrBackground background : {QrBackground::Solid, QrBackground::Transparent}) {
    const QrImage image = render_ok("mailto:", background);
    ASSERT_EQ(image.width, 232u);
    ASSERT_EQ(image.height, 232u);
    const labelprinter::Rgba light = background == QrBackground::Solid ? kWhite : kClear;
    for (std::uint32_t y = 0; y < 232; ++y) {
      for (std::uint32_t x = 0; x < 232; ++x) {
        const labelprinter::Rgba pixel = image.pixels[std::size_t{y} * 232 + x];
        const bool border = x < 32 || y < 32 || x >= 200 || y >= 200;
        if (border) {
          ASSERT_EQ(pixel, light) << x << ',' << y;
        } else {
          // Every pixel repeats the top-left pixel of its 8 x 8 module block.
          ASSERT_EQ(pixel, image.pixels[std::size_t{y / 8 * 8} * 232 + x / 8 * 8]) << x << ',' << y;
        }
      }
    }
    // The finder pattern's corner module is dark, the one after its separator light.
    EXPECT_TRUE(dark(image, 0, 0));
    EXPECT_FALSE(dark(image, 7, 7));
  }
}

TEST(RenderQr, TransparentDiffersFromSolidOnlyInTheLightPixels) {
  const std::string payload = "mailto:?to=pd&subject=Ana%20Lee%203%2F7%2F25&body=Ana%20Lee%0Agoes%20by%3A%20Annie";
  const QrImage solid = render_ok(payload, QrBackground::Solid);
  const QrImage clear = render_ok(payload, QrBackground::Transparent);
  ASSERT_EQ(solid.width, clear.width);
  ASSERT_EQ(solid.pixels.size(), clear.pixels.size());
  std::size_t dark_pixels = 0;
  for (std::size_t i = 0; i < solid.pixels.size(); ++i) {
    if (solid.pixels[i] == kBlack) {
      ++dark_pixels;
      ASSERT_EQ(clear.pixels[i], kBlack) << i;
    } else {
      ASSERT_EQ(solid.pixels[i], kWhite) << i;
      ASSERT_EQ(clear.pixels[i], kClear) << i;
    }
  }
  // Dark modules cover whole blocks: a multiple of 64 pixels, and a real share of the symbol.
  EXPECT_EQ(dark_pixels % 64, 0u);
  EXPECT_GT(dark_pixels, solid.pixels.size() / 5);
}

TEST(RenderQr, TooLongForVersion40) {
  struct Case {
    std::string payload;
    bool fits;
  };
  const Case cases[] = {
      {byte_only_payload(2953), true},   // byte capacity of 40-L, less the segment header
      {byte_only_payload(2954), false},
      // "mailto:" in bytes (76 bits) and a numeric segment: 18 header bits
      // and 7066 digits fill the 23648 bits exactly.
      {"mailto:" + std::string(7066, '7'), true},
      {"mailto:" + std::string(7067, '7'), false},
      {byte_only_payload(20000), false},
  };
  for (const Case& c : cases) {
    auto image = render_qr(c.payload, QrBackground::Solid);
    EXPECT_EQ(image.has_value(), c.fits) << c.payload.size();
    if (!c.fits && !image) {
      EXPECT_EQ(image.error(), "Could not create QR code: data too long");
    }
    if (c.fits && image) {
      EXPECT_EQ(version_of(*image), 40);
    }
  }
}

TEST(RenderQr, IsDeterministic) {
  const std::string payload = byte_only_payload(321) + "%20555%20123%204567";
  EXPECT_EQ(render_ok(payload), render_ok(payload));
}

}  // namespace
}  // namespace tovira
