// The native save-file dialog as the export actions see it, so that the
// actions can be tested without a window.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace tovira {

class SaveDialog {
 public:
  virtual ~SaveDialog() = default;
  // Shows the dialog with a proposed file name and one file-type filter
  // (for example "PNG image" with the extension "png", without the dot).
  // Blocks until it closes; nothing when the user cancels.
  virtual std::optional<std::filesystem::path> ask(std::string_view proposed_name, std::string_view filter_name,
                                                   std::string_view extension) = 0;
};

}  // namespace tovira
