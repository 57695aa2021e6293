// Drawing of "What the finder sees": the message a scan of the code opens,
// as a mail app lists it (To, Subject, then the body), in a bordered box.
// Every line goes through the window's shaped text, so names in any script
// read as they will on the finder's phone. A message to no one shows its To
// line in amber with a note.
#include <optional>
#include <string>

#include <imgui.h>

#include "app/finder_preview.hpp"
#include "app/panels/panels.hpp"
#include "app/shaped_field.hpp"
#include "app/ui_common.hpp"
#include "app/widget_rects.hpp"

namespace tovira {
namespace {

void record_message(const FinderMessage* message, std::string_view note) {
  std::string body;
  if (message)
    for (const std::string& line : message->body_lines) body += line + "\n";
  ui::record_text("finder_to", message ? message->to : "");
  ui::record_text("finder_subject", message ? message->subject : "");
  ui::record_text("finder_body", body);
  ui::record_text("finder_note", note);
}

void message_box(const FinderMessage& message, ui::ShapedFields& shaped) {
  constexpr ImGuiChildFlags kBox = ImGuiChildFlags_Borders | ImGuiChildFlags_AutoResizeY |
                                   ImGuiChildFlags_AlwaysUseWindowPadding | ImGuiChildFlags_NavFlattened;
  // The column scrolls under the pointer, not the box.
  constexpr ImGuiWindowFlags kNoScroll = ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse;
  if (ImGui::BeginChild("finder_message", ImVec2{0.0f, 0.0f}, kBox, kNoScroll)) {
    const bool to_someone = has_real_recipient(message);
    if (!to_someone) ImGui::PushStyleColor(ImGuiCol_Text, ui::readable(ui::kAmber));
    shaped.text_line("finder_to", "To: " + message.to);
    if (!to_someone) {
      ImGui::PopStyleColor();
      ui::colored_label(ui::kAmber, kNoRecipientNote);
    }
    shaped.text_line("finder_subject", "Subject: " + message.subject);
    ImGui::Separator();
    for (std::size_t i = 0; i < message.body_lines.size(); ++i)
      shaped.text_line("finder_body " + std::to_string(i + 1), message.body_lines[i]);
  }
  ImGui::EndChild();
  ui::record_item("finder_message");
}

}  // namespace

void draw_finder_panel(FinderPreview& preview, const QrState& qr, ui::ShapedFields& shaped) {
  const std::optional<std::string> none;
  const FinderPreview::Message* message = preview.message_for(qr.error ? none : qr.payload);
  if (message == nullptr) {
    record_message(nullptr, "");
    return;
  }
  ui::heading("What the finder sees");
  if (!*message) {
    ui::colored_label(ui::kRed, message->error());
    record_message(nullptr, message->error());
    return;
  }
  message_box(**message, shaped);
  record_message(&**message, has_real_recipient(**message) ? "" : kNoRecipientNote);
}

}  // namespace tovira
