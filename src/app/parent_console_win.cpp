#include <windows.h>

#include <cstdio>

#include "app/parent_console.hpp"

namespace tovira {

namespace {

// A handle to a pipe, a file or a console already reaches whoever reads it.
bool leads_somewhere(DWORD which) {
  const HANDLE handle = ::GetStdHandle(which);
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && ::GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

}  // namespace

void use_parent_console() {
  const bool out = leads_somewhere(STD_OUTPUT_HANDLE);
  const bool err = leads_somewhere(STD_ERROR_HANDLE);
  // Started from Explorer there is no console to attach to: nothing shows,
  // as with any GUI program.
  if ((out && err) || !::AttachConsole(ATTACH_PARENT_PROCESS)) return;
  if (!out && !std::freopen("CONOUT$", "w", stdout)) return;
  if (!err && !std::freopen("CONOUT$", "w", stderr)) return;
}

}  // namespace tovira
