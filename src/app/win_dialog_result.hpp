// What a failed step of the shell's save dialog means for the caller: the
// user's Cancel is no answer and no message; anything else (COM not started,
// the dialog class missing, Show() refused) is an error with the system's
// own text, so the window can say why nothing was saved.
#pragma once

#include <windows.h>
#include <shobjidl.h>

#include <string>

#include "export/save_dialog.hpp"

namespace tovira {

// The system's message for `result`, in UTF-8, without a trailing line end;
// "error 0x8XXXXXXX" when the system has no text for it.
std::string failure_text(HRESULT result);

// For a FAILED(result) step: nothing when the user cancelled, else the
// failure's text.
SaveDialogAnswer answer_for_failure(HRESULT result);

// Shows a prepared save or open dialog, owned by the program's window so
// that it stays in front of it, and gives the file system path chosen:
// nothing when the user cancelled, the failure's text otherwise.
SaveDialogAnswer chosen_path(IFileDialog& dialog);

}  // namespace tovira
