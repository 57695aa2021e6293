// Names typed into the form show as they will print: the line image is the
// label's drawing with all its ink, and the inputs draw it shaped while not
// being edited, under them while edited, and say what no font draws.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

#include "app/shaped_line_image.hpp"
#include "app_harness.hpp"
#include "fonts/font_finder.hpp"
#include "label/font.hpp"
#include "label/text.hpp"

namespace tovira {
namespace {

using apptest::AppFrames;

const TextFonts& text_fonts() {
  static const TextFonts fonts(load_label_font(), &fonts::system_font_finder());
  return fonts;
}

TEST(LineImage, OnlyTextThatDoesNotReadAsTypedGetsAnImage) {
  struct Case {
    const char* text;
    bool as_typed;
  };
  const Case cases[] = {
      {"Ana", true},         {"Zoë Łucja", true},       {"", true},
      {"נועה", false},       {"ليلى", false},           {"अनन्या", false},  // right to left, joined, a conjunct
      {"山田", false},       {"👨‍👩‍👧", false},  // another font; one glyph for three people
      {"Ana נועה", false},  // a right-to-left run inside
  };
  for (const Case& c : cases) {
    const ui::LineImage image = ui::render_line(text_fonts(), c.text, 32.0f);
    EXPECT_EQ(image.reads_as_typed, c.as_typed) << c.text;
    EXPECT_EQ(image.mask.pixels.empty(), c.as_typed) << c.text;
    EXPECT_EQ(image.missing_fonts, "") << c.text;
  }
}

// Marks far above and below the embedded face's line: the image must hold
// every bit of the ink the label would print, with a clear border.
TEST(LineImage, HoldsAllTheInkOfMarksAboveAndBelow) {
  for (const char* text : {"NGUYỄN Ấ", "రెడ్డి", "မြန်မာ", "ฟ้าญู", "山田 🥜"}) {
    constexpr float kSize = 40.0f;
    const ui::LineImage image = ui::render_line(text_fonts(), text, kSize);
    ASSERT_FALSE(image.mask.pixels.empty()) << text;
    const labelprinter::RgbaImage& mask = image.mask;
    long long in_image = 0;
    for (std::uint32_t y = 0; y < mask.height; ++y)
      for (std::uint32_t x = 0; x < mask.width; ++x) {
        const std::uint8_t a = mask.at(x, y)[3];
        in_image += a;
        const bool border = x == 0 || y == 0 || x + 1 == mask.width || y + 1 == mask.height;
        EXPECT_FALSE(border && a != 0) << text << " has ink on the image's edge at " << x << "," << y;
      }
    // The same line on a canvas far larger than any of its ink.
    labelprinter::RgbaImage canvas(mask.width + 400, mask.height + 400);
    draw_text(canvas, text_fonts(), text, kSize, image.pen_x + 200, image.baseline_y + 200);
    long long on_canvas = 0;
    for (std::size_t i = 0; i < canvas.pixels.size(); i += 4) on_canvas += 255 - canvas.pixels[i];
    EXPECT_EQ(in_image, on_canvas) << text;
  }
}

TEST(LineImage, SaysWhatNoFontDraws) {
  // U+0378 is unassigned: no font has it.
  const ui::LineImage image = ui::render_line(text_fonts(), "Ana\u0378", 32.0f);
  EXPECT_EQ(image.missing_fonts, fonts::missing_font_message(U"\u0378"));
  EXPECT_FALSE(image.missing_fonts.empty());
}

class ShapedInputs : public AppFrames {
 protected:
  // Frames until the text `key` reads `value` (the worker shapes in the
  // background); the last frame.
  apptest::Frame frames_until(const std::string& key, const std::string& value) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    apptest::Frame f = frames();
    while (f.texts[key] != value && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      f = frames();
    }
    return f;
  }
  long shaped_uploads() const {
    return std::count(uploader_.uploaded.begin(), uploader_.uploaded.end(), "shaped text");
  }
};

TEST_F(ShapedInputs, AHebrewNameIsDrawnShapedOverItsInputAndUnderItWhileEdited) {
  app_->form.info.first_name = "נועה";
  apptest::Frame f = frames_until("shaped: First name", "over");
  ASSERT_EQ(f.texts["shaped: First name"], "over");
  EXPECT_EQ(shaped_uploads(), 1);
  frames(10);
  EXPECT_EQ(shaped_uploads(), 1);  // kept, not drawn again each frame

  click("First name");
  f = frames();
  EXPECT_EQ(f.texts["active_field"], "First name");
  EXPECT_EQ(f.texts["shaped: First name"], "under");
  EXPECT_TRUE(f.centres.contains("shaped: First name"));
}

TEST_F(ShapedInputs, TextThatReadsAsTypedIsLeftToImGuiAndMissingFontsAreNamed) {
  app_->form.info.first_name = "Ana";
  app_->form.info.last_name = "Ana\u0378";
  const apptest::Frame f = frames_until("missing_fonts: Last name", fonts::missing_font_message(U"\u0378"));
  EXPECT_EQ(f.texts.at("missing_fonts: Last name"), fonts::missing_font_message(U"\u0378"));
  EXPECT_FALSE(f.texts.contains("shaped: First name"));
  EXPECT_FALSE(f.texts.contains("missing_fonts: First name"));
  EXPECT_EQ(shaped_uploads(), 0);
}

// Past a driver's texture limit an image would not show at all: such a
// line is left to ImGui's own drawing, and the images of other inputs
// still come.
TEST_F(ShapedInputs, ALineTooWideForATextureIsNeverUploaded) {
  std::string wide;
  for (int i = 0; i < 700; ++i) wide += "山";  // about 11000 pixels at 16
  app_->form.info.first_name = wide;
  app_->form.info.last_name = "נועה";  // shaped after it, by the same worker
  const apptest::Frame f = frames_until("shaped: Last name", "over");
  EXPECT_EQ(f.texts.at("shaped: Last name"), "over");
  EXPECT_FALSE(f.texts.contains("shaped: First name"));
  EXPECT_EQ(shaped_uploads(), 1);
  EXPECT_LE(uploader_.widest, 8192u);
}

}  // namespace
}  // namespace tovira
