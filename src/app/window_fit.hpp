// Where the window opens and how small it may get, so that it fits the
// screen's work area (the screen less task bars and docks) at any display
// scale. Pure: the caller asks the system for the work area, the scale and
// the size of the window's frame.
#pragma once

namespace tovira {

// A rectangle on the screen, in pixels.
struct ScreenRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;

  friend bool operator==(const ScreenRect&, const ScreenRect&) = default;
};

// The decorations the window manager puts around the window's inner area,
// in pixels; all 0 without a window manager.
struct WindowFrame {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

// Sizes of the window's inner area, in points (pixels at scale 1).
struct WindowSizes {
  float width = 0.0f;
  float height = 0.0f;
  float min_width = 0.0f;
  float min_height = 0.0f;
};

struct WindowPlacement {
  ScreenRect inner;  // position and size of the inner area
  int min_width = 0;
  int min_height = 0;

  friend bool operator==(const WindowPlacement&, const WindowPlacement&) = default;
};

// The wanted sizes at `scale` (pixels per point; 1 when not above 0), each
// shrunk to what the work area holds once the frame is around it, never
// below 1 pixel; the minimum never above the size. The window is centred
// in the work area, frame included.
[[nodiscard]] WindowPlacement fit_window(const WindowSizes& wanted, float scale, const ScreenRect& work_area,
                                         const WindowFrame& frame);

}  // namespace tovira
