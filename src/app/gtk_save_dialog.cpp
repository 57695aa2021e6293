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
  if (!gtk_ready()) return std::nullopt;
  GtkFileChooserNative* chooser =
      gtk_file_chooser_native_new(nullptr, nullptr, GTK_FILE_CHOOSER_ACTION_SAVE, nullptr, nullptr);
  GtkFileChooser* as_chooser = GTK_FILE_CHOOSER(chooser);
  gtk_file_chooser_set_current_name(as_chooser, std::string(proposed_name).c_str());
  // Choosing an existing file asks before replacing it.
  gtk_file_chooser_set_do_overwrite_confirmation(as_chooser, TRUE);
  GtkFileFilter* filter = gtk_file_filter_new();
  gtk_file_filter_set_name(filter, std::string(filter_name).c_str());
  gtk_file_filter_add_pattern(filter, ("*." + std::string(extension)).c_str());
  gtk_file_chooser_add_filter(as_chooser, filter);  // the chooser takes the reference

  std::optional<std::filesystem::path> chosen;
  if (gtk_native_dialog_run(GTK_NATIVE_DIALOG(chooser)) == GTK_RESPONSE_ACCEPT) {
    if (gchar* name = gtk_file_chooser_get_filename(as_chooser)) {
      chosen = std::filesystem::path(name);
      g_free(name);
    }
  }
  gtk_native_dialog_destroy(GTK_NATIVE_DIALOG(chooser));
  g_object_unref(chooser);
  pump_gtk_events();
  return chosen;
}

}  // namespace

std::unique_ptr<SaveDialog> make_native_save_dialog() { return std::make_unique<GtkSaveDialog>(); }

}  // namespace tovira
