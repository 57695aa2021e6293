// The native save-file dialog as the export actions see it, so that the
// actions can be tested without a window.
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tovira {

// The chosen path; nothing when the user cancelled; or, when the dialog could
// not be shown, the system's reason.
using SaveDialogAnswer = std::expected<std::optional<std::filesystem::path>, std::string>;

class SaveDialog {
 public:
  virtual ~SaveDialog() = default;
  // Shows the dialog with a proposed file name and one file-type filter
  // (for example "PNG image" with the extension "png", without the dot).
  // Blocks until it closes.
  virtual SaveDialogAnswer ask(std::string_view proposed_name, std::string_view filter_name,
                                                   std::string_view extension) = 0;
};

}  // namespace tovira
