/*
 * Writes the message to standard error first, then blocks in a modal message box until the user
 * closes it.
 */
#include <cstdio>
#include <string>

#include "app/startup_error.hpp"
#include "app/tovira_app.hpp"
#include "app/win_utf16.hpp"

namespace tovira {

void report_startup_error(std::string_view message) {
  const std::string text = "Error: " + std::string(message);
  std::fprintf(stderr, "%s\n", text.c_str());
  ::MessageBoxW(nullptr, widen(text).c_str(), widen(kAppName).c_str(), MB_OK | MB_ICONERROR);
}

}  // namespace tovira
