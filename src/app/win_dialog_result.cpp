/*
 * Turns the HRESULTs of a shell dialog into the two-level answer its callers read: an error text,
 * an empty optional for a cancel, or a path. The dialog is shown first, and only a successful Show
 * leads on to fetching the item and its file system path. A failure at either later step is
 * reported as text.
 */
#include "app/win_dialog_result.hpp"

#include <cstdio>

#include "app/win_com.hpp"
#include "labelprinter/path_text.hpp"

namespace tovira {

std::string failure_text(HRESULT result) {
  // The system allocates this buffer, which is why it is released with LocalFree once the text has
  // been converted.
  wchar_t* wide = nullptr;
  const DWORD length =
      ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, static_cast<DWORD>(result), MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT),
                       reinterpret_cast<wchar_t*>(&wide), 0, nullptr);
  std::string text;
  if (length > 0 && wide != nullptr)
    text = labelprinter::path_to_utf8(std::filesystem::path(std::wstring(wide, length)));
  if (wide != nullptr) ::LocalFree(wide);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
  if (text.empty()) {
    // Ten characters and the terminator fit: E_UNEXPECTED gives "error 0x8000ffff".
    char code[16];
    std::snprintf(code, sizeof code, "0x%08lx", static_cast<unsigned long>(result));
    text = std::string("error ") + code;
  }
  return text;
}

SaveDialogAnswer answer_for_failure(HRESULT result) {
  if (result == HRESULT_FROM_WIN32(ERROR_CANCELLED)) return std::nullopt;  // the user's choice: no message
  return std::unexpected(failure_text(result));
}

SaveDialogAnswer chosen_path(IFileDialog& dialog) {
  if (const HRESULT shown = dialog.Show(::GetActiveWindow()); FAILED(shown)) return answer_for_failure(shown);
  Released<IShellItem> item;
  if (const HRESULT got = dialog.GetResult(&item.pointer); FAILED(got)) return std::unexpected(failure_text(got));
  PWSTR path = nullptr;
  if (const HRESULT named = item.pointer->GetDisplayName(SIGDN_FILESYSPATH, &path); FAILED(named) || !path) {
    // A call that succeeds but yields no path has no failure code of its own, so E_UNEXPECTED
    // stands in for it.
    return std::unexpected(failure_text(FAILED(named) ? named : E_UNEXPECTED));
  }
  // Copies the path before the shell's buffer is freed.
  std::filesystem::path chosen(path);
  ::CoTaskMemFree(path);
  return chosen;
}

}  // namespace tovira
