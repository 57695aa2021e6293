// The native open-file dialog as the window's actions see it, so that they
// can be tested without a window.
#pragma once

#include <string_view>

#include "export/save_dialog.hpp"

namespace tovira {

// The chosen path; nothing when the user cancelled; or, when the dialog could
// not be shown, the system's reason.
using OpenDialogAnswer = SaveDialogAnswer;

class OpenDialog {
 public:
  virtual ~OpenDialog() = default;
  // Shows the dialog for choosing one existing file, offering first the
  // filter "<filter_name>" with the pattern "*.<extension>" and then all
  // files. Blocks until it closes.
  virtual OpenDialogAnswer ask(std::string_view filter_name, std::string_view extension) = 0;
};

}  // namespace tovira
