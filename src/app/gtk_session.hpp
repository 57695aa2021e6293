// GTK for the native file dialogs on Linux, shared by the save and the open
// dialog: started once, on first use.
#pragma once

#include <gtk/gtk.h>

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

}  // namespace tovira
