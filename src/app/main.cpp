// Tovira QR: one window, drawn by Dear ImGui on GLFW and OpenGL 3. Frames
// are event driven: the loop sleeps in glfwWaitEvents and draws a few frames
// after each event (ImGui settles hover and layout over two or three), so an
// idle window costs nothing. Workers wake it with glfwPostEmptyEvent.
// --help, --version and the commands on record files (link, export, print)
// are answered before GLFW starts, so they need no display.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <GLFW/glfw3.h>
#include <imgui.h>
#include <backends/imgui_impl_glfw.h>
#include <backends/imgui_impl_opengl3.h>

#include "app/fallback_fonts.hpp"
#include "app/fonts.hpp"
#include "app/frame_log.hpp"
#include "app/icon/window_icon.hpp"
#include "app/gl_texture.hpp"
#include "app/native_open_dialog.hpp"
#include "app/native_save_dialog.hpp"
#include "app/parent_console.hpp"
#include "app/startup_error.hpp"
#include "app/theme/system_theme.hpp"
#include "app/tovira_app.hpp"
#include "app/ui_common.hpp"
#include "app/widget_rects.hpp"
#include "app/window_fit.hpp"
#include "cli/command.hpp"
#include "cli/run.hpp"

namespace {

// Inner sizes in points; the window shrinks them to fit the screen.
constexpr tovira::WindowSizes kWindowSizes{1100.0f, 720.0f, 960.0f, 600.0f};
// Room kept for a title bar and borders that the window manager has not
// reported yet, in points.
constexpr tovira::WindowFrame kAssumedFrame{0, 32, 0, 0};
constexpr int kFramesAfterEvent = 3;
// While a text field is active the caret blinks (0.8 s on, 0.4 s off).
constexpr double kCaretBlinkWait = 0.4;
// The window's class on X11 (WM_CLASS, both parts): the desktop entry's
// StartupWMClass names it, so docks group the window under the entry's icon
// instead of the title, which GLFW would use otherwise.
constexpr const char* kWindowClass = "tovira-qr";

std::string g_glfw_error = "unknown error";

// Set by every input callback: input that arrives while the last frames of a
// run are drawn (a press and its release in one batch, say) must still get
// frames of its own, or the loop would sleep with half a click applied.
bool g_input_seen = false;

// Called from worker threads too. The app, which owns and joins its workers,
// goes before GLFW does, so no request can outlive the window.
void request_repaint() { glfwPostEmptyEvent(); }

void install_input_watch(GLFWwindow* window) {
  // Installed before ImGui's backend, which chains to these callbacks.
  glfwSetMouseButtonCallback(window, [](GLFWwindow*, int, int, int) { g_input_seen = true; });
  glfwSetCursorPosCallback(window, [](GLFWwindow*, double, double) { g_input_seen = true; });
  glfwSetScrollCallback(window, [](GLFWwindow*, double, double) { g_input_seen = true; });
  glfwSetKeyCallback(window, [](GLFWwindow*, int, int, int, int) { g_input_seen = true; });
  glfwSetCharCallback(window, [](GLFWwindow*, unsigned int) { g_input_seen = true; });
  glfwSetWindowFocusCallback(window, [](GLFWwindow*, int) { g_input_seen = true; });
  glfwSetCursorEnterCallback(window, [](GLFWwindow*, int) { g_input_seen = true; });
  glfwSetWindowSizeCallback(window, [](GLFWwindow*, int, int) { g_input_seen = true; });
  glfwSetWindowRefreshCallback(window, [](GLFWwindow*) { g_input_seen = true; });
}

void remember_glfw_error(int code, const char* description) {
  g_glfw_error = std::string(description ? description : "") + " (GLFW error " + std::to_string(code) + ")";
}

struct Window {
  GLFWwindow* handle;
  const char* glsl_version;
};

// A 3.2 core context first, then 3.0: both run on Mesa's software renderer.
std::expected<Window, std::string> open_window() {
  glfwSetErrorCallback(remember_glfw_error);
  if (!glfwInit()) return std::unexpected("could not initialise GLFW: " + g_glfw_error);
  struct Attempt {
    int major, minor;
    bool core;
    const char* glsl;
  };
  constexpr Attempt attempts[] = {{3, 2, true, "#version 150"}, {3, 0, false, "#version 130"}};
  for (const Attempt& a : attempts) {
    glfwDefaultWindowHints();
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, a.major);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, a.minor);
    if (a.core) {
      glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
      glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
    }
    glfwWindowHint(GLFW_SCALE_TO_MONITOR, GLFW_TRUE);
    // Shown once it has been sized and placed to fit the screen.
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    glfwWindowHintString(GLFW_X11_CLASS_NAME, kWindowClass);
    glfwWindowHintString(GLFW_X11_INSTANCE_NAME, kWindowClass);
#ifdef GLFW_WAYLAND_APP_ID
    // GLFW 3.4 and later; Debian 12's 3.3 runs under XWayland with the class above.
    glfwWindowHintString(GLFW_WAYLAND_APP_ID, kWindowClass);
#endif
    if (GLFWwindow* w = glfwCreateWindow(static_cast<int>(kWindowSizes.width), static_cast<int>(kWindowSizes.height),
                                         tovira::kAppName, nullptr, nullptr))
      return Window{w, a.glsl};
  }
  const std::string failure = "could not create the window: " + g_glfw_error;
  glfwTerminate();
  return std::unexpected(failure);
}

float content_scale(GLFWwindow* window) {
  float x = 1.0f, y = 1.0f;
  glfwGetWindowContentScale(window, &x, &y);
  return x > 0.0f ? x : 1.0f;
}

// The work area of the monitor the window is on (most of it, by its
// centre), or of the primary monitor; nothing without a monitor.
std::optional<tovira::ScreenRect> work_area(GLFWwindow* window) {
  int x = 0, y = 0, width = 0, height = 0;
  glfwGetWindowPos(window, &x, &y);
  glfwGetWindowSize(window, &width, &height);
  const int centre_x = x + width / 2, centre_y = y + height / 2;
  int count = 0;
  GLFWmonitor** monitors = glfwGetMonitors(&count);
  GLFWmonitor* chosen = glfwGetPrimaryMonitor();
  for (int i = 0; i < count; ++i) {
    tovira::ScreenRect area;
    glfwGetMonitorWorkarea(monitors[i], &area.x, &area.y, &area.width, &area.height);
    if (centre_x >= area.x && centre_x < area.x + area.width && centre_y >= area.y && centre_y < area.y + area.height)
      chosen = monitors[i];
  }
  if (chosen == nullptr) return std::nullopt;
  tovira::ScreenRect area;
  glfwGetMonitorWorkarea(chosen, &area.x, &area.y, &area.width, &area.height);
  if (area.width <= 0 || area.height <= 0) return std::nullopt;
  return area;
}

// The frame the window manager puts around the window, at least the assumed
// one: before the window is first shown it may report none.
tovira::WindowFrame window_frame(GLFWwindow* window, float scale) {
  tovira::WindowFrame frame;
  glfwGetWindowFrameSize(window, &frame.left, &frame.top, &frame.right, &frame.bottom);
  const auto at_least = [scale](int reported, int assumed_points) {
    return std::max(reported, static_cast<int>(static_cast<float>(assumed_points) * scale));
  };
  return {at_least(frame.left, kAssumedFrame.left), at_least(frame.top, kAssumedFrame.top),
          at_least(frame.right, kAssumedFrame.right), at_least(frame.bottom, kAssumedFrame.bottom)};
}

// The smallest size the window may be dragged to: the wanted minimum at
// this scale, but never more than the screen holds.
void limit_size(GLFWwindow* window, float scale) {
  int min_width = static_cast<int>(kWindowSizes.min_width * scale);
  int min_height = static_cast<int>(kWindowSizes.min_height * scale);
  if (const auto area = work_area(window)) {
    const tovira::WindowPlacement fitted = tovira::fit_window(kWindowSizes, scale, *area, window_frame(window, scale));
    min_width = fitted.min_width;
    min_height = fitted.min_height;
  }
  glfwSetWindowSizeLimits(window, min_width, min_height, GLFW_DONT_CARE, GLFW_DONT_CARE);
}

// Sizes and centres the window in the work area of its screen, then shows
// it: at 1366 x 768 with 125 % scaling the wanted 1375 x 900 pixels would
// run off the screen.
void place_and_show(GLFWwindow* window, float scale) {
  if (const auto area = work_area(window)) {
    const tovira::WindowPlacement fitted = tovira::fit_window(kWindowSizes, scale, *area, window_frame(window, scale));
    glfwSetWindowSizeLimits(window, fitted.min_width, fitted.min_height, GLFW_DONT_CARE, GLFW_DONT_CARE);
    glfwSetWindowSize(window, fitted.inner.width, fitted.inner.height);
    glfwSetWindowPos(window, fitted.inner.x, fitted.inner.y);
  }
  glfwShowWindow(window);
}

// Fonts follow the scale through the style: ImGui renders glyphs again at
// the new size when text first needs them.
void apply_scale(GLFWwindow* window, float scale, const ImGuiStyle& base_style) {
  tovira::ui::set_scale(scale);
  ImGuiStyle style = base_style;
  style.ScaleAllSizes(scale);
  style.FontSizeBase = tovira::ui::fonts().body_size;
  style.FontScaleDpi = scale;
  ImGui::GetStyle() = style;
  limit_size(window, scale);
}

}  // namespace

// Exit status 2 on a usage error, as the labelprinter tool does.
int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  const auto command = tovira::cli::parse_command_line(args);
  if (!command) {
    tovira::use_parent_console();
    std::fprintf(stderr, "%s\n", command.error().message.c_str());
    return tovira::cli::kExitUsage;
  }
  if (!std::holds_alternative<tovira::cli::OpenWindow>(*command)) {
    tovira::use_parent_console();
    return tovira::cli::run_command(*command);
  }

  tovira::FrameLog frame_log;
  auto theme = tovira::theme::ask_system_theme();  // answered while the window opens
  auto opened = open_window();
  if (!opened) {
    tovira::report_startup_error(opened.error());
    return 1;
  }
  GLFWwindow* window = opened->handle;
  tovira::set_window_icon(window);
  frame_log.mark("window_created");
  glfwMakeContextCurrent(window);
  glfwSwapInterval(1);

  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // no settings file
  io.LogFilename = nullptr;
  io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
  tovira::ui::treat_tab_as_navigation_only();
  tovira::theme::apply(theme.get());
  const ImGuiStyle base_style = ImGui::GetStyle();
  tovira::ui::set_fonts(tovira::ui::load_fonts());
  float scale = content_scale(window);
  apply_scale(window, scale, base_style);
  place_and_show(window, scale);
  install_input_watch(window);
  // The backend chains to the callbacks above and queues every key, character
  // and click as an event, so input within one frame keeps its order.
  ImGui_ImplGlfw_InitForOpenGL(window, true);
  ImGui_ImplOpenGL3_Init(opened->glsl_version);

  {
    // Installed fonts for other scripts: looked up and read on a worker when
    // a character first needs one, merged between frames.
    tovira::ui::FallbackFontLoader fallback_fonts([]() -> const tovira::fonts::FontFinder& {
      return tovira::fonts::system_font_finder();
    }, request_repaint);
    tovira::GlTextureUploader uploader;
    const auto save_dialog = tovira::make_native_save_dialog();
    const auto open_dialog = tovira::make_native_open_dialog();
    tovira::ToviraApp app(uploader, *save_dialog, *open_dialog, request_repaint);

    int frames_left = kFramesAfterEvent;
    while (!glfwWindowShouldClose(window)) {
      // Input still queued in ImGui is applied over the next frames, without
      // waiting for another event.
      if (frames_left <= 0 && !tovira::ui::input_pending()) {
        // A frame is due without input for the caret's blink and when the
        // "Undo" link hides.
        std::optional<double> wait;
        if (io.WantTextInput) wait = kCaretBlinkWait;
        if (const auto due = app.next_frame_due()) {
          const double seconds = std::chrono::duration<double>(*due).count() + 0.01;
          wait = wait ? std::min(*wait, seconds) : seconds;
        }
        if (wait)
          glfwWaitEventsTimeout(*wait);
        else
          glfwWaitEvents();
        // A caret tick or a worker's wake-up needs one frame; input gets more.
        frames_left = 1;
      } else {
        glfwPollEvents();
      }
      if (g_input_seen || tovira::ui::input_pending()) frames_left = kFramesAfterEvent;
      g_input_seen = false;
      --frames_left;

      if (const float now = content_scale(window); now != scale) {
        scale = now;
        apply_scale(window, scale, base_style);
      }

      if (std::vector<tovira::ui::FontBytes> fonts = fallback_fonts.take(); !fonts.empty()) {
        tovira::ui::merge_fallback_fonts(tovira::ui::fonts(), std::move(fonts));
        frame_log.mark("fallback_fonts_merged");
      }

      frame_log.frame_started();
      tovira::ui::widget_rects_begin_frame();
      ImGui_ImplOpenGL3_NewFrame();
      ImGui_ImplGlfw_NewFrame();
      ImGui::NewFrame();
      app.update();
      if (app.quit_requested()) glfwSetWindowShouldClose(window, GLFW_TRUE);
      ImGui::Render();
      frame_log.ui_built();
      int width = 0, height = 0;
      glfwGetFramebufferSize(window, &width, &height);
      glViewport(0, 0, width, height);
      glClearColor(0.1f, 0.1f, 0.1f, 1.0f);
      glClear(GL_COLOR_BUFFER_BIT);
      ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
      glfwSwapBuffers(window);
      frame_log.frame_presented();
      if (const ImTextureData* atlas = io.Fonts->TexData)
        frame_log.font_atlas(atlas->Width, atlas->Height, atlas->BytesPerPixel);
      tovira::ui::widget_rects_end_frame();
      if (const std::u32string wanted = tovira::ui::take_wanted_characters(); !wanted.empty()) {
        fallback_fonts.request(wanted);
        frame_log.mark("fallback_fonts_asked");
      }
    }
    // A closed window vanishes at once, even while a worker finishes its
    // current wait. The app (and its textures) go while the GL context is
    // still current; dropping it stops and joins the print panel's worker.
    glfwHideWindow(window);
  }

  ImGui_ImplOpenGL3_Shutdown();
  ImGui_ImplGlfw_Shutdown();
  ImGui::DestroyContext();
  glfwDestroyWindow(window);
  glfwSetErrorCallback(nullptr);
  glfwTerminate();
  return 0;
}
