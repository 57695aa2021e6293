// Drawing of the "Save" panel: three save buttons in a wrapping row, the two
// layout descriptions, the sticker's density warning and the status of the
// last save.
#include <string>

#include <imgui.h>

#include "app/panels/panels.hpp"
#include "app/ui_common.hpp"
#include "app/widget_rects.hpp"
#include "export/export_state.hpp"
#include "label/sticker.hpp"
#include "qr/qr_state.hpp"

namespace tovira {
namespace {

const ImVec2 kButtonMin{180.0f, 32.0f};

// Places the next item of `width` pixels on the current row when it fits,
// otherwise on a new row: a row that wraps in a narrow panel.
void wrap_row_item(bool first, float width) {
  if (first) return;
  const ImGuiStyle& style = ImGui::GetStyle();
  const float row_end = ImGui::GetItemRectMax().x + style.ItemSpacing.x + width;
  const float limit = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x;
  if (row_end <= limit) ImGui::SameLine();
}

}  // namespace

void draw_export_panel(ExportState& state, const QrState& qr, std::string_view first, std::string_view last,
                       std::string_view phone, const LabelSettings& settings, SaveDialog& dialog, bool save_qr_key,
                       std::string_view child_name) {
  ui::heading("Save");
  // The state keeps the last render, so asking every frame costs nothing.
  const bool can_save = qr.ready();
  if (!can_save) ui::label("Generate a QR code to enable saving.");

  const char* const buttons[] = {"Save QR as PNG", "Save sticker layout", "Save M2 label layout"};
  int clicked = -1;
  for (int i = 0; i < 3; ++i) {
    wrap_row_item(i == 0, ui::pt(kButtonMin.x));
    if (ui::button(buttons[i], can_save, kButtonMin)) clicked = i;
    if (i == 0) ui::hint_tooltip("Ctrl+S");
  }
  if (save_qr_key && can_save) clicked = 0;
  switch (clicked) {
    case 0: state.save_qr_png(qr.payload, qr.background, dialog, child_name); break;
    case 1: state.save_sticker(qr.payload, qr.background, dialog, child_name, first, last, phone); break;
    case 2:
      state.save_m2_label(qr.payload, qr.background, first, last, settings.preset, dialog, child_name, phone);
      break;
    default: break;
  }

  ui::label(sticker_description());
  // The sticker is judged as the labels are; it is still saved either way.
  const QrImage* image = can_save ? qr.image() : nullptr;
  const QrPrintCheck sticker = image ? check_qr_sticker(image->width, image->height) : QrPrintCheck{};
  if (sticker.density != QrDensity::Fine) ui::colored_label(ui::kAmber, sticker.message);
  ui::record_text("sticker_check", sticker.message);
  ui::label(label_layout_description(settings.preset));
  if (state.status) ui::colored_label(state.status_is_error ? ui::kRed : ui::kGreen, *state.status);
  ui::record_text("export_status", state.status.value_or(""));
}

}  // namespace tovira
