// Whole frames of the application drawn by a headless ImGui: the layout
// switch, the header buttons and the print panel's additions, read back
// through the widget-rectangle recorder.
#include <chrono>

#include "../readback/codes.hpp"
#include "app_harness.hpp"
#include "readback/read_back.hpp"
#include "label/sticker.hpp"

namespace tovira {
namespace {

using apptest::AppFrames;
using apptest::Frame;

TEST_F(AppFrames, TwoColumnsFromExactly900PointsOfAvailableWidth) {
  // The main window's padding takes 8 points on each side.
  const float padding = ImGui::GetStyle().WindowPadding.x * 2.0f;
  const struct {
    float width;
    const char* layout;
  } cases[] = {{900 + padding, "two columns"}, {899 + padding, "single column"}, {1100, "two columns"},
               {700, "single column"}};
  for (const auto& c : cases) {
    resize(c.width, 720);
    EXPECT_EQ(frames().texts["layout"], c.layout) << c.width;
  }
}

TEST_F(AppFrames, GenerateNeedsANameAndTheHeaderButtonsResetTheCode) {
  Frame f = frames();
  EXPECT_EQ(f.texts["form_errors"], "Enter a first and last name, or a nick name.\n");
  click("Generate QR Code");
  EXPECT_FALSE(app_->qr.payload);

  app_->form.info.first_name = "Ana";
  app_->form.info.last_name = "Lee";
  app_->form.info.primary_phone = "555 123 4567";
  click("Transparent");
  click("Generate QR Code");
  ASSERT_TRUE(app_->qr.payload);
  EXPECT_TRUE(app_->qr.payload->starts_with("mailto:?to=pd&subject=Ana%20Lee%20"));
  f = frames();
  EXPECT_EQ(f.texts["payload"], *app_->qr.payload);
  EXPECT_TRUE(f.centres.contains("Mailto link"));

  click("New sibling");
  EXPECT_FALSE(app_->qr.payload);
  EXPECT_EQ(app_->form.info.first_name, "");
  EXPECT_EQ(app_->form.info.primary_phone, "555 123 4567");
  EXPECT_EQ(app_->qr.background, QrBackground::Transparent);

  app_->form.info.first_name = "Eva";
  click("Generate QR Code");
  ASSERT_TRUE(app_->qr.payload);
  click("Clear form");
  EXPECT_FALSE(app_->qr.payload);
  EXPECT_EQ(app_->form.info, ChildInfo{});
  EXPECT_EQ(app_->qr.background, QrBackground::Transparent);
}

TEST_F(AppFrames, PrintPanelPreviewsTheLabelAndWarnsWhenTooDense) {
  resize(1280, 2400);  // everything on screen without scrolling
  Frame f = frames();
  EXPECT_TRUE(f.centres.contains("Generate a QR code before printing."));
  EXPECT_FALSE(f.centres.contains("label_preview"));

  app_->form.info.first_name = "Ana";
  click("Generate QR Code");
  f = frames();
  EXPECT_FALSE(f.centres.contains("Generate a QR code before printing."));
  EXPECT_TRUE(f.centres.contains("label_preview"));
  EXPECT_FALSE(f.centres.contains(std::string(kDenseQrWarning)));
  EXPECT_EQ(f.texts["sticker_check"], "");

  // Notes that need version 23 or so: 2 or 3 dots per module on 50 x 30 mm,
  // under 4 on the sticker, which the export panel warns about.
  app_->form.info.health_notes = std::string(700, 'x');
  click("Generate QR Code");
  f = frames();
  EXPECT_TRUE(f.centres.contains("label_preview"));
  EXPECT_TRUE(f.centres.contains(std::string(kDenseQrWarning)));
  EXPECT_EQ(f.texts["sticker_check"], kDenseQrWarning);

  // Version 40: one dot per module; printing is refused and says why.
  app_->form.info.health_notes = std::string(2820, 'x');
  click("Generate QR Code");
  f = frames();
  EXPECT_TRUE(f.centres.contains("label_preview"));
  EXPECT_FALSE(f.centres.contains(std::string(kDenseQrWarning)));
  EXPECT_TRUE(
      f.centres.contains("This QR code is too dense to print on 50 \u00d7 30 mm; choose 50 \u00d7 70 mm, "
                         "or shorten the notes."));
  // Under 2.5 dots on the sticker too: saved all the same, with its own words.
  EXPECT_TRUE(f.centres.contains(std::string(kStickerTooDense)));
  EXPECT_EQ(f.texts["sticker_check"], kStickerTooDense);
}

// A code the density check lets through but whose label dots do not read
// back: the print button is off and says why before any click, as the job
// would refuse it; on the label large enough for it, it prints.
TEST_F(AppFrames, PrintIsRefusedBeforeTheClickWhenTheLabelsCodeWouldNotReadBack) {
  resize(1280, 2400);
  const std::string refusal = readback_refusal(ReadbackSubject::Label, RefusedAction::Printed);
  app_->print.selected = "usb:/dev/tovira-no-such-port";
  app_->form.info.first_name = "Ada";
  app_->qr.generate(testing::link_of_length(900), uploader_);
  for (const auto& [preset, refused] : {std::pair{LabelPreset::Mm50x30, true}, std::pair{LabelPreset::Mm50x70, false}}) {
    SCOPED_TRACE(display_text(preset));
    app_->label.preset = preset;
    const Frame f = frames();
    EXPECT_EQ(f.centres.contains(refusal), refused);
    click("Print to Niimbot M2");
    EXPECT_EQ(app_->print.busy() || app_->print.status.kind != PrintStatus::Kind::Idle, !refused);
    // A job, when one started, fails at the missing port; bounded, not retried.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (app_->print.busy() && std::chrono::steady_clock::now() < deadline) frames();
    EXPECT_FALSE(app_->print.busy());
    app_->print.status = {};
  }
}

}  // namespace
}  // namespace tovira
