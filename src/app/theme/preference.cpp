/*
 * Maps raw desktop settings to a Preference and that to a Theme; only an explicit light gives the
 * light theme, so none ends up dark.
 */
#include "app/theme/preference.hpp"

namespace tovira::theme {

Preference preference_from_portal(std::uint32_t color_scheme) {
  switch (color_scheme) {
    case 1: return Preference::dark;
    case 2: return Preference::light;
    default: return Preference::none;
  }
}

Preference preference_from_apps_use_light_theme(std::uint32_t value) {
  return value == 0 ? Preference::dark : Preference::light;
}

Theme theme_for(Preference preference) { return preference == Preference::light ? Theme::light : Theme::dark; }

}  // namespace tovira::theme
