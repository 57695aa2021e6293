// The window opens inside the screen's work area whatever the screen and its
// scale, and its minimum size never pushes it out again.
#include "app/window_fit.hpp"

#include <gtest/gtest.h>

namespace tovira {
namespace {

constexpr WindowSizes kWanted{1100.0f, 720.0f, 960.0f, 600.0f};

TEST(WindowFit, OpensWithinTheWorkArea) {
  const struct {
    const char* screen;
    float scale;
    ScreenRect work;
    WindowFrame frame;
    WindowPlacement expected;
  } cases[] = {
      // Room to spare: the wanted size, centred, frame included.
      {"1920x1080 at 100 %", 1.0f, {0, 0, 1920, 1040}, {1, 30, 1, 1}, {{410, 174, 1100, 720}, 960, 600}},
      // The laptop that did not fit: 1375 x 900 wanted, 1200 x 750 minimum.
      {"1366x768 at 125 %, no window manager", 1.25f, {0, 0, 1366, 768}, {}, {{0, 0, 1366, 768}, 1200, 750}},
      {"1366x768 at 125 %, task bar and title bar",
       1.25f,
       {0, 0, 1366, 728},
       {8, 31, 8, 8},
       {{8, 31, 1350, 689}, 1200, 689}},
      {"1280x720 at 150 %", 1.5f, {0, 0, 1280, 680}, {0, 40, 0, 0}, {{0, 40, 1280, 640}, 1280, 640}},
      {"second screen to the right, 4K at 200 %",
       2.0f,
       {1920, 0, 3840, 2110},
       {},
       {{2740, 335, 2200, 1440}, 1920, 1200}},
      {"work area below a top panel", 1.0f, {0, 27, 1024, 741}, {}, {{0, 37, 1024, 720}, 960, 600}},
      {"unknown scale counts as 1", 0.0f, {0, 0, 1920, 1080}, {}, {{410, 180, 1100, 720}, 960, 600}},
      {"no room at all", 1.0f, {0, 0, 0, 0}, {10, 10, 10, 10}, {{10, 10, 1, 1}, 1, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.screen);
    const WindowPlacement placed = fit_window(kWanted, c.scale, c.work, c.frame);
    EXPECT_EQ(placed, c.expected);
    if (c.work.width == 0) continue;
    // The whole window, frame included, lies in the work area.
    EXPECT_GE(placed.inner.x - c.frame.left, c.work.x);
    EXPECT_GE(placed.inner.y - c.frame.top, c.work.y);
    EXPECT_LE(placed.inner.x + placed.inner.width + c.frame.right, c.work.x + c.work.width);
    EXPECT_LE(placed.inner.y + placed.inner.height + c.frame.bottom, c.work.y + c.work.height);
    EXPECT_LE(placed.min_width, placed.inner.width);
    EXPECT_LE(placed.min_height, placed.inner.height);
  }
}

}  // namespace
}  // namespace tovira
