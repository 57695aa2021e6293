/*
 * Asks where to save a file through the shell's IFileSaveDialog, created anew for each call. COM
 * must be ready before the dialog is created, and the filter, extension, proposed name and options
 * are set before chosen_path shows it. It only returns a path; writing the file is left to the
 * caller.
 */
#include "app/native_save_dialog.hpp"
#include "app/win_com.hpp"
#include "app/win_dialog_result.hpp"
#include "app/win_utf16.hpp"

#include <windows.h>
#include <shobjidl.h>

#include <string>

namespace tovira {
namespace {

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
  // An extension of "png" gives the pattern "*.png", so the caller passes it without a dot.
  const std::wstring pattern = L"*." + widen(extension);
  const COMDLG_FILTERSPEC filter{name.c_str(), pattern.c_str()};
  dialog.pointer->SetFileTypes(1, &filter);
  dialog.pointer->SetFileTypeIndex(1);
  // The default extension also goes in without a dot, unlike the pattern above.
  dialog.pointer->SetDefaultExtension(widen(extension).c_str());
  dialog.pointer->SetFileName(widen(proposed_name).c_str());
  FILEOPENDIALOGOPTIONS options = 0;
  dialog.pointer->GetOptions(&options);
  // The overwrite prompt matters because the PNG export replaces the chosen file without asking
  // again. Restricting choices to the file system matters because chosen_path asks the item for a
  // file system path.
  dialog.pointer->SetOptions(options | FOS_OVERWRITEPROMPT | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST);
  return chosen_path(*dialog.pointer);
}

}  // namespace

std::unique_ptr<SaveDialog> make_native_save_dialog() { return std::make_unique<WinSaveDialog>(); }

}  // namespace tovira
