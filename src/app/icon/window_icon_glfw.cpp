#include <GLFW/glfw3.h>

#include <vector>

#include "app/icon/window_icon.hpp"
#include "labelprinter/png.hpp"

namespace tovira {

void set_window_icon(GLFWwindow* window) {
  std::vector<labelprinter::RgbaImage> decoded;
  for (const auto png : window_icon_pngs()) {
    if (auto image = labelprinter::decode_png(png)) decoded.push_back(std::move(*image));
  }
  std::vector<GLFWimage> images;
  for (auto& image : decoded) {
    images.push_back({static_cast<int>(image.width), static_cast<int>(image.height), image.pixels.data()});
  }
  // GLFW copies the pixels. Wayland has no such call; GLFW reports that
  // through the error callback and the window goes on without.
  if (!images.empty()) glfwSetWindowIcon(window, static_cast<int>(images.size()), images.data());
}

}  // namespace tovira
