/*
 * Asks for a file through GTK's native chooser, with one filter for the wanted extension and one
 * for all files. When GTK is not ready it returns nullopt before creating any GTK object.
 */
#include <string>

#include "app/gtk_session.hpp"
#include "app/native_open_dialog.hpp"

namespace tovira {
namespace {

class GtkOpenDialog final : public OpenDialog {
 public:
  OpenDialogAnswer ask(std::string_view filter_name, std::string_view extension) override;
};

OpenDialogAnswer GtkOpenDialog::ask(std::string_view filter_name, std::string_view extension) {
  if (!gtk_ready()) return std::nullopt;
  // The null title, parent and button labels leave these to GTK's defaults.
  GtkFileChooserNative* chooser =
      gtk_file_chooser_native_new(nullptr, nullptr, GTK_FILE_CHOOSER_ACTION_OPEN, nullptr, nullptr);
  GtkFileChooser* as_chooser = GTK_FILE_CHOOSER(chooser);
  gtk_file_chooser_set_local_only(as_chooser, TRUE);
  // The chooser takes the references.
  gtk_file_chooser_add_filter(as_chooser, file_filter(std::string(filter_name), "*." + std::string(extension)));
  // Added second, after the specific filter: extension "png" gives the pattern *.png there.
  gtk_file_chooser_add_filter(as_chooser, file_filter("All files", "*"));
  return run_file_chooser(chooser);
}

}  // namespace

std::unique_ptr<OpenDialog> make_native_open_dialog() { return std::make_unique<GtkOpenDialog>(); }

}  // namespace tovira
