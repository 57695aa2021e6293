#include "app/tovira_app.hpp"

#include <algorithm>
#include <cmath>

#include <imgui.h>
#include <imgui_internal.h>

#include "app/panels/panels.hpp"
#include "app/ui_common.hpp"
#include "app/widget_rects.hpp"
#include "mailto/mailto.hpp"

namespace tovira {
namespace {

using ui::pt;

constexpr float kHeaderButtonGap = 24.0f;
constexpr float kSpaceBeforePreview = 8.0f;

float button_width(const char* text) {
  return ImGui::CalcTextSize(text).x + ImGui::GetStyle().FramePadding.x * 2.0f;
}

}  // namespace

std::string version_footer_label() { return std::string(kAppName) + " v" + kAppVersion; }

ToviraApp::ToviraApp(TextureUploader& uploader, SaveDialog& dialog, std::function<void()> request_repaint)
    : shaped_fields_(uploader, request_repaint),
      uploader_(uploader),
      dialog_(dialog),
      request_repaint_(std::move(request_repaint)) {}

void ToviraApp::update() {
  const ImGuiViewport* viewport = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos(viewport->WorkPos);
  ImGui::SetNextWindowSize(viewport->WorkSize);
  constexpr ImGuiWindowFlags kMainFlags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                          ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus;
  ImGui::Begin("##main", nullptr, kMainFlags);
  // The footer's strip is reserved first; the central part takes the rest.
  const ImGuiStyle& style = ImGui::GetStyle();
  const float footer_height = ImGui::GetTextLineHeight() + style.ItemSpacing.y * 2.0f + 1.0f;
  const ImVec2 avail = ImGui::GetContentRegionAvail();
  if (ImGui::BeginChild("central", ImVec2{avail.x, std::max(1.0f, avail.y - footer_height)}, false,
                        ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse)) {
    header_row();
    ImGui::Separator();
    body();
  }
  ImGui::EndChild();
  footer();
  ImGui::End();
}

void ToviraApp::header_row() {
  const float heading_height = ui::heading_height();
  const float row_height = std::max(heading_height, ImGui::GetFrameHeight());
  const ImVec2 row = ImGui::GetCursorScreenPos();
  const float right = row.x + ImGui::GetContentRegionAvail().x;
  auto centred = [&](float x, float item_height) {
    ImGui::SetCursorScreenPos(ImVec2{x, row.y + (row_height - item_height) * 0.5f});
  };

  centred(row.x, heading_height);
  ui::heading(kAppName);
  const float x = ImGui::GetItemRectMax().x + ImGui::GetStyle().ItemSpacing.x;
  centred(x, ImGui::GetTextLineHeight());
  ui::label("Emergency information for a mailto QR code.");

  const float clear_w = button_width("Clear form");
  const float sibling_w = button_width("New sibling");
  centred(right - clear_w, ImGui::GetFrameHeight());
  const bool clear = ui::button("Clear form");
  centred(right - clear_w - pt(kHeaderButtonGap) - sibling_w, ImGui::GetFrameHeight());
  const bool sibling = ui::button("New sibling");
  ImGui::SetCursorScreenPos(row);
  ImGui::Dummy(ImVec2{right - row.x, row_height});

  if (clear) {
    form.clear();
    qr.clear();
  }
  if (sibling) {
    form.new_sibling();
    qr.clear();
  }
}

void ToviraApp::body() {
  const ImVec2 avail = ImGui::GetContentRegionAvail();
  const bool two_columns = avail.x >= pt(kTwoColumnMinWidth);
  ui::record_text("layout", two_columns ? "two columns" : "single column");
  if (!two_columns) {
    if (ImGui::BeginChild("body_scroll", avail, false)) {
      draw_form_panel(form, false, shaped_fields_);
      ImGui::Separator();
      qr_panel();
    }
    ImGui::EndChild();
    return;
  }
  const float form_width = std::floor(avail.x * kFormColumnShare);
  if (ImGui::BeginChild("form_column", ImVec2{form_width, avail.y}, false,
                        ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse))
    draw_form_panel(form, true, shaped_fields_);
  ImGui::EndChild();
  ImGui::SameLine();
  ImGui::SeparatorEx(ImGuiSeparatorFlags_Vertical);
  ImGui::SameLine();
  if (ImGui::BeginChild("qr_scroll", ImVec2{ImGui::GetContentRegionAvail().x, avail.y}, false)) qr_panel();
  ImGui::EndChild();
}

void ToviraApp::qr_panel() {
  ui::heading("QR code");
  ui::label("Fill in the form, then generate and save the QR code.");
  const bool valid = form.validate();
  if (ui::button("Generate QR Code", valid)) qr.generate(build_uri(form.info), uploader_);
  const FitCheck* fit = live_fit(valid);
  if (fit) {
    ImGui::SameLine();
    ImGui::AlignTextToFramePadding();
    ImGui::TextWrapped("%s", fit->line.c_str());
  }
  ui::record_text("fit_line", fit ? fit->line : "");
  ImGui::Dummy(ImVec2{0.0f, pt(kSpaceBeforePreview)});
  draw_qr_panel(qr, uploader_);
  ImGui::Separator();
  const auto [first, last] = label_name_parts(form.info);
  draw_export_panel(export_, qr, first, last, label, dialog_);
  ImGui::Separator();
  draw_print_panel(print, label, qr, first, last, label_preview_, uploader_, request_repaint_, fit);
}

const FitCheck* ToviraApp::live_fit(bool valid) {
  if (!valid) return nullptr;
  // Comparing the record is far cheaper than building its link and planning
  // its symbol, which happen only when a keystroke changed it.
  if (!fit_ || fit_->record != form.info) {
    const auto [first, last] = label_name_parts(form.info);
    fit_ = LiveFit{form.info, check_fit(build_uri(form.info), first, last)};
  }
  return &fit_->check;
}

void ToviraApp::footer() {
  ImGui::Separator();
  const std::string text = version_footer_label();
  const float width = ui::text_width(text);
  ImGui::SetCursorPosX(std::max(ImGui::GetCursorPosX(), ImGui::GetWindowContentRegionMax().x - width));
  ui::label(text);
}

}  // namespace tovira
