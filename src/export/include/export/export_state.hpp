// The "Save" panel's state and its three save actions. Each action renders
// the QR code afresh from the payload, asks for a path, composes the image
// and writes it as a PNG; its outcome becomes the status line. A cancelled
// dialog leaves the status as it was.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "export/export_image.hpp"
#include "export/file_names.hpp"
#include "export/save_dialog.hpp"
#include "label/label.hpp"
#include "qr/qr_image.hpp"

namespace tovira {

inline constexpr std::string_view kPngFilterName = "PNG image";
inline constexpr std::string_view kPngExtension = "png";

struct ExportState {
  std::optional<std::string> status;  // outcome of the last save that reached one
  bool status_is_error = false;       // shown red when true, green otherwise

  // The dialog proposes a name made from `child_name` (proposed_file_name),
  // e.g. "mia-qr.png"; without one, "tovira-qr.png" and so on.

  // "Save QR as PNG": the QR image unscaled.
  void save_qr_png(const std::optional<std::string>& payload, QrBackground background, SaveDialog& dialog,
                   std::string_view child_name = {});
  // "Save sticker layout": the QR code on a 1050 x 600 white sticker, 300 dpi;
  // with a phone line, the name parts and the phone beside the code.
  void save_sticker(const std::optional<std::string>& payload, QrBackground background, SaveDialog& dialog,
                    std::string_view child_name = {}, std::string_view first = {}, std::string_view last = {},
                    std::string_view phone = {});
  // "Save M2 label layout": the label for the preset, name parts and phone
  // line ("" for none), 300 dpi.
  void save_m2_label(const std::optional<std::string>& payload, QrBackground background, std::string_view first,
                     std::string_view last, LabelPreset preset, SaveDialog& dialog, std::string_view child_name = {},
                     std::string_view phone = {});

 private:
  void set_status(std::string text, bool is_error);
};

// "Sticker layout: 3.5" x 2.0" at 300 DPI with a 1.5" QR code."
std::string sticker_description();
// The line describing the label layout of a preset, for example
// "M2 label layout (40×40 mm): name on one line above the QR at 300 DPI (matches Print label size)."
std::string label_layout_description(LabelPreset preset);

}  // namespace tovira
