/*
 * Checks the label preview by feeding update() a rendered QR code, a label preset and a name, then
 * reading the preview's answers. A fake uploader takes the place of the window's texture code, so
 * no graphics context is needed and the composed picture can be examined pixel by pixel. The
 * preview keeps state between updates: some tests reuse one to see what a change triggers or
 * clears, while others build a new one per case so that no earlier result carries over.
 */
#include "app/label_preview.hpp"
#include "fonts/font_finder.hpp"

#include <gtest/gtest.h>

#include <string>

#include "../readback/codes.hpp"
#include "readback/read_back.hpp"

namespace tovira {
namespace {

// Counts the uploads and keeps the size and pixels of the latest one. The pixels are copied row by
// row, so a test can still look at them after update() has returned.
class CountingUploader final : public TextureUploader {
 public:
  struct Tex final : Texture {
    std::uintptr_t id() const override { return 1; }
  };
  std::unique_ptr<Texture> upload(labelprinter::RgbaView image, std::string_view) override {
    ++uploads;
    last_width = image.width;
    last_height = image.height;
    last_pixels.clear();
    for (std::uint32_t y = 0; y < image.height; ++y)
      for (std::uint32_t x = 0; x < image.width; ++x) last_pixels.push_back(image.pixel(x, y));
    return std::make_unique<Tex>();
  }
  int uploads = 0;
  std::uint32_t last_width = 0;
  std::uint32_t last_height = 0;
  std::vector<labelprinter::Rgba> last_pixels;
};

// Pads a mailto link with "x" to exactly n bytes. The fixed start is 19 bytes, so n = 30 adds 11,
// and an n below 19 still gives all 19.
std::string payload_of_length(std::size_t n) {
  std::string p = "mailto:?to=pd&body=";
  while (p.size() < n) p += "x";
  return p;
}

TEST(LabelPreview, PrintedLookThresholdsLumaAt128) {
  labelprinter::RgbaImage label(3, 1);
  // Three RGBA pixels, four bytes each: greys on either side of the threshold, then red. 127 must
  // turn black and 128 white.
  const std::uint8_t pixels[] = {127, 127, 127, 255, 128, 128, 128, 255, 255, 0, 0, 255};
  label.pixels.assign(std::begin(pixels), std::end(pixels));
  const labelprinter::RgbaImage out = printed_look(label);
  EXPECT_EQ(out.pixel(0, 0), labelprinter::kOpaqueBlack);
  EXPECT_EQ(out.pixel(1, 0), labelprinter::kOpaqueWhite);
  EXPECT_EQ(out.pixel(2, 0), labelprinter::kOpaqueBlack);  // pure red has luma 54
}

// The preview reads its label back as the print job will, so the panel can
// refuse a code before the click: here a dense code whose dots on 50 x 30 mm
// no reader decodes, and the same code on the label large enough for it.
TEST(LabelPreview, SaysWhenTheLabelsCodeWouldNotReadBack) {
  const std::string link = testing::link_of_length(900);
  const auto qr = render_qr(link, QrBackground::Solid);
  ASSERT_TRUE(qr);
  CountingUploader uploader;
  const struct {
    LabelPreset preset;
    bool refused;
  } cases[] = {{LabelPreset::Mm50x30, true}, {LabelPreset::Mm50x70, false}};
  for (const auto& c : cases) {
    LabelPreview preview;
    preview.update(link, QrBackground::Solid, &*qr, c.preset, "Ada", "Lee", "(503) 555-0199", uploader);
    ASSERT_TRUE(preview.plan());
    EXPECT_TRUE(preview.plan()->qr_check.printable()) << display_text(c.preset);  // the density check lets it through
    // The refusal is compared with the shared wording for a label that is to be printed; a code
    // that reads back leaves it empty.
    EXPECT_EQ(preview.unreadable(), c.refused ? readback_refusal(ReadbackSubject::Label, RefusedAction::Printed) : "")
        << display_text(c.preset);
  }
}

TEST(LabelPreview, ComposesOnlyWhenAnInputChanges) {
  const std::string payload = "mailto:?to=pd&subject=Ana";
  const auto qr = render_qr(payload, QrBackground::Solid);
  ASSERT_TRUE(qr);
  CountingUploader uploader;
  LabelPreview preview;
  preview.update(payload, QrBackground::Solid, &*qr, LabelPreset::Mm50x30, "Ana", "Lee", "", uploader);
  // The same inputs again: the counts below stay at 1 because nothing is composed or uploaded a
  // second time.
  preview.update(payload, QrBackground::Solid, &*qr, LabelPreset::Mm50x30, "Ana", "Lee", "", uploader);
  EXPECT_EQ(preview.compositions(), 1u);
  EXPECT_EQ(uploader.uploads, 1);
  EXPECT_EQ(uploader.last_width, 567u);
  EXPECT_EQ(uploader.last_height, 354u);
  // What reaches the screen is already thresholded, with no greys left from smoothed text edges.
  for (const auto& px : uploader.last_pixels)
    ASSERT_TRUE(px == labelprinter::kOpaqueBlack || px == labelprinter::kOpaqueWhite);

  struct Change {
    std::string payload;
    QrBackground background;
    LabelPreset preset;
    std::string first;
  };
  // Each row differs from the update before it in one input: preset, background, first name, then
  // payload. The QR image stays the same object throughout, so a new payload or background must
  // count as a change by itself. The count goes from 1 to 5.
  const Change changes[] = {{payload, QrBackground::Solid, LabelPreset::Mm40x40, "Ana"},
                            {payload, QrBackground::Transparent, LabelPreset::Mm40x40, "Ana"},
                            {payload, QrBackground::Transparent, LabelPreset::Mm40x40, "Eva"},
                            {payload + "x", QrBackground::Transparent, LabelPreset::Mm40x40, "Eva"}};
  std::uint64_t expected = 1;
  for (const Change& c : changes) {
    preview.update(c.payload, c.background, &*qr, c.preset, c.first, "Lee", "", uploader);
    EXPECT_EQ(preview.compositions(), ++expected);
  }
  EXPECT_EQ(uploader.last_width, 472u);

  // Without a code the earlier label must go, texture and density warning included.
  preview.update(payload, QrBackground::Solid, nullptr, LabelPreset::Mm40x40, "Ana", "Lee", "", uploader);
  EXPECT_FALSE(preview.present());
  EXPECT_EQ(preview.texture(), nullptr);
  EXPECT_FALSE(preview.too_dense());
}

// The warning is for codes that print but may scan poorly, so too_dense() is true for Dense alone;
// TooDense is refused elsewhere and gets no warning here. In the version 40 rows, 4 * 40 + 17 =
// 177 modules plus a margin of 8 gives the 185 that 332 dots are divided by, and a margin of 4
// gives the 181 on the larger label.
TEST(LabelPreview, WarnsWhenModulesGetFewerThanFiveDotsButNotWhenPrintingIsRefused) {
  struct Case {
    std::size_t payload_length;
    LabelPreset preset;
    bool dense;
    QrDensity density;
  };
  const Case cases[] = {
      {30, LabelPreset::Mm50x30, false, QrDensity::Fine},           // version 3: 9 dots
      {800, LabelPreset::Mm50x30, true, QrDensity::Dense},          // version 23: scaled, 332 / 117 = 2.8 dots
      {2900, LabelPreset::Mm50x30, false, QrDensity::TooDense},     // version 40: 332 / 185 = 1.8 dots
      {2900, LabelPreset::Mm25x25QrOnly, false, QrDensity::TooDense},
      {2900, LabelPreset::Mm50x70, true, QrDensity::Dense},         // 547 / 181 = 3 dots
      {600, LabelPreset::Mm50x70, false, QrDensity::Fine},
  };
  CountingUploader uploader;
  for (const Case& c : cases) {
    const std::string payload = payload_of_length(c.payload_length);
    const auto qr = render_qr(payload, QrBackground::Solid);
    ASSERT_TRUE(qr) << c.payload_length;
    LabelPreview preview;
    preview.update(payload, QrBackground::Solid, &*qr, c.preset, "Ana", "Lee", "", uploader);
    EXPECT_EQ(preview.too_dense(), c.dense) << c.payload_length << " bytes: " << preview.print_check().module_dots;
    EXPECT_EQ(preview.print_check().density, c.density) << c.payload_length << " bytes";
  }
}

// Only the character without a font is named, not the "A" beside it. The second update must clear
// the message, which needs a font with these Japanese characters on the machine running the test.
TEST(LabelPreview, SaysWhichCharactersNoInstalledFontDraws) {
  const std::string payload = "mailto:?to=pd&subject=Ana";
  const auto qr = render_qr(payload, QrBackground::Solid);
  ASSERT_TRUE(qr);
  CountingUploader uploader;
  LabelPreview preview;
  // An unassigned code point: no font has it.
  preview.update(payload, QrBackground::Solid, &*qr, LabelPreset::Mm50x30, "A\u0378", "Lee", "", uploader);
  EXPECT_EQ(preview.missing_fonts(), fonts::missing_font_message(U"\u0378"));
  EXPECT_NE(preview.missing_fonts().find("\"\u0378\""), std::string::npos);
  preview.update(payload, QrBackground::Solid, &*qr, LabelPreset::Mm50x30, "山田", "Lee", "", uploader);
  EXPECT_EQ(preview.missing_fonts(), "");
}

}  // namespace
}  // namespace tovira
