// The application object: owns the four panel states for the life of the
// window and draws the whole window once per frame.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "app/finder_preview.hpp"
#include "app/label_preview.hpp"
#include "app/shaped_field.hpp"
#include "export/export_state.hpp"
#include "export/open_dialog.hpp"
#include "export/save_dialog.hpp"
#include "form/form_state.hpp"
#include "form/form_undo.hpp"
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

// Record files: what the open and save dialogs offer.
inline constexpr std::string_view kRecordFilterName = "Tovira QR record";
inline constexpr std::string_view kRecordExtension = "txt";

// "Tovira QR v" and the version, e.g. "Tovira QR v1.3.0".
std::string version_footer_label();

// The outcome of the last action on the whole record (clear, new sibling,
// undo, saving or opening a record file), shown under the header.
struct FormStatus {
  std::string text;
  bool is_error = false;
  bool offers_undo = false;  // shown only as long as the "Undo" link is

  friend bool operator==(const FormStatus&, const FormStatus&) = default;
};

class ToviraApp {
 public:
  using Clock = FormUndo::Clock;

  // The uploader and the dialogs must outlive the app; request_repaint wakes
  // the event loop and may be called from any thread; `now` tells the time
  // that the "Undo" link is shown for.
  ToviraApp(TextureUploader& uploader, SaveDialog& save_dialog, OpenDialog& open_dialog,
            std::function<void()> request_repaint, std::function<Clock::time_point()> now = Clock::now);

  // Draws the whole window into the current ImGui frame (between
  // ImGui::NewFrame and ImGui::Render), filling the main viewport, and
  // carries out what was clicked or typed in it.
  void update();

  // Ctrl+Q was pressed: the window should close.
  bool quit_requested() const { return quit_requested_; }
  // How long the window may wait for input before a frame is due anyway
  // (the "Undo" link hides); nothing when no such frame is due.
  std::optional<Clock::duration> next_frame_due() const;

  // The header's actions, as a click on their button does them.
  void clear_form();        // "Clear form", undoable
  void new_sibling();       // "New sibling", undoable
  bool undo();              // Ctrl+Z or "Undo"; false when there is nothing to undo
  void save_record_file();  // "Save record…": asks for a path, writes nothing when cancelled
  void open_record_file();  // "Open record…": replaces the record only with a good file; undoable

  // Declared, and therefore dropped, in this order.
  FormState form;
  QrState qr;
  FinderPreview finder;  // what the finder's mail app shows for qr's link
  ExportState export_;
  PrintState print;
  LabelSettings label;  // the label size, shared by saving and printing
  std::optional<FormStatus> form_status;

 private:
  struct Keys;
  void header_row();
  void status_row();
  void body(const Keys& keys);
  void qr_panel(const Keys& keys);
  void footer();
  // The record is about to be replaced as a whole: keeps it for one undo.
  void remember_for_undo(const ChildInfo& after);
  // The fit check of the record as it is now, worked out again only when the
  // record has changed since; nullptr while the form is not valid.
  const FitCheck* live_fit(bool valid);

  // The print panel's label preview (an addition of the window, kept here so
  // its texture goes with the app, while the GL context still exists).
  LabelPreview label_preview_;
  // Names typed into the form, and the finder's message, as they will print
  // (textures, like the preview's).
  ui::ShapedFields shaped_fields_;
  struct LiveFit {
    ChildInfo record;  // what `check` was worked out for
    FitCheck check;
  };
  std::optional<LiveFit> fit_;
  FormUndo undo_;
  bool first_frame_ = true;
  bool quit_requested_ = false;
  TextureUploader& uploader_;
  SaveDialog& save_dialog_;
  OpenDialog& open_dialog_;
  std::function<void()> request_repaint_;
  std::function<Clock::time_point()> now_;
};

}  // namespace tovira
