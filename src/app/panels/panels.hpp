// The window's panels. Each draws the state it is given into the
// current ImGui window and applies what the user did to it; the states know
// nothing of the GUI.
#pragma once

#include <functional>
#include <string_view>

#include "app/shaped_field.hpp"
#include "export/export_state.hpp"
#include "export/save_dialog.hpp"
#include "form/form_state.hpp"
#include "label/label_settings.hpp"
#include "print/fit_check.hpp"
#include "print/print_state.hpp"
#include "qr/qr_state.hpp"
#include "qr/texture.hpp"

namespace tovira {

class FinderPreview;
class LabelPreview;

// The form's four sections and its messages; with `scroll` false the caller
// provides the scrolling, otherwise the form scrolls in an area of its own.
// Single-line inputs show their text as it will print through `shaped`.
// With `focus_first_field` the first name takes the keyboard (at start, so
// typing can begin at once).
void draw_form_panel(FormState& form, bool scroll, ui::ShapedFields& shaped, bool focus_first_field = false);

// The "QR preview" section: background choice (re-rendering through
// `uploader` when it changes), the preview or the render error, the link.
void draw_qr_panel(QrState& qr, TextureUploader& uploader);

// "What the finder sees": the message the generated link opens in a mail
// app, decoded by `preview` (once per link), its lines drawn through
// `shaped`. Draws nothing while there is no code.
void draw_finder_panel(FinderPreview& preview, const QrState& qr, ui::ShapedFields& shaped);

// The "Save" panel: runs a clicked save action on `state` for the label size
// in `settings`, `first` and `last` being the name parts printed on labels
// and `phone` the phone line they print ("" for none);
// `save_qr_key` (Ctrl+S) saves the QR code as its button does. The dialog
// proposes file names made from `child_name`.
void draw_export_panel(ExportState& state, const QrState& qr, std::string_view first, std::string_view last,
                       std::string_view phone, const LabelSettings& settings, SaveDialog& dialog, bool save_qr_key = false,
                       std::string_view child_name = {});

// The print panel: applies the workers' messages, then draws the scan, the
// printer list, density, copies, the label size (which it edits in
// `settings`, marking the sizes `fit` would warn on or refuse, when given),
// the label preview, the print button, the status and, while a worker runs,
// "Cancel". A scan's outcome shows beside the printer list, in place of the
// "No printers found yet" line; a print's below the print button.
// `print_key` (Ctrl+P) prints as the button does, when it is enabled.
// request_repaint must be callable from any thread: the workers call it.
void draw_print_panel(PrintState& state, LabelSettings& settings, const QrState& qr, std::string_view first,
                      std::string_view last, std::string_view phone, LabelPreview& preview, TextureUploader& uploader,
                      const std::function<void()>& request_repaint, const FitCheck* fit = nullptr,
                      bool print_key = false);

}  // namespace tovira
