// The window's icon: what docks, task bars and window switchers show for the
// running window.
#pragma once

#include <span>
#include <vector>

struct GLFWwindow;

namespace tovira {

// Gives `window` the program's icon where the platform takes it from the
// window (X11); best effort, a window without an icon still works. On
// Windows the icon comes from the program's resources and this does nothing.
void set_window_icon(GLFWwindow* window);

#ifndef _WIN32
// The icon as PNG files, one per size, smallest first (rendered from the
// desktop entry's SVG at build time).
[[nodiscard]] std::vector<std::span<const unsigned char>> window_icon_pngs();
#endif

}  // namespace tovira
