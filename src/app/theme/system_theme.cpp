/*
 * Turns the desktop's answer, or a failed query, into a Theme, and sets ImGui's colours for a
 * given one.
 */
#include "app/theme/system_theme.hpp"

#include <imgui.h>

#include "app/theme/system_preference.hpp"

namespace tovira::theme {

// Keep the returned future: its destructor waits for the thread, so discarding it would block the
// caller.
std::future<Theme> ask_system_theme() {
  return std::async(std::launch::async,
                    [] { return theme_for(read_system_preference(kPreferenceTimeLimit).value_or(Preference::none)); });
}

void apply(Theme theme) {
  if (theme == Theme::light)
    ImGui::StyleColorsLight();
  else
    ImGui::StyleColorsDark();
}

}  // namespace tovira::theme
