// Drawing of the "Print to Niimbot M2" panel: scan button, printer list,
// density, label size, a preview of the label as it would print, the print
// button and the status line.
#include <algorithm>
#include <functional>
#include <string>

#include <imgui.h>
#include <imgui_internal.h>

#include "app/label_preview.hpp"
#include "app/panels/panels.hpp"
#include "app/ui_common.hpp"
#include "app/widget_rects.hpp"
#include "label/label_layout.hpp"
#include "print/fit_check.hpp"
#include "print/print_job.hpp"
#include "print/print_state.hpp"
#include "qr/qr_state.hpp"

namespace tovira {
namespace {

using ui::pt;

const ImVec2 kPrintButtonMin{200.0f, 32.0f};
constexpr float kSliderWidth = 160.0f;
constexpr float kComboWidth = 260.0f;
constexpr float kCopiesWidth = 110.0f;
// The label preview fits this box (points), keeping its proportions.
constexpr float kPreviewMaxWidth = 260.0f;
constexpr float kPreviewMaxHeight = 200.0f;

void printer_list(const std::vector<PrinterDeviceEntry>& devices, std::string& selected) {
  const auto current =
      std::find_if(devices.begin(), devices.end(), [&](const PrinterDeviceEntry& e) { return e.address == selected; });
  const char* face = current != devices.end() ? current->label.c_str() : "";
  ImGui::SetNextItemWidth(pt(kComboWidth));
  if (ImGui::BeginCombo("Printer", face)) {
    for (std::size_t i = 0; i < devices.size(); ++i) {
      ImGui::PushID(static_cast<int>(i));
      const bool is_selected = devices[i].address == selected;
      if (ImGui::Selectable(devices[i].label.c_str(), is_selected)) selected = devices[i].address;
      ui::record_item(devices[i].label);
      if (is_selected) ImGui::SetItemDefaultFocus();
      ImGui::PopID();
    }
    ImGui::EndCombo();
  }
  ui::record_item("Printer");
  ui::record_text("printer_selected", face);
}

void density_row(std::uint8_t& density) {
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted("Density:");
  ImGui::SameLine();
  int value = density;
  ImGui::SetNextItemWidth(pt(kSliderWidth));
  if (ImGui::SliderInt("density", &value, 1, 5, "%d", ImGuiSliderFlags_AlwaysClamp))
    density = static_cast<std::uint8_t>(std::clamp(value, 1, 5));
  ui::record_item("density");
}

void copies_row(std::uint16_t& copies) {
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted("Copies:");
  ImGui::SameLine();
  int value = copies;
  ImGui::SetNextItemWidth(pt(kCopiesWidth));
  if (ImGui::InputInt("##copies", &value, 1, 10))
    copies = static_cast<std::uint16_t>(std::clamp(value, 1, static_cast<int>(kMaxCopies)));
  ui::record_item("copies");
}

// The note a preset carries in the label list when the record would not
// print cleanly on it.
const char* fit_mark(QrDensity density, bool small_name) {
  switch (density) {
    case QrDensity::Fine: return small_name ? "(warns: small name)" : nullptr;
    case QrDensity::Dense: return "(warns: dense)";
    case QrDensity::TooDense: return "(too dense)";
  }
  return nullptr;
}

const char* fit_mark(const FitCheck* fit, LabelPreset preset) {
  return fit ? fit_mark(fit->density(preset), fit->name_too_small(preset)) : nullptr;
}

void label_row(LabelPreset& preset, const FitCheck* fit) {
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted("Label:");
  ImGui::SameLine();
  ImGui::SetNextItemWidth(pt(kComboWidth));
  std::string face(display_text(preset));
  if (const char* mark = fit_mark(fit, preset)) face += std::string("  ") + mark;
  if (ImGui::BeginCombo("##m2_label_preset", face.c_str())) {
    for (const LabelPreset candidate : kAllLabelPresets) {
      const std::string text(display_text(candidate));
      const bool is_selected = candidate == preset;
      if (ImGui::Selectable(text.c_str(), is_selected)) preset = candidate;
      ui::record_item(text);
      if (is_selected) ImGui::SetItemDefaultFocus();
      if (const char* mark = fit_mark(fit, candidate)) {
        ImGui::SameLine();
        ui::colored_label(fit->density(candidate) == QrDensity::TooDense ? ui::kRed : ui::kAmber, mark);
      }
    }
    ImGui::EndCombo();
  }
  ui::record_item("m2_label_preset");
}

// The label as it would print, on a thin outline, scaled down to fit.
void label_preview(const LabelPreview& preview) {
  if (!preview.present() || !preview.texture() || preview.width() == 0 || preview.height() == 0) return;
  const float w = static_cast<float>(preview.width());
  const float h = static_cast<float>(preview.height());
  const float scale = std::min({pt(kPreviewMaxWidth) / w, pt(kPreviewMaxHeight) / h, 1.0f});
  ImGui::Image(static_cast<ImTextureID>(preview.texture()->id()), ImVec2{w * scale, h * scale}, ImVec2{0, 0},
               ImVec2{1, 1}, ImVec4{1, 1, 1, 1}, ImGui::GetStyleColorVec4(ImGuiCol_Border));
  ui::record_item("label_preview");
  if (preview.too_dense()) ui::colored_label(ui::kAmber, kDenseQrWarning);
  // The label still prints (the code carries the whole name), but not silently with boxes in it.
  if (!preview.missing_fonts().empty()) {
    ui::colored_label(ui::kAmber, preview.missing_fonts());
    ui::record_text("label_missing_fonts", preview.missing_fonts());
  }
  // Printing stays possible: the code carries the whole name.
  if (!preview.small_name().empty()) ui::colored_label(ui::kAmber, preview.small_name());
  ui::record_text("label_small_name", preview.small_name());
  if (!preview.phone_note().empty()) ui::colored_label(ui::kAmber, preview.phone_note());
  ui::record_text("label_phone_note", preview.phone_note());
}

// A status line (with the item drawn just before this call) is brought into
// view once, when it appears or changes: the column may have been scrolled
// since the scan or the job was started. A scroll lands on the next frame and
// the column may still grow below the line for a frame, so the panel asks for
// frames until the item is in view, a few at most: the window draws only on
// input or when asked. ImGui keeps the last line shown, so the panel stays a
// plain function.
void bring_into_view_when_new(const std::string& line, const std::function<void()>& request_repaint) {
  constexpr int kMostFramesAsked = 4;
  constexpr int kShown = -1;
  ImGuiStorage* storage = ImGui::GetStateStorage();
  const ImGuiID line_key = ImGui::GetID("status_line");
  const ImGuiID tries_key = ImGui::GetID("status_scroll_tries");  // frames asked so far, or kShown
  const int hash = static_cast<int>(ImHashStr(line.c_str(), line.size()));
  if (storage->GetInt(line_key, 0) != hash) {  // a new line: its own frames
    storage->SetInt(line_key, hash);
    storage->SetInt(tries_key, 0);
  }
  const int tries = storage->GetInt(tries_key, 0);
  if (tries == kShown) return;
  const ImRect item = GImGui->LastItemData.Rect;
  const ImRect view = ImGui::GetCurrentWindow()->InnerRect;
  // An item taller than the view is in view once its top is.
  const bool in_view =
      item.Min.y >= view.Min.y && (item.Max.y <= view.Max.y || item.GetHeight() > view.GetHeight());
  if (in_view || tries >= kMostFramesAsked) {
    storage->SetInt(tries_key, kShown);
    return;
  }
  storage->SetInt(tries_key, tries + 1);
  ImGui::ScrollToItem(ImGuiScrollFlags_KeepVisibleEdgeY);
  if (request_repaint) request_repaint();
}

void status_line(const PrintStatus& status) {
  const std::string line = status.line();
  ui::record_text("print_status", line);
  switch (status.kind) {
    case PrintStatus::Kind::Idle: return;
    case PrintStatus::Kind::Done: ui::colored_label(ui::kGreen, line); return;
    case PrintStatus::Kind::Failed: ui::colored_label(ui::kRed, line); return;
    case PrintStatus::Kind::Notice:
    case PrintStatus::Kind::Scanning:
    case PrintStatus::Kind::Connecting:
    case PrintStatus::Kind::Sending:
    case PrintStatus::Kind::Printing: ui::label(line); return;
  }
}

}  // namespace

void draw_print_panel(PrintState& state, LabelSettings& settings, const QrState& qr, std::string_view first,
                      std::string_view last, std::string_view phone, LabelPreview& preview, TextureUploader& uploader,
                      const std::function<void()>& request_repaint, const FitCheck* fit, bool print_key) {
  state.drain_messages(request_repaint);

  ui::heading("Print to Niimbot M2");
  ui::label("Scan for a nearby M2 over USB or Bluetooth, then print the QR label.");
  const bool is_busy = state.busy();
  // The state keeps its last render, so this costs nothing per frame.
  const bool qr_ready = qr.ready();

  if (ui::button("Scan for printers", !is_busy)) state.start_scan(request_repaint);
  // A scan's outcome in one place, right below the button that started it:
  // it takes the place of the "No printers found yet" line, so the two never
  // contradict each other, and needs no scrolling to be seen.
  const bool scan_outcome =
      state.last_worker == PrintState::Worker::Scan && state.status.kind != PrintStatus::Kind::Idle;
  if (!state.devices.empty())
    printer_list(state.devices, state.selected);
  else if (!scan_outcome)
    ui::label("No printers found yet. Connect USB-C or power on Bluetooth, then scan.");
  // A job stops between two labels; a scan at once.
  const auto cancel_button = [&] {
    if (is_busy && ui::button("Cancel")) state.cancel();
  };
  if (scan_outcome) {
    status_line(state.status);
    bring_into_view_when_new(state.status.line(), request_repaint);
    cancel_button();
  }
  density_row(state.density);
  copies_row(state.copies);
  label_row(settings.preset, fit);

  const QrImage* image = qr_ready ? qr.image() : nullptr;
  preview.update(qr.payload.value_or(""), qr.background, image, settings.preset, first, last, phone, uploader);
  label_preview(preview);

  // A code too dense for the label would not scan: no print, and the reason
  // beside the button and in its tooltip. The preview's plan has the verdict.
  const QrPrintCheck check = preview.plan() ? preview.plan()->qr_check : QrPrintCheck{};
  // A code that does not read back from the label's dots is refused as well.
  std::string refusal;
  if (!check.printable())
    refusal = check.message;
  else if (preview.present())
    refusal = preview.unreadable();
  const bool printable = refusal.empty();
  const bool can_print = qr_ready && !is_busy && !state.selected.empty() && printable;
  const bool clicked = ui::button("Print to Niimbot M2", can_print, kPrintButtonMin) || (print_key && can_print);
  ui::hint_tooltip(printable ? "Ctrl+P" : refusal.c_str());
  if (clicked) {
    if (std::optional<QrImage> colour = qr.color_image())
      state.start_print(*colour, settings.preset, std::string(first), std::string(last), std::string(phone),
                        request_repaint);
  } else if (!qr_ready) {
    ui::label("Generate a QR code before printing.");
  } else if (!printable) {
    ui::colored_label(ui::kRed, refusal);
  }
  if (!scan_outcome) {
    status_line(state.status);
    cancel_button();
    // Ctrl+P prints from wherever the column is scrolled: the job's progress
    // and its Cancel button come into view as the status changes.
    if (state.status.kind != PrintStatus::Kind::Idle) bring_into_view_when_new(state.status.line(), request_repaint);
  }
}

}  // namespace tovira
