// Light or dark from the desktop's setting, and status colours that read on
// either background.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#ifdef _WIN32
#include <windows.h>
#endif

#include <imgui.h>

#include "app/theme/preference.hpp"
#include "app/theme/readable_color.hpp"
#include "app/theme/system_preference.hpp"
#include "app/ui_common.hpp"

namespace tovira::theme {
namespace {

// none and dark both end in the dark theme, so the theme alone could not tell 0 from 1; the
// preference is checked as well. 0xFFFFFFFF would be -1 if read as signed and slip under a test
// for small values.
TEST(Theme, FollowsThePortalsColorSchemeAndIsDarkWithoutOne) {
  const struct {
    std::uint32_t color_scheme;
    Preference preference;
    Theme theme;
  } cases[] = {
      {0, Preference::none, Theme::dark},
      {1, Preference::dark, Theme::dark},
      {2, Preference::light, Theme::light},
      {3, Preference::none, Theme::dark},  // a value a later portal may add
      {0xFFFFFFFF, Preference::none, Theme::dark},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.color_scheme);
    EXPECT_EQ(preference_from_portal(c.color_scheme), c.preference);
    EXPECT_EQ(theme_for(preference_from_portal(c.color_scheme)), c.theme);
  }
}

// The numbers run the other way from the portal's: 1 means light here but dark there, so the two
// conversions cannot be shared.
TEST(Theme, FollowsWindowsAppsUseLightTheme) {
  EXPECT_EQ(theme_for(preference_from_apps_use_light_theme(0)), Theme::dark);
  EXPECT_EQ(theme_for(preference_from_apps_use_light_theme(1)), Theme::light);
}

#ifdef _WIN32
// The Windows backend against the registry of the test's own Wine prefix (or
// Windows): the user's value is put back afterwards.
class AppsUseLightTheme {
 public:
  AppsUseLightTheme() {
    DWORD value = 0;
    DWORD size = sizeof(value);
    if (::RegGetValueW(HKEY_CURRENT_USER, kKey, kValue, RRF_RT_REG_DWORD, nullptr, &value, &size) == ERROR_SUCCESS)
      saved_ = value;
  }
  ~AppsUseLightTheme() {
    if (saved_)
      set(*saved_);
    else
      remove();
  }
  // ASSERT_EQ returns from the enclosing function, so this must return void, and a failure leaves
  // only this function, not the test that called it.
  static void set(DWORD value) {
    ASSERT_EQ(::RegSetKeyValueW(HKEY_CURRENT_USER, kKey, kValue, REG_DWORD, &value, sizeof(value)), ERROR_SUCCESS);
  }
  // The result is ignored because deleting a value that is already absent fails, yet leaves the
  // wanted state.
  static void remove() { (void)::RegDeleteKeyValueW(HKEY_CURRENT_USER, kKey, kValue); }

 private:
  static constexpr const wchar_t* kKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
  static constexpr const wchar_t* kValue = L"AppsUseLightTheme";
  std::optional<DWORD> saved_;
};

TEST(Theme, ReadsTheWindowsAppThemeFromTheRegistry) {
  // Needs a name: an unnamed temporary would be destroyed at once, putting the value back before
  // the cases change it.
  const AppsUseLightTheme restore;
  const struct {
    std::optional<DWORD> value;  // nullopt: no such value
    std::optional<Preference> read;
  } cases[] = {{0, Preference::dark}, {1, Preference::light}, {std::nullopt, std::nullopt}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value ? static_cast<int>(*c.value) : -1);
    if (c.value)
      AppsUseLightTheme::set(*c.value);
    else
      AppsUseLightTheme::remove();
    const auto read = read_system_preference(kPreferenceTimeLimit);
    if (c.read) {
      ASSERT_TRUE(read) << read.error();
      EXPECT_EQ(*read, *c.read);
    } else {
      EXPECT_FALSE(read);
    }
  }
}
#endif

// Filling a local style keeps this independent of an ImGui context; a null pointer would make
// ImGui write to the current context's style.
ImVec4 window_background(void (*colors)(ImGuiStyle*)) {
  ImGuiStyle style;
  colors(&style);
  return style.Colors[ImGuiCol_WindowBg];
}

// The dark window shows the status colours exactly as named; the light one
// darkens each just enough to read (contrast 4.5), keeping its hue.
TEST(ReadableColor, StatusColoursReadOnBothThemes) {
  const ImVec4 dark = window_background(ImGui::StyleColorsDark);
  const ImVec4 light = window_background(ImGui::StyleColorsLight);
  const struct {
    const char* name;
    ImVec4 color;
  } colors[] = {{"red", ui::kRed}, {"green", ui::kGreen}, {"amber", ui::kAmber}};
  for (const auto& c : colors) {
    SCOPED_TRACE(c.name);
    const ImVec4 on_dark = readable_on(c.color, dark);
    EXPECT_EQ(on_dark.x, c.color.x);
    EXPECT_EQ(on_dark.y, c.color.y);
    EXPECT_EQ(on_dark.z, c.color.z);

    ASSERT_LT(contrast_ratio(c.color, light), 4.5f);  // unreadable as named
    const ImVec4 on_light = readable_on(c.color, light);
    EXPECT_GE(contrast_ratio(on_light, light), 4.5f);
    // The upper bound pins "just enough": plain black would easily pass the lower one.
    EXPECT_LT(contrast_ratio(on_light, light), 4.6f);
    // Same hue: every channel scaled by one factor below 1.
    const float brightest = std::max({c.color.x, c.color.y, c.color.z});
    // The brightest channels give the factor: {1, 0.4, 0.2} shown as {0.7, 0.28, 0.14} has 0.7.
    // The divisor cannot be zero, since black would have failed the assertion that the named
    // colour is unreadable.
    const float factor = std::max({on_light.x, on_light.y, on_light.z}) / brightest;
    EXPECT_LT(factor, 1.0f);
    EXPECT_NEAR(on_light.x, c.color.x * factor, 1e-4f);
    EXPECT_NEAR(on_light.y, c.color.y * factor, 1e-4f);
    EXPECT_NEAR(on_light.z, c.color.z * factor, 1e-4f);
    EXPECT_EQ(on_light.w, c.color.w);
  }
}

// Scaling the channels is not enough here: by WCAG luminance even full blue reaches only about
// (0.072 + 0.05) / (0.005 + 0.05) = 2.2 on this background, so red and green must rise too.
TEST(ReadableColor, LightensDarkTextOnADarkBackground) {
  const ImVec4 navy{0.0f, 0.0f, 0.4f, 1.0f};
  const ImVec4 background{0.06f, 0.06f, 0.06f, 1.0f};
  const ImVec4 readable = readable_on(navy, background);
  EXPECT_GE(contrast_ratio(readable, background), 4.5f);
  EXPECT_GT(readable.z, navy.z);
  // Anchors the ratio the other checks rely on: 1.05 / 0.05 = 21, with the darker colour passed
  // first, so argument order must not invert it.
  EXPECT_NEAR(contrast_ratio({0, 0, 0, 1}, {1, 1, 1, 1}), 21.0f, 1e-3f);
}

}  // namespace
}  // namespace tovira::theme
