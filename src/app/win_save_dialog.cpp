#include "app/native_save_dialog.hpp"
#include "app/win_utf16.hpp"
#include "labelprinter/file.hpp"

#include <windows.h>
#include <shobjidl.h>

#include <cstdio>
#include <string>

namespace tovira {
namespace {

// Releases a COM interface when it goes out of scope.
template <typename T>
struct Released {
  T* pointer = nullptr;
  ~Released() {
    if (pointer != nullptr) pointer->Release();
  }
};

// The system's own text for a failed COM call, in UTF-8.
std::string failure_text(HRESULT result) {
  wchar_t* wide = nullptr;
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
      static_cast<DWORD>(result), MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<wchar_t*>(&wide), 0,
      nullptr);
  std::string text;
  if (length > 0 && wide != nullptr) text = labelprinter::path_to_utf8(std::filesystem::path(std::wstring(wide, length)));
  if (wide != nullptr) ::LocalFree(wide);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
  if (text.empty()) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%08lx", static_cast<unsigned long>(result));
    text = std::string("error ") + code;
  }
  return text;
}

// COM stays initialised for the user-interface thread once the first dialog
// needed it (single-threaded apartment, as the shell's dialogs require). A
// thread already in another apartment still gets its dialog.
HRESULT com_ready() {
  static const HRESULT ready = [] {
    const HRESULT result = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    return result == RPC_E_CHANGED_MODE ? S_OK : result;
  }();
  return ready;
}

class WinSaveDialog final : public SaveDialog {
 public:
  SaveDialogAnswer ask(std::string_view proposed_name, std::string_view filter_name,
                       std::string_view extension) override;
};

SaveDialogAnswer WinSaveDialog::ask(std::string_view proposed_name, std::string_view filter_name,
                                    std::string_view extension) {
  if (const HRESULT ready = com_ready(); FAILED(ready)) return std::unexpected(failure_text(ready));
  Released<IFileSaveDialog> dialog;
  if (const HRESULT created = ::CoCreateInstance(CLSID_FileSaveDialog, nullptr, CLSCTX_INPROC_SERVER,
                                                 IID_IFileSaveDialog, reinterpret_cast<void**>(&dialog.pointer));
      FAILED(created)) {
    return std::unexpected(failure_text(created));
  }

  const std::wstring name = widen(filter_name);
  const std::wstring pattern = L"*." + widen(extension);
  const COMDLG_FILTERSPEC filter{name.c_str(), pattern.c_str()};
  dialog.pointer->SetFileTypes(1, &filter);
  dialog.pointer->SetFileTypeIndex(1);
  dialog.pointer->SetDefaultExtension(widen(extension).c_str());
  dialog.pointer->SetFileName(widen(proposed_name).c_str());
  FILEOPENDIALOGOPTIONS options = 0;
  dialog.pointer->GetOptions(&options);
  dialog.pointer->SetOptions(options | FOS_OVERWRITEPROMPT | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST);

  // Owned by the program's window, so the dialog stays in front of it.
  const HRESULT shown = dialog.pointer->Show(::GetActiveWindow());
  if (shown == HRESULT_FROM_WIN32(ERROR_CANCELLED)) return std::nullopt;  // the user's choice: no message
  if (FAILED(shown)) return std::unexpected(failure_text(shown));
  Released<IShellItem> item;
  if (const HRESULT got = dialog.pointer->GetResult(&item.pointer); FAILED(got)) {
    return std::unexpected(failure_text(got));
  }
  PWSTR path = nullptr;
  if (const HRESULT named = item.pointer->GetDisplayName(SIGDN_FILESYSPATH, &path); FAILED(named) || !path) {
    return std::unexpected(failure_text(FAILED(named) ? named : E_UNEXPECTED));
  }
  std::filesystem::path chosen(path);
  ::CoTaskMemFree(path);
  return chosen;
}

}  // namespace

std::unique_ptr<SaveDialog> make_native_save_dialog() { return std::make_unique<WinSaveDialog>(); }

}  // namespace tovira
