// Windows' app theme: AppsUseLightTheme under the user's Personalize key,
// a REG_DWORD that Windows 10 (1809) and later write. Reading the registry
// does not wait on anyone, so the time limit has nothing to bound here.
#include <windows.h>

#include <cstdint>
#include <string>

#include "app/theme/system_preference.hpp"

namespace tovira::theme {

std::expected<Preference, std::string> read_system_preference(std::chrono::milliseconds) {
  DWORD value = 0;
  DWORD size = sizeof(value);
  const LSTATUS status =
      ::RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                     L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &value, &size);
  if (status != ERROR_SUCCESS) return std::unexpected("no AppsUseLightTheme (error " + std::to_string(status) + ")");
  return preference_from_apps_use_light_theme(static_cast<std::uint32_t>(value));
}

}  // namespace tovira::theme
