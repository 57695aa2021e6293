// The application object: owns the four panel states for the life of the
// window and draws the whole window once per frame.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "app/label_preview.hpp"
#include "app/shaped_field.hpp"
#include "export/export_state.hpp"
#include "export/save_dialog.hpp"
#include "form/form_state.hpp"
#include "label/label_settings.hpp"
#include "print/fit_check.hpp"
#include "print/print_state.hpp"
#include "qr/qr_state.hpp"
#include "qr/texture.hpp"
#include "tovira/version.hpp"

namespace tovira {

inline constexpr const char* kAppName = "Tovira QR";
inline constexpr const char* kAppVersion = kVersion;
// Below this available width (points) the form and the QR panel stack.
inline constexpr float kTwoColumnMinWidth = 900.0f;
inline constexpr float kFormColumnShare = 0.58f;

// "Tovira QR v" and the version, e.g. "Tovira QR v1.3.0".
std::string version_footer_label();

class ToviraApp {
 public:
  // The uploader and the dialog must outlive the app; request_repaint wakes
  // the event loop and may be called from any thread.
  ToviraApp(TextureUploader& uploader, SaveDialog& dialog, std::function<void()> request_repaint);

  // Draws the whole window into the current ImGui frame (between
  // ImGui::NewFrame and ImGui::Render), filling the main viewport.
  void update();

  // Declared, and therefore dropped, in this order.
  FormState form;
  QrState qr;
  ExportState export_;
  PrintState print;
  LabelSettings label;  // the label size, shared by saving and printing

 private:
  void header_row();
  void body();
  void qr_panel();
  void footer();
  // The fit check of the record as it is now, worked out again only when the
  // record has changed since; nullptr while the form is not valid.
  const FitCheck* live_fit(bool valid);

  // The print panel's label preview (an addition of the window, kept here so
  // its texture goes with the app, while the GL context still exists).
  LabelPreview label_preview_;
  // Names typed into the form as they will print (textures, like the preview's).
  ui::ShapedFields shaped_fields_;
  struct LiveFit {
    ChildInfo record;  // what `check` was worked out for
    FitCheck check;
  };
  std::optional<LiveFit> fit_;
  TextureUploader& uploader_;
  SaveDialog& dialog_;
  std::function<void()> request_repaint_;
};

}  // namespace tovira
