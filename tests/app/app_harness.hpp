// Whole application frames drawn by a headless ImGui (no window, fonts built
// into memory), with clicks simulated and the widget-rectangle recorder read
// back; shared by the app tests.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include <imgui.h>
#include <imgui_internal.h>

#include "app/fonts.hpp"
#include "app/label_preview.hpp"
#include "app/tovira_app.hpp"
#include "app/ui_common.hpp"
#include "app/widget_rects.hpp"

namespace tovira::apptest {

class FakeUploader final : public TextureUploader {
 public:
  struct Tex final : Texture {
    std::uintptr_t id() const override { return 7; }
  };
  std::unique_ptr<Texture> upload(labelprinter::RgbaView image, std::string_view name) override {
    uploaded.emplace_back(name);
    widest = std::max(widest, image.width);
    return std::make_unique<Tex>();
  }
  std::vector<std::string> uploaded;
  std::uint32_t widest = 0;  // of every image uploaded
};

// File dialogs that answer what the test sets (cancel by default) and keep
// what they were asked.
class ScriptedSaveDialog final : public SaveDialog {
 public:
  SaveDialogAnswer ask(std::string_view proposed_name, std::string_view filter_name,
                       std::string_view extension) override {
    asked.push_back(std::string(proposed_name) + "|" + std::string(filter_name) + "|" + std::string(extension));
    return answer;
  }
  SaveDialogAnswer answer = std::optional<std::filesystem::path>{};
  std::vector<std::string> asked;
};

class ScriptedOpenDialog final : public OpenDialog {
 public:
  OpenDialogAnswer ask(std::string_view filter_name, std::string_view extension) override {
    asked.push_back(std::string(filter_name) + "|" + std::string(extension));
    return answer;
  }
  OpenDialogAnswer answer = std::optional<std::filesystem::path>{};
  std::vector<std::string> asked;
};

struct Frame {
  std::map<std::string, ImVec2> centres;  // widget key -> centre of its visible rectangle
  std::map<std::string, ImRect> rects;    // widget key -> its visible rectangle
  std::map<std::string, std::string> texts;
};

// The recorder writes backslash, tab and line feed as \\, \t and \n.
inline std::string unescaped(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\' || i + 1 == s.size()) {
      out += s[i];
      continue;
    }
    const char next = s[++i];
    out += next == 't' ? '\t' : next == 'n' ? '\n' : next;
  }
  return out;
}

inline Frame parse(const std::string& snapshot) {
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
      f.centres.emplace(unescaped(key), ImVec2{(x0 + x1) / 2, (y0 + y1) / 2});
      f.rects.emplace(unescaped(key), ImRect{x0, y0, x1, y1});
    } else {
      std::string value;
      std::getline(fields, value);
      f.texts.emplace(unescaped(key), unescaped(value));
    }
  }
  return f;
}

class AppFrames : public ::testing::Test {
 protected:
  void SetUp() override {
    config_ = std::filesystem::temp_directory_path() / ("tovira-app-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(config_);
#ifdef _WIN32
    ::_putenv_s("XDG_CONFIG_HOME", config_.string().c_str());
#else
    ::setenv("XDG_CONFIG_HOME", config_.c_str(), 1);
#endif
    context_ = ImGui::CreateContext();
    ui::treat_tab_as_navigation_only();  // as the window does
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DeltaTime = 1.0f / 60.0f;
    resize(1100, 720);
    // Acts as a renderer that keeps textures, so glyphs are rendered on
    // demand as in the window (see accept_textures).
    io.BackendFlags |= ImGuiBackendFlags_RendererHasTextures;
    ui::set_fonts(ui::load_fonts());
    ui::widget_rects_force(true);
    start_app();
    // The window starts with the first name being edited (the focus request
    // takes a frame or two). The tests set the record directly, which an
    // active field would overwrite with its own text, so they start as after
    // a click beside the form.
    frames();
    ImGui::ClearActiveID();
  }
  // A new app, as the program makes it at start, reading the configuration.
  void start_app() {
    app_.reset();
    // Only the window's own requests count: the workers' wake-ups (shaped
    // text, scans, jobs) come from their threads whenever they finish, which
    // on a loaded machine may be any later frame.
    app_.emplace(
        uploader_, dialog_, open_dialog_,
        [this] {
          if (std::this_thread::get_id() == ui_thread_) ++repaints_asked_;
        },
        [this] { return now_; });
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
    accept_textures();
    return parse(ui::widget_rects_snapshot());
  }
  // What a renderer does with the atlas after each frame: create, update and
  // destroy textures as asked.
  static void accept_textures() {
    for (ImTextureData* tex : ImGui::GetPlatformIO().Textures) {
      if (tex->Status == ImTextureStatus_WantCreate) {
        tex->SetTexID(static_cast<ImTextureID>(tex->UniqueID + 1));
        tex->SetStatus(ImTextureStatus_OK);
      } else if (tex->Status == ImTextureStatus_WantUpdates) {
        tex->SetStatus(ImTextureStatus_OK);
      } else if (tex->Status == ImTextureStatus_WantDestroy) {
        tex->SetTexID(ImTextureID_Invalid);
        tex->SetStatus(ImTextureStatus_Destroyed);
      }
    }
  }
  // Settles hover and layout, as the window's loop does after an event: a
  // few frames, and more while ImGui still has queued input to hand out.
  Frame frames(int n = 3) {
    Frame last;
    for (int i = 0; i < n || ui::input_pending(); ++i) last = frame();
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
  ScriptedSaveDialog dialog_;
  ScriptedOpenDialog open_dialog_;
  ToviraApp::Clock::time_point now_{std::chrono::hours(1)};
  int repaints_asked_ = 0;  // frames the window's thread asked for beyond input's
  std::thread::id ui_thread_ = std::this_thread::get_id();
  std::optional<ToviraApp> app_;
};

}  // namespace tovira::apptest
