/*
 * Works out the user's language as a tag, from the system locale on Windows and from the POSIX
 * locale variables elsewhere.
 */
#include <cstdlib>

#ifdef _WIN32
#include <windows.h>
#endif

#include "fonts/font_finder.hpp"

namespace tovira::fonts {

std::string language_from_posix_locale(std::string_view locale) {
  // language[_territory][.codeset][@modifier]
  const std::string_view base = locale.substr(0, locale.find_first_of(".@"));
  if (base.empty() || base == "C" || base == "POSIX") return {};
  std::string tag(base);
  for (char& c : tag)
    if (c == '_') c = '-';
  return tag;
}

std::string user_language() {
#ifdef _WIN32
  wchar_t name[LOCALE_NAME_MAX_LENGTH];
  // The count includes the terminating null and is 0 on failure, so the loop below stops one short
  // and a failure gives an empty tag.
  const int n = GetUserDefaultLocaleName(name, LOCALE_NAME_MAX_LENGTH);
  std::string tag;
  // Locale names are ASCII ("zh-CN", "sr-Latn-RS").
  for (int i = 0; i + 1 < n; ++i) tag += static_cast<char>(name[i] < 0x80 ? name[i] : L'?');
  return tag;
#else
  // The first non-empty variable decides, even if it is "C" and yields no language.
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') return language_from_posix_locale(value);
  }
  return {};
#endif
}

}  // namespace tovira::fonts
