// The label and the sticker must still scan: each layout, reduced to black
// and white at 128 as the printer reduces it, decodes to the exact URI.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "label/label.hpp"
#include "label/label_layout.hpp"
#include "label/sticker.hpp"
#include "qr/qr_image.hpp"
#include "zbar_scan.hpp"

namespace tovira {
namespace {

// A typical record: every field filled, percent-encoded as the form produces it.
constexpr std::string_view kTypicalUri =
    "mailto:?to=pd&subject=Ana%20Lee%20-%20found%20child%20%2812%2F14%2F26%29&body="
    "Name%3A%20Ana%20Lee%20%28Annie%29%0ADate%20of%20birth%3A%203%2F7%2F19%0A"
    "Description%3A%20brown%20hair%2C%20green%20eyes%2C%20about%20120%20cm%2C%20glasses%0A"
    "Health%3A%20peanut%20allergy%20-%20EpiPen%20in%20backpack%3B%20asthma%20inhaler%0A"
    "Parent%3A%20Maria%20Lee%0AAddress%3A%2042%20Harbour%20Street%2C%20Apt%205%2C%20Springfield%0A"
    "Phone%3A%20%2B1%20555%20010%203344%0AOther%20phone%3A%20%2B1%20555%20010%207788%0A"
    "Please%20call%20us%20right%20away.";

std::vector<std::string> decode(const labelprinter::RgbaImage& image) { return qr_test::scan_qr_codes(image); }

TEST(DecodeBack, TypicalUriScansFromTheStickerAndEveryLabel) {
  ASSERT_GT(kTypicalUri.size(), 480u);
  for (QrBackground background : {QrBackground::Solid, QrBackground::Transparent}) {
    const auto qr = render_qr(kTypicalUri, background);
    ASSERT_TRUE(qr.has_value()) << qr.error();
    const std::vector<std::string> expected{std::string(kTypicalUri)};
    EXPECT_EQ(decode(compose_sticker(*qr)), expected) << "sticker";
    for (LabelPreset preset : kAllLabelPresets)
      EXPECT_EQ(decode(compose_m2_label(*qr, preset, "Ana", "Lee")), expected) << display_text(preset);
  }
}

// The typical record's text repeated and cut to `length` bytes, never
// inside a percent escape.
std::string uri_of_length(std::size_t length) {
  std::string uri(kTypicalUri);
  while (uri.size() < length) uri += kTypicalUri.substr(kTypicalUri.find("&body=") + 6);
  uri.resize(length);
  for (std::size_t i = length - 2; i < length; ++i)
    if (uri[i] == '%') uri[i] = 'x';
  return uri;
}

// Whole dots a little smaller than the square allows, the 10 % limit
// itself, and scaled modules of mixed widths on either side of it.
TEST(DecodeBack, StickerScansWithWholeAndScaledModules) {
  struct Case {
    std::size_t length;
    std::uint32_t modules;  // 7 whole dots, 5 whole (10 %), 5 whole, 4.46 scaled, 4 whole, 2.54 scaled
  };
  for (const Case c : {Case{160, 53}, Case{340, 73}, Case{446, 81}, Case{580, 93}, Case{717, 101}, Case{2640, 169}}) {
    const std::string uri = uri_of_length(c.length);
    const auto qr = render_qr(uri, QrBackground::Solid);
    ASSERT_TRUE(qr.has_value()) << qr.error();
    ASSERT_EQ(qr_symbol_modules(qr->width, qr->height), c.modules) << c.length;
    EXPECT_EQ(decode(compose_sticker(*qr)), std::vector<std::string>{uri}) << c.length << " bytes";
  }
}

// With the phone line asked for, every label and the sticker (now with the
// name and the phone beside the code) still give back exactly the link, from
// whole-dot codes to scaled dense ones.
TEST(DecodeBack, LabelsAndTheStickerWithThePhoneLineScanBackExactly) {
  for (const std::size_t length : {160u, 480u, 717u, 1200u}) {
    const std::string uri = uri_of_length(length);
    const auto qr = render_qr(uri, QrBackground::Solid);
    ASSERT_TRUE(qr.has_value()) << qr.error();
    const std::vector<std::string> expected{uri};
    EXPECT_EQ(decode(compose_sticker(*qr, "Ana", "Lee", "(503) 555-0199")), expected) << length << " bytes, sticker";
    for (LabelPreset preset : kAllLabelPresets) {
      if (!check_qr_print(preset, qr->width, qr->height, "Ana", "Lee").printable()) continue;
      EXPECT_EQ(decode(compose_m2_label(*qr, preset, "Ana", "Lee", "(503) 555-0199")), expected)
          << length << " bytes, " << display_text(preset);
    }
  }
}

}  // namespace
}  // namespace tovira
