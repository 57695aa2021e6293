// The window's light or dark look, following the desktop's preference
// (system_preference.hpp), dark when it states none or cannot be asked.
#pragma once

#include <future>

#include "app/theme/preference.hpp"

namespace tovira::theme {

// Asks the desktop on a thread of its own, so the answer arrives while the
// window opens; get() waits at most kPreferenceTimeLimit for it.
[[nodiscard]] std::future<Theme> ask_system_theme();

// ImGui's light or dark colours for the current context.
void apply(Theme theme);

}  // namespace tovira::theme
