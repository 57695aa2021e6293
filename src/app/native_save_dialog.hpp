// The platform's own save-file dialog: GTK 3's file chooser on Linux, the
// shell's IFileSaveDialog on Windows. Either runs modally from inside a frame
// (the window waits while it is open), proposes the given name, offers one
// filter "<filter_name>" with the pattern "*.<extension>", asks before
// replacing a file, and answers nothing when cancelled. When it cannot be
// shown, the shell's dialog gives the system's reason; GTK's, without a
// display, answers nothing.
#pragma once

#include <memory>

#include "export/save_dialog.hpp"

namespace tovira {

std::unique_ptr<SaveDialog> make_native_save_dialog();

}  // namespace tovira
