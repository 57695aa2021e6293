// GLFW gives every window it makes the program's "GLFW_ICON" resource
// (packaging/windows/tovira-qr.rc.in), at every size Windows asks for.
#include "app/icon/window_icon.hpp"

namespace tovira {

void set_window_icon(GLFWwindow*) {}

}  // namespace tovira
