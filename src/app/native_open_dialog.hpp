// The platform's own open-file dialog: GTK 3's file chooser on Linux, the
// shell's IFileOpenDialog on Windows. Either runs modally from inside a frame
// (the window waits while it is open), lets the user choose one existing
// file, offers the given filter and "All files", and answers nothing when
// cancelled. When it cannot be shown, the shell's dialog gives the system's
// reason; GTK's, without a display, answers nothing.
#pragma once

#include <memory>

#include "export/open_dialog.hpp"

namespace tovira {

std::unique_ptr<OpenDialog> make_native_open_dialog();

}  // namespace tovira
