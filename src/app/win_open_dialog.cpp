/*
 * Asks for an existing file through the shell's IFileOpenDialog. Each call readies COM, creates a
 * new dialog, sets its filters and options, and leaves showing it and reading the result to
 * chosen_path. Failures to start COM or create the dialog come back as error text.
 */
#include "app/native_open_dialog.hpp"
#include "app/win_com.hpp"
#include "app/win_dialog_result.hpp"
#include "app/win_utf16.hpp"

#include <windows.h>
#include <shobjidl.h>

#include <string>

namespace tovira {
namespace {

class WinOpenDialog final : public OpenDialog {
 public:
  OpenDialogAnswer ask(std::string_view filter_name, std::string_view extension) override;
};

OpenDialogAnswer WinOpenDialog::ask(std::string_view filter_name, std::string_view extension) {
  if (const HRESULT ready = com_ready(); FAILED(ready)) return std::unexpected(failure_text(ready));
  Released<IFileOpenDialog> dialog;
  if (const HRESULT created = ::CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER,
                                                 IID_IFileOpenDialog, reinterpret_cast<void**>(&dialog.pointer));
      FAILED(created)) {
    return std::unexpected(failure_text(created));
  }

  // These strings stay in named locals because the filter array holds bare pointers into them
  // until SetFileTypes is called.
  const std::wstring name = widen(filter_name);
  const std::wstring pattern = L"*." + widen(extension);
  const COMDLG_FILTERSPEC filters[] = {{name.c_str(), pattern.c_str()}, {L"All files", L"*.*"}};
  dialog.pointer->SetFileTypes(2, filters);
  // The index counts from one, so this preselects the caller's filter rather than "All files".
  dialog.pointer->SetFileTypeIndex(1);
  FILEOPENDIALOGOPTIONS options = 0;
  // Reads the current options first so that the new flags add to the dialog's defaults instead of
  // replacing them.
  dialog.pointer->GetOptions(&options);
  dialog.pointer->SetOptions(options | FOS_FILEMUSTEXIST | FOS_PATHMUSTEXIST | FOS_FORCEFILESYSTEM);
  return chosen_path(*dialog.pointer);
}

}  // namespace

std::unique_ptr<OpenDialog> make_native_open_dialog() { return std::make_unique<WinOpenDialog>(); }

}  // namespace tovira
