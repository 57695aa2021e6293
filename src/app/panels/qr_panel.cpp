// Drawing of the "QR preview" section: background choice, the preview in a
// light-grey frame (or its placeholder), the link in monospace, or the
// render error in red.
#include <algorithm>
#include <cstdint>

#include <imgui.h>

#include "app/panels/panels.hpp"
#include "app/ui_common.hpp"
#include "app/widget_rects.hpp"
#include "qr/qr_state.hpp"

namespace tovira {
namespace {

using ui::pt;

constexpr float kPreviewSide = 220.0f;
// Least side of the empty frame; a longer placeholder text widens it.
constexpr float kPlaceholderSide = 112.0f;
constexpr float kFrameMargin = 2.0f;
constexpr ImU32 kFrameFill = IM_COL32(240, 240, 240, 255);
// The default text colour is light; on the light-grey fill it would vanish.
const ImVec4 kTextOnFrame{0.2f, 0.2f, 0.2f, 1.0f};
constexpr const char* kPlaceholder = "Click Generate QR Code to preview.";

// Sized to its text because a selectable otherwise fills the row, leaving no room for the second
// choice. Clicking the current choice returns false, so it causes no new render.
bool background_choice(const char* text, bool selected) {
  const bool clicked = ImGui::Selectable(text, selected, 0, ImGui::CalcTextSize(text));
  ui::record_item(text);
  return clicked && !selected;
}

// The frame is drawn first: its size is known before the contents are.
void preview_frame(const Texture* texture) {
  const float margin = pt(kFrameMargin);
  const ImVec2 text = ImGui::CalcTextSize(kPlaceholder);
  // A texture is always shown at the fixed preview side, whatever its own size. Without one, a
  // text of 230 by 13 and a least side of 112 give 230 by 112.
  const ImVec2 inner = texture ? ImVec2{pt(kPreviewSide), pt(kPreviewSide)}
                               : ImVec2{std::max(pt(kPlaceholderSide), text.x), std::max(pt(kPlaceholderSide), text.y)};
  const ImVec2 at = ImGui::GetCursorScreenPos();
  // A margin on both sides: 220 inside with a margin of 2 makes a frame of 224.
  const ImVec2 end{at.x + inner.x + 2.0f * margin, at.y + inner.y + 2.0f * margin};
  const float rounding = ImGui::GetStyle().ChildRounding;
  ImDrawList* draw = ImGui::GetWindowDrawList();
  draw->AddRectFilled(at, end, kFrameFill, rounding);
  draw->AddRect(at, end, ImGui::GetColorU32(ImGuiCol_Border), rounding);
  const ImVec2 content{at.x + margin, at.y + margin};
  if (texture) {
    ImGui::SetCursorScreenPos(content);
    ImGui::Image(static_cast<ImTextureID>(texture->id()), inner);
  } else {
    ImGui::SetCursorScreenPos(ImVec2{content.x + (inner.x - text.x) * 0.5f, content.y + (inner.y - text.y) * 0.5f});
    ImGui::PushStyleColor(ImGuiCol_Text, kTextOnFrame);
    ImGui::TextUnformatted(kPlaceholder);
    ImGui::PopStyleColor();
  }
  // Goes back to the corner and lays an empty item over the whole frame, so the layout continues
  // below it and the recorded item covers the frame, not just the image or text.
  ImGui::SetCursorScreenPos(at);
  ImGui::Dummy(ImVec2{end.x - at.x, end.y - at.y});
  ui::record_item("qr_preview");
}

}  // namespace

void draw_qr_panel(QrState& qr, TextureUploader& uploader) {
  ui::heading("QR preview");
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted("Background:");
  ImGui::SameLine();
  bool changed = false;
  if (background_choice("Solid", qr.background == QrBackground::Solid)) {
    qr.background = QrBackground::Solid;
    changed = true;
  }
  ImGui::SameLine();
  if (background_choice("Transparent", qr.background == QrBackground::Transparent)) {
    qr.background = QrBackground::Transparent;
    changed = true;
  }
  // Runs before the error, payload and texture are read below, so the rest of the panel draws from
  // the refreshed state in the same frame.
  if (changed) qr.refresh_texture(uploader);

  ui::record_text("payload", qr.payload.value_or(""));
  // An error replaces both the preview and the link, even if a payload is set.
  if (qr.error) {
    ui::colored_label(ui::kRed, *qr.error);
    ui::record_text("qr_error", *qr.error);
    return;
  }
  // A null texture selects the placeholder.
  preview_frame(qr.texture.get());
  if (qr.payload) {
    if (ImGui::CollapsingHeader("Mailto link")) ui::mono_label(*qr.payload);
    ui::record_item("Mailto link");
  }
}

}  // namespace tovira
