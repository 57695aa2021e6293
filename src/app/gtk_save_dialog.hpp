// The native save-file dialog: GTK 3's file chooser, run synchronously from
// inside a frame (the window waits while it is open).
#pragma once

#include "export/save_dialog.hpp"

namespace tovira {

class GtkSaveDialog final : public SaveDialog {
 public:
  // Proposed name, one filter "<filter_name>" with the pattern "*.<extension>",
  // no title, no start folder. Nothing when cancelled or when GTK cannot
  // start (no display).
  std::optional<std::filesystem::path> ask(std::string_view proposed_name, std::string_view filter_name,
                                           std::string_view extension) override;
};

}  // namespace tovira
