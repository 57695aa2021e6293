// Light or dark: what the desktop prefers, and the theme the window takes
// from it. Pure mapping, shared by every platform's backend.
#pragma once

#include <cstdint>

namespace tovira::theme {

enum class Theme : std::uint8_t { dark, light };

// The desktop's wish; `none` when it states none (or states something this
// program does not know).
enum class Preference : std::uint8_t { none, dark, light };

// The desktop portal's "color-scheme" of "org.freedesktop.appearance":
// 0 no preference, 1 prefer dark, 2 prefer light. Values added later read
// as no preference.
[[nodiscard]] Preference preference_from_portal(std::uint32_t color_scheme);

// Windows' AppsUseLightTheme: 0 dark, anything else light.
[[nodiscard]] Preference preference_from_apps_use_light_theme(std::uint32_t value);

// Dark unless the desktop asks for light: dark is the window's look when
// nothing is known.
[[nodiscard]] Theme theme_for(Preference preference);

}  // namespace tovira::theme
