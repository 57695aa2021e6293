// GTK for the native file dialogs on Linux, shared by the save and the open
// dialog: started once, on first use.
#pragma once

#include <gtk/gtk.h>

#include <filesystem>
#include <optional>
#include <string>

namespace tovira {

// gtk_disable_setlocale keeps the C locale, which number formatting elsewhere
// relies on; it must come before GTK starts, hence one place that starts it.
inline bool gtk_ready() {
  static const bool ready = [] {
    gtk_disable_setlocale();
    return gtk_init_check(nullptr, nullptr) != FALSE;
  }();
  return ready;
}

// Lets GTK finish unmapping a dialog before the frame goes on.
inline void pump_gtk_events() {
  while (gtk_events_pending()) gtk_main_iteration();
}

// A filter of the chooser's list; the chooser it is added to takes the reference.
inline GtkFileFilter* file_filter(const std::string& name, const std::string& pattern) {
  GtkFileFilter* filter = gtk_file_filter_new();
  gtk_file_filter_set_name(filter, name.c_str());
  gtk_file_filter_add_pattern(filter, pattern.c_str());
  return filter;
}

// Runs a prepared chooser to its end and frees it: the path chosen, or
// nothing when the user cancelled.
inline std::optional<std::filesystem::path> run_file_chooser(GtkFileChooserNative* chooser) {
  std::optional<std::filesystem::path> chosen;
  if (gtk_native_dialog_run(GTK_NATIVE_DIALOG(chooser)) == GTK_RESPONSE_ACCEPT) {
    if (gchar* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(chooser))) {
      chosen = std::filesystem::path(name);
      g_free(name);
    }
  }
  gtk_native_dialog_destroy(GTK_NATIVE_DIALOG(chooser));
  g_object_unref(chooser);
  pump_gtk_events();
  return chosen;
}

}  // namespace tovira
