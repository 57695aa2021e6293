// Whole frames of the application drawn by a headless ImGui: the layout
// switch, the header buttons and the print panel's additions, read back
// through the widget-rectangle recorder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>

#include <unistd.h>

#include <imgui.h>

#include "app/fonts.hpp"
#include "app/label_preview.hpp"
#include "app/tovira_app.hpp"
#include "app/widget_rects.hpp"

namespace tovira {
namespace {

class FakeUploader final : public TextureUploader {
 public:
  struct Tex final : Texture {
    std::uintptr_t id() const override { return 7; }
  };
  std::unique_ptr<Texture> upload(labelprinter::RgbaView, std::string_view name) override {
    uploaded.emplace_back(name);
    return std::make_unique<Tex>();
  }
  std::vector<std::string> uploaded;
};

class CancellingDialog final : public SaveDialog {
 public:
  std::optional<std::filesystem::path> ask(std::string_view, std::string_view, std::string_view) override {
    return std::nullopt;
  }
};

struct Frame {
  std::map<std::string, ImVec2> centres;  // widget key -> centre of its visible rectangle
  std::map<std::string, std::string> texts;
};

Frame parse(const std::string& snapshot) {
  Frame f;
  std::istringstream in(snapshot);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string kind, key;
    std::getline(fields, kind, '\t');
    std::getline(fields, key, '\t');
    if (kind == "rect") {
      float x0, y0, x1, y1;
      fields >> x0 >> y0 >> x1 >> y1;
      f.centres.emplace(key, ImVec2{(x0 + x1) / 2, (y0 + y1) / 2});
    } else {
      std::string value;
      std::getline(fields, value);
      f.texts.emplace(key, value);
    }
  }
  return f;
}

class AppFrames : public ::testing::Test {
 protected:
  void SetUp() override {
    config_ = std::filesystem::temp_directory_path() / ("tovira-app-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(config_);
    ::setenv("XDG_CONFIG_HOME", config_.c_str(), 1);
    context_ = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DeltaTime = 1.0f / 60.0f;
    resize(1100, 720);
    ui::set_fonts(ui::load_fonts(1.0f));
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    ui::widget_rects_force(true);
    app_.emplace(uploader_, dialog_, [] {});
  }
  void TearDown() override {
    app_.reset();
    ui::widget_rects_force(false);
    ImGui::DestroyContext(context_);
    std::filesystem::remove_all(config_);
  }

  void resize(float w, float h) { ImGui::GetIO().DisplaySize = ImVec2{w, h}; }

  Frame frame() {
    ui::widget_rects_begin_frame();
    ImGui::NewFrame();
    app_->update();
    ImGui::Render();
    return parse(ui::widget_rects_snapshot());
  }
  // Settles hover and layout, as the window's loop does after an event.
  Frame frames(int n = 3) {
    Frame last;
    for (int i = 0; i < n; ++i) last = frame();
    return last;
  }

  void click(const std::string& key) {
    const Frame before = frames();
    ASSERT_TRUE(before.centres.contains(key)) << key << " is not on screen";
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = before.centres.at(key);
    frame();
    io.MouseDown[0] = true;
    frame();
    io.MouseDown[0] = false;
    frame();
    io.MousePos = ImVec2{-1, -1};
  }

  std::filesystem::path config_;
  ImGuiContext* context_ = nullptr;
  FakeUploader uploader_;
  CancellingDialog dialog_;
  std::optional<ToviraApp> app_;
};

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
  EXPECT_EQ(f.texts["form_errors"], "Enter a first and last name, or a nick name.\\n");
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

  // Long notes push the code to version 40: fewer than 3 dots per module.
  app_->form.info.health_notes = std::string(2820, 'x');
  click("Generate QR Code");
  f = frames();
  EXPECT_TRUE(f.centres.contains("label_preview"));
  EXPECT_TRUE(f.centres.contains(std::string(kDenseQrWarning)));
}

}  // namespace
}  // namespace tovira
