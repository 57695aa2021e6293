// The native save-file dialog on Windows: the shell's IFileSaveDialog, run
// modally from inside a frame (the window waits while it is open).
#pragma once

#include "export/save_dialog.hpp"

namespace tovira {

class WinSaveDialog final : public SaveDialog {
 public:
  // Proposed name, one filter "<filter_name>" with the pattern "*.<extension>",
  // no title, no start folder; the dialog asks before replacing a file and
  // adds the extension to a name typed without one. Nothing when cancelled
  // or when the dialog cannot be created.
  std::optional<std::filesystem::path> ask(std::string_view proposed_name, std::string_view filter_name,
                                           std::string_view extension) override;
};

}  // namespace tovira
