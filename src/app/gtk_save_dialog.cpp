/*
 * Asks for a save path with GTK 3's chooser. Each call builds a new chooser, sets its name,
 * overwrite question and filter, then passes it to run_file_chooser, which blocks until the user
 * answers.
 */
#include "app/native_save_dialog.hpp"

#include <string>

#include "app/gtk_session.hpp"

namespace tovira {
namespace {

class GtkSaveDialog final : public SaveDialog {
 public:
  SaveDialogAnswer ask(std::string_view proposed_name, std::string_view filter_name,
                       std::string_view extension) override;
};

SaveDialogAnswer GtkSaveDialog::ask(std::string_view proposed_name, std::string_view filter_name,
                                    std::string_view extension) {
  // Must precede every other GTK call, since the first use starts GTK.
  if (!gtk_ready()) return std::nullopt;
  GtkFileChooserNative* chooser =
      gtk_file_chooser_native_new(nullptr, nullptr, GTK_FILE_CHOOSER_ACTION_SAVE, nullptr, nullptr);
  GtkFileChooser* as_chooser = GTK_FILE_CHOOSER(chooser);
  // A string_view may lack the terminating null that GTK's C call needs, hence the copy.
  gtk_file_chooser_set_current_name(as_chooser, std::string(proposed_name).c_str());
  // Choosing an existing file asks before replacing it.
  gtk_file_chooser_set_do_overwrite_confirmation(as_chooser, TRUE);
  gtk_file_chooser_add_filter(as_chooser, file_filter(std::string(filter_name), "*." + std::string(extension)));
  // This call also drops the chooser's reference, so neither pointer may be used afterwards.
  return run_file_chooser(chooser);
}

}  // namespace

std::unique_ptr<SaveDialog> make_native_save_dialog() { return std::make_unique<GtkSaveDialog>(); }

}  // namespace tovira
