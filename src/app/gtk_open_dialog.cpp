#include <string>

#include "app/gtk_session.hpp"
#include "app/native_open_dialog.hpp"

namespace tovira {
namespace {

class GtkOpenDialog final : public OpenDialog {
 public:
  OpenDialogAnswer ask(std::string_view filter_name, std::string_view extension) override;
};

GtkFileFilter* file_filter(const std::string& name, const std::string& pattern) {
  GtkFileFilter* filter = gtk_file_filter_new();
  gtk_file_filter_set_name(filter, name.c_str());
  gtk_file_filter_add_pattern(filter, pattern.c_str());
  return filter;
}

OpenDialogAnswer GtkOpenDialog::ask(std::string_view filter_name, std::string_view extension) {
  if (!gtk_ready()) return std::nullopt;
  GtkFileChooserNative* chooser =
      gtk_file_chooser_native_new(nullptr, nullptr, GTK_FILE_CHOOSER_ACTION_OPEN, nullptr, nullptr);
  GtkFileChooser* as_chooser = GTK_FILE_CHOOSER(chooser);
  gtk_file_chooser_set_local_only(as_chooser, TRUE);
  // The chooser takes the references.
  gtk_file_chooser_add_filter(as_chooser, file_filter(std::string(filter_name), "*." + std::string(extension)));
  gtk_file_chooser_add_filter(as_chooser, file_filter("All files", "*"));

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

std::unique_ptr<OpenDialog> make_native_open_dialog() { return std::make_unique<GtkOpenDialog>(); }

}  // namespace tovira
