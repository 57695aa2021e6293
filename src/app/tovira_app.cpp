#include "app/tovira_app.hpp"

#include <algorithm>
#include <cmath>

#include <imgui.h>
#include <imgui_internal.h>

#include "app/panels/panels.hpp"
#include "app/ui_common.hpp"
#include "app/widget_rects.hpp"
#include "export/file_names.hpp"
#include "labelprinter/path_text.hpp"
#include "mailto/mailto.hpp"
#include "record/record_file.hpp"
#include "text/white_space.hpp"

namespace tovira {
namespace {

using ui::pt;

constexpr float kHeaderButtonGap = 24.0f;
constexpr float kSpaceBeforePreview = 8.0f;

constexpr const char* kOpenRecord = "Open record\u2026";
constexpr const char* kSaveRecord = "Save record\u2026";

float button_width(const char* text) {
  return ImGui::CalcTextSize(text, nullptr, true).x + ImGui::GetStyle().FramePadding.x * 2.0f;
}

}  // namespace

// The window's keyboard shortcuts of this frame. Ctrl is Ctrl on Linux and
// Windows alike. Generating, saving, printing and quitting take the keys even
// from a text field being edited, which has no use for them; Ctrl+Z stays
// with such a field, for its own undo.
struct ToviraApp::Keys {
  bool generate = false;
  bool save_qr = false;
  bool print = false;
  bool undo = false;

  static Keys read() {
    constexpr ImGuiInputFlags kOverFields = ImGuiInputFlags_RouteGlobal | ImGuiInputFlags_RouteOverActive;
    Keys keys;
    // A text field being edited owns Enter: the chord is read past it.
    keys.generate = ImGui::IsKeyChordPressed(ImGuiMod_Ctrl | ImGuiKey_Enter) ||
                    ImGui::IsKeyChordPressed(ImGuiMod_Ctrl | ImGuiKey_KeypadEnter);
    // Enter alone presses the button the keyboard is on; the chord must not
    // also press it ("Clear form", say). Read before any button is drawn.
    if (keys.generate) {
      ImGuiContext& g = *GImGui;
      g.NavActivateId = g.NavActivateDownId = g.NavActivatePressedId = 0;
    }
    keys.save_qr = ImGui::Shortcut(ImGuiMod_Ctrl | ImGuiKey_S, kOverFields);
    keys.print = ImGui::Shortcut(ImGuiMod_Ctrl | ImGuiKey_P, kOverFields);
    keys.undo = ImGui::Shortcut(ImGuiMod_Ctrl | ImGuiKey_Z, ImGuiInputFlags_RouteGlobal);
    return keys;
  }
};

std::string version_footer_label() { return std::string(kAppName) + " v" + kAppVersion; }

ToviraApp::ToviraApp(TextureUploader& uploader, SaveDialog& save_dialog, OpenDialog& open_dialog,
                     std::function<void()> request_repaint, std::function<Clock::time_point()> now)
    : shaped_fields_(uploader, request_repaint),
      uploader_(uploader),
      save_dialog_(save_dialog),
      open_dialog_(open_dialog),
      request_repaint_(std::move(request_repaint)),
      now_(std::move(now)) {
  // The roll in the remembered printer is the one the window starts with.
  if (print.remembered_preset) label.preset = *print.remembered_preset;
}

void ToviraApp::update() {
  const ImGuiViewport* viewport = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos(viewport->WorkPos);
  ImGui::SetNextWindowSize(viewport->WorkSize);
  constexpr ImGuiWindowFlags kMainFlags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                          ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus;
  ImGui::Begin("##main", nullptr, kMainFlags);
  const Keys keys = Keys::read();
  if (ImGui::Shortcut(ImGuiMod_Ctrl | ImGuiKey_Q, ImGuiInputFlags_RouteGlobal | ImGuiInputFlags_RouteOverActive))
    quit_requested_ = true;
  // The footer's strip is reserved first; the central part takes the rest.
  const ImGuiStyle& style = ImGui::GetStyle();
  const float footer_height = ImGui::GetTextLineHeight() + style.ItemSpacing.y * 2.0f + 1.0f;
  const ImVec2 avail = ImGui::GetContentRegionAvail();
  // Every child region shares the main window's tab order (NavFlattened):
  // Tab goes from the form on to the QR panel instead of cycling in one column.
  if (ImGui::BeginChild("central", ImVec2{avail.x, std::max(1.0f, avail.y - footer_height)},
                        ImGuiChildFlags_NavFlattened,
                        ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse)) {
    header_row();
    status_row();
    ImGui::Separator();
    body(keys);
  }
  ImGui::EndChild();
  footer();
  // After the panels, so that a field typed into this frame is part of the
  // record that comes back or goes away.
  if (keys.undo) undo();
  ImGui::End();
  first_frame_ = false;
}

void ToviraApp::header_row() {
  const float heading_height = ui::heading_height();
  const float row_height = std::max(heading_height, ImGui::GetFrameHeight());
  const ImVec2 row = ImGui::GetCursorScreenPos();
  const float right = row.x + ImGui::GetContentRegionAvail().x;
  auto centred = [&](float x, float item_height) {
    ImGui::SetCursorScreenPos(ImVec2{x, row.y + (row_height - item_height) * 0.5f});
  };
  const float spacing = ImGui::GetStyle().ItemSpacing.x;
  const float gap = pt(kHeaderButtonGap);
  const float clear_w = button_width("Clear form");
  const float sibling_w = button_width("New sibling");
  const float save_w = button_width(kSaveRecord);
  const float open_w = button_width(kOpenRecord);
  const float clear_x = right - clear_w;
  const float sibling_x = clear_x - gap - sibling_w;
  const float save_x = sibling_x - gap - save_w;
  const float open_x = save_x - spacing - open_w;

  centred(row.x, heading_height);
  ui::heading(kAppName);
  // The description gives way to the buttons in a narrow window.
  const char* description = "Emergency information for a mailto QR code.";
  const float x = ImGui::GetItemRectMax().x + spacing;
  if (x + ui::text_width(description) + spacing <= open_x) {
    centred(x, ImGui::GetTextLineHeight());
    ui::label(description);
  }

  // Drawn left to right, which is the order Tab takes them in.
  centred(open_x, ImGui::GetFrameHeight());
  const bool open = ui::button(kOpenRecord);
  ui::hint_tooltip("Open a child's record saved earlier.");
  centred(save_x, ImGui::GetFrameHeight());
  const bool save = ui::button(kSaveRecord);
  ui::hint_tooltip("Keep this record in a file, to open it again later.");
  centred(sibling_x, ImGui::GetFrameHeight());
  const bool sibling = ui::button("New sibling");
  ui::hint_tooltip("Keeps the parent, phone numbers and address. Undo: Ctrl+Z");
  centred(clear_x, ImGui::GetFrameHeight());
  const bool clear = ui::button("Clear form");
  ui::hint_tooltip("Undo: Ctrl+Z");
  ImGui::SetCursorScreenPos(row);
  ImGui::Dummy(ImVec2{right - row.x, row_height});

  if (clear) clear_form();
  if (sibling) new_sibling();
  if (save) save_record_file();
  if (open) open_record_file();
}

// The outcome of the last whole-record action, with the "Undo" link beside
// it for a few seconds after a change that can be undone.
void ToviraApp::status_row() {
  const bool link = undo_.link_visible(form.info, now_());
  ui::record_text("form_status", form_status ? form_status->text : "");
  if (!form_status || (form_status->offers_undo && !link)) return;
  ImGui::AlignTextToFramePadding();
  const ImVec4 colour = form_status->is_error      ? ui::kRed
                        : form_status->offers_undo ? ImGui::GetStyleColorVec4(ImGuiCol_Text)
                                                   : ui::kGreen;
  ImGui::PushStyleColor(ImGuiCol_Text, colour);
  ImGui::TextUnformatted(form_status->text.c_str());
  ImGui::PopStyleColor();
  if (!link) return;
  ImGui::SameLine();
  const bool clicked = ImGui::TextLink("Undo");
  ui::record_item("Undo");
  ui::hint_tooltip("Ctrl+Z");
  if (clicked) undo();
}

void ToviraApp::remember_for_undo(const ChildInfo& after) {
  // An empty form has nothing to lose.
  if (form.info == ChildInfo{}) return;
  undo_.remember({form.info, qr.payload}, after, now_());
}

void ToviraApp::clear_form() {
  remember_for_undo(ChildInfo{});
  form.clear();
  qr.clear();
  form_status = FormStatus{"Form cleared.", false, true};
}

void ToviraApp::new_sibling() {
  FormState next = form;
  next.new_sibling();
  remember_for_undo(next.info);
  form = std::move(next);
  qr.clear();
  form_status = FormStatus{"New form for a sibling: the parent, phone numbers and address are kept.", false, true};
}

bool ToviraApp::undo() {
  std::optional<UndoSnapshot> before = undo_.take(form.info);
  if (!before) return false;
  form.info = std::move(before->record);
  form.errors.clear();
  if (before->payload)
    qr.generate(*before->payload, uploader_);
  else
    qr.clear();
  form_status = FormStatus{"The form is back as it was.", false, false};
  return true;
}

void ToviraApp::save_record_file() {
  const auto answer = save_dialog_.ask(proposed_file_name(SavedFile::Record, child_name_for_files(form.info)), kRecordFilterName,
                                       kRecordExtension);
  if (!answer) {
    form_status = FormStatus{"Could not save the record: " + answer.error() + ".", true, false};
    return;
  }
  if (!*answer) return;  // cancelled: nothing written, nothing said
  const std::filesystem::path& path = **answer;
  if (auto saved = save_record(path, form.info); !saved) {
    form_status = FormStatus{saved.error().message(), true, false};
    return;
  }
  form_status = FormStatus{"Saved the record to " + labelprinter::path_to_utf8(path), false, false};
}

void ToviraApp::open_record_file() {
  const auto answer = open_dialog_.ask(kRecordFilterName, kRecordExtension);
  if (!answer) {
    form_status = FormStatus{"Could not open the file: " + answer.error() + ".", true, false};
    return;
  }
  if (!*answer) return;  // cancelled
  const std::filesystem::path& path = **answer;
  RecordResult<ChildInfo> opened = open_record(path);
  // A file that is not a good record changes nothing; the line says why.
  if (!opened) {
    form_status = FormStatus{opened.error().message(), true, false};
    return;
  }
  remember_for_undo(*opened);
  form.info = std::move(*opened);
  form.errors.clear();
  qr.clear();  // the code showed the record that was replaced
  form_status =
      FormStatus{"Opened the record from " + labelprinter::path_to_utf8(path), false, undo_.available(form.info)};
}

std::optional<ToviraApp::Clock::duration> ToviraApp::next_frame_due() const {
  return undo_.link_hides_in(form.info, now_());
}

void ToviraApp::body(const Keys& keys) {
  const ImVec2 avail = ImGui::GetContentRegionAvail();
  const bool two_columns = avail.x >= pt(kTwoColumnMinWidth);
  ui::record_text("layout", two_columns ? "two columns" : "single column");
  if (!two_columns) {
    if (ImGui::BeginChild("body_scroll", avail, ImGuiChildFlags_NavFlattened)) {
      draw_form_panel(form, false, shaped_fields_, first_frame_);
      ImGui::Separator();
      qr_panel(keys);
    }
    ImGui::EndChild();
    return;
  }
  const float form_width = std::floor(avail.x * kFormColumnShare);
  if (ImGui::BeginChild("form_column", ImVec2{form_width, avail.y}, ImGuiChildFlags_NavFlattened,
                        ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse))
    draw_form_panel(form, true, shaped_fields_, first_frame_);
  ImGui::EndChild();
  ImGui::SameLine();
  ImGui::SeparatorEx(ImGuiSeparatorFlags_Vertical);
  ImGui::SameLine();
  if (ImGui::BeginChild("qr_scroll", ImVec2{ImGui::GetContentRegionAvail().x, avail.y}, ImGuiChildFlags_NavFlattened))
    qr_panel(keys);
  ImGui::EndChild();
}

void ToviraApp::qr_panel(const Keys& keys) {
  ui::heading("QR code");
  ui::label("Fill in the form, then generate and save the QR code.");
  const bool valid = form.validate();
  const bool generate = ui::button("Generate QR Code", valid);
  ui::hint_tooltip("Ctrl+Enter");
  if (generate || (keys.generate && valid)) qr.generate(build_uri(form.info), uploader_);
  const FitCheck* fit = live_fit(valid);
  if (fit) {
    ImGui::SameLine();
    ImGui::AlignTextToFramePadding();
    ImGui::TextWrapped("%s", fit->line.c_str());
  }
  ui::record_text("fit_line", fit ? fit->line : "");
  ImGui::Dummy(ImVec2{0.0f, pt(kSpaceBeforePreview)});
  draw_qr_panel(qr, uploader_);
  draw_finder_panel(finder, qr, shaped_fields_);
  ImGui::Separator();
  const auto [first, last] = label_name_parts(form.info);
  const std::string phone = label_phone_line(form.info);
  draw_export_panel(export_, qr, first, last, phone, label, save_dialog_, keys.save_qr, child_name_for_files(form.info));
  ImGui::Separator();
  draw_print_panel(print, label, qr, first, last, phone, label_preview_, uploader_, request_repaint_, fit, keys.print);
}

const FitCheck* ToviraApp::live_fit(bool valid) {
  if (!valid) return nullptr;
  // Comparing the record is far cheaper than building its link and planning
  // its symbol, which happen only when a keystroke changed it.
  if (!fit_ || fit_->record != form.info) {
    const auto [first, last] = label_name_parts(form.info);
    fit_ = LiveFit{form.info, check_fit(build_uri(form.info), first, last, label_phone_line(form.info))};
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
