#include "app/native_save_dialog.hpp"
#include "app/win_utf16.hpp"

#include <windows.h>
#include <shobjidl.h>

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

// COM stays initialised for the user-interface thread once the first dialog
// needed it (single-threaded apartment, as the shell's dialogs require).
bool com_ready() {
  static const bool ready = SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE));
  return ready;
}

class WinSaveDialog final : public SaveDialog {
 public:
  std::optional<std::filesystem::path> ask(std::string_view proposed_name, std::string_view filter_name,
                                           std::string_view extension) override;
};

std::optional<std::filesystem::path> WinSaveDialog::ask(std::string_view proposed_name, std::string_view filter_name,
                                                        std::string_view extension) {
  if (!com_ready()) return std::nullopt;
  Released<IFileSaveDialog> dialog;
  if (FAILED(::CoCreateInstance(CLSID_FileSaveDialog, nullptr, CLSCTX_INPROC_SERVER, IID_IFileSaveDialog,
                                reinterpret_cast<void**>(&dialog.pointer)))) {
    return std::nullopt;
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
  if (FAILED(dialog.pointer->Show(::GetActiveWindow()))) return std::nullopt;  // cancelled, or failed
  Released<IShellItem> item;
  if (FAILED(dialog.pointer->GetResult(&item.pointer))) return std::nullopt;
  PWSTR path = nullptr;
  if (FAILED(item.pointer->GetDisplayName(SIGDN_FILESYSPATH, &path)) || path == nullptr) return std::nullopt;
  std::filesystem::path chosen(path);
  ::CoTaskMemFree(path);
  return chosen;
}

}  // namespace

std::unique_ptr<SaveDialog> make_native_save_dialog() { return std::make_unique<WinSaveDialog>(); }

}  // namespace tovira
