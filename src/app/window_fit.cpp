/*
 * Computes the window's size, minimum size and position from plain numbers, in that order, since
 * the minimum is capped by the size and the centring uses the size with its frame.
 */
#include "app/window_fit.hpp"

#include <algorithm>
#include <cmath>

namespace tovira {
namespace {

int pixels(float points, float scale) { return static_cast<int>(std::lround(points * scale)); }

}  // namespace

WindowPlacement fit_window(const WindowSizes& wanted, float scale, const ScreenRect& work_area,
                           const WindowFrame& frame) {
  // Written as a negated comparison so that NaN falls back to 1 as well.
  if (!(scale > 0.0f)) scale = 1.0f;
  // At least 1 even when the frame is larger than the work area, which keeps the clamp bounds
  // below in order.
  const int room_width = std::max(1, work_area.width - frame.left - frame.right);
  const int room_height = std::max(1, work_area.height - frame.top - frame.bottom);
  WindowPlacement placed;
  placed.inner.width = std::clamp(pixels(wanted.width, scale), 1, room_width);
  placed.inner.height = std::clamp(pixels(wanted.height, scale), 1, room_height);
  placed.min_width = std::clamp(pixels(wanted.min_width, scale), 1, placed.inner.width);
  placed.min_height = std::clamp(pixels(wanted.min_height, scale), 1, placed.inner.height);
  const int outer_width = placed.inner.width + frame.left + frame.right;
  const int outer_height = placed.inner.height + frame.top + frame.bottom;
  // With a 1920-pixel work area at x 0, an inner width of 1500 and side frames of 1, the outer
  // width is 1502, the left gap 209 and the inner x 210.
  placed.inner.x = work_area.x + std::max(0, (work_area.width - outer_width) / 2) + frame.left;
  placed.inner.y = work_area.y + std::max(0, (work_area.height - outer_height) / 2) + frame.top;
  return placed;
}

}  // namespace tovira
