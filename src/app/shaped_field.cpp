#include "app/shaped_field.hpp"

#include <algorithm>
#include <cmath>

#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include "app/line_break.hpp"
#include "app/ui_common.hpp"
#include "app/widget_rects.hpp"
#include "fonts/font_finder.hpp"
#include "label/font.hpp"
#include "text/white_space.hpp"

namespace tovira::ui {
namespace {

// How many lines a line of text_line may be broken into, at most.
constexpr int kMaxLineParts = 64;
// Drivers refuse textures past their limit (16384 pixels on common ones);
// a line image wider than this is not uploaded: an input shows ImGui's own
// drawing of it, and text_line draws it broken into parts.
constexpr std::uint32_t kMaxTextureSide = 8192;

// Pixels of the framebuffer per ImGui pixel (2 on a Retina display).
float framebuffer_scale() { return std::max(1.0f, ImGui::GetIO().DisplayFramebufferScale.y); }

// Whole framebuffer pixels, so the image's pixels meet the screen's.
float snap(float v) { return std::round(v * framebuffer_scale()) / framebuffer_scale(); }

// The image with its pen at `pen` (ImGui pixels, on the baseline), tinted
// with the text colour and cut to `clip`.
void draw_image(const Texture& texture, const LineImage& image, ImVec2 pen, ImVec2 clip_min, ImVec2 clip_max) {
  const float fb = framebuffer_scale();
  const ImVec2 top_left{snap(pen.x - image.pen_x / fb), snap(pen.y - image.baseline_y / fb)};
  const ImVec2 bottom_right{top_left.x + float(image.mask.width) / fb, top_left.y + float(image.mask.height) / fb};
  ImDrawList* list = ImGui::GetWindowDrawList();
  list->PushClipRect(clip_min, clip_max, true);
  list->AddImage(static_cast<ImTextureID>(texture.id()), top_left, bottom_right, ImVec2{0, 0}, ImVec2{1, 1},
                 ImGui::GetColorU32(ImGuiCol_Text));
  list->PopClipRect();
}

}  // namespace

ShapedFields::ShapedFields(TextureUploader& uploader, std::function<void()> request_repaint)
    : uploader_(uploader),
      queue_(
          [this](Job& job) {
            // The label's own chain: the same fonts, cluster by cluster, as the label.
            if (!fonts_) fonts_.emplace(load_label_font(), &fonts::system_font_finder());
            return Done{Key{job.text, job.size}, render_line(*fonts_, job.text, job.size)};
          },
          std::move(request_repaint)) {}

void ShapedFields::collect() {
  const int frame = ImGui::GetFrameCount();
  if (frame == collected_frame_) return;
  collected_frame_ = frame;
  // Texts no input showed in the last two frames (typed over, cleared).
  std::erase_if(entries_, [&](const auto& entry) { return entry.second.last_used < frame - 2; });
  for (Done& done : queue_.take()) {
    const auto entry = entries_.find(done.key);
    if (entry == entries_.end()) continue;
    const labelprinter::RgbaImage& mask = done.image.mask;
    if (!mask.pixels.empty() && mask.width <= kMaxTextureSide && mask.height <= kMaxTextureSide) {
      entry->second.texture = uploader_.upload(done.image.mask, "shaped text");
      ++uploads_;
    }
    entry->second.image = std::move(done.image);
  }
}

const ShapedFields::Entry* ShapedFields::look_up(const std::string& text) {
  collect();
  if (text.empty()) return nullptr;
  const float size = ImGui::GetFontSize() * framebuffer_scale();
  auto [entry, added] = entries_.try_emplace(Key{text, size});
  entry->second.last_used = collected_frame_;
  if (added) queue_.push(Job{text, size});
  return &entry->second;
}

bool ShapedFields::input_text(const std::string& key, std::string& text) {
  const std::string id = "##" + key;
  const bool editing = ImGui::GetActiveID() == ImGui::GetID(id.c_str());
  const Entry* entry = look_up(text);
  const bool shaped = !editing && entry != nullptr && entry->image && !entry->image->reads_as_typed &&
                      entry->texture != nullptr;
  // ImGui's own characters go transparent; the shaped line takes their place.
  if (shaped) ImGui::PushStyleColor(ImGuiCol_Text, ImVec4{0, 0, 0, 0});
  const bool changed = ImGui::InputText(id.c_str(), &text);
  if (shaped) {
    ImGui::PopStyleColor();
    const ImGuiStyle& style = ImGui::GetStyle();
    const ImVec2 frame_min = ImGui::GetItemRectMin();
    const ImVec2 frame_max = ImGui::GetItemRectMax();
    const float inner_left = frame_min.x + style.FramePadding.x;
    const float inner_right = frame_max.x - style.FramePadding.x;
    const float width = entry->image->advance / framebuffer_scale();
    // A line too long for the input shows its start: the right end for a
    // right-to-left name.
    const float x = entry->image->right_to_left && width > inner_right - inner_left ? inner_right - width : inner_left;
    const float baseline = frame_min.y + style.FramePadding.y + std::round(ImGui::GetFontBaked()->Ascent);
    // Marks above and below may reach into the spacing around the input.
    draw_image(*entry->texture, *entry->image, ImVec2{x, baseline},
               ImVec2{inner_left, frame_min.y - style.ItemSpacing.y},
               ImVec2{inner_right, frame_max.y + style.ItemSpacing.y});
    record_text("shaped: " + key, "over");
  }
  inputs_[key] = Input{text, ImGui::IsItemActive()};
  return changed;
}

void ShapedFields::notes_below(const std::string& key) {
  const auto input = inputs_.find(key);
  if (input == inputs_.end()) return;
  const Entry* entry = look_up(input->second.text);
  if (entry == nullptr || !entry->image) return;
  const LineImage& image = *entry->image;
  if (input->second.editing && !image.reads_as_typed && entry->texture) {
    const ImGuiStyle& style = ImGui::GetStyle();
    const float fb = framebuffer_scale();
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const float avail = ImGui::GetContentRegionAvail().x;
    const float height = std::max(ImGui::GetTextLineHeight(), float(image.mask.height) / fb);
    ImGui::Dummy(ImVec2{std::min(avail, style.FramePadding.x + image.advance / fb), height});
    record_item("shaped: " + key);
    record_text("shaped: " + key, "under");
    // The ink's top at the top of the line; the pen where the input's text starts.
    const ImVec2 pen{at.x + style.FramePadding.x, at.y + image.baseline_y / fb};
    draw_image(*entry->texture, image, pen, at, ImVec2{at.x + avail, at.y + height});
  }
  if (!image.missing_fonts.empty()) {
    colored_label(kAmber, image.missing_fonts);
    record_text("missing_fonts: " + key, image.missing_fonts);
  }
}

void ShapedFields::text_line(const std::string& key, const std::string& text) {
  ImGui::BeginGroup();
  const bool shaped = draw_line(text, kMaxLineParts);
  ImGui::EndGroup();
  record_item(key);
  if (shaped) record_text("shaped: " + key, "line");
}

bool ShapedFields::draw_line(std::string_view text, int parts) {
  const Entry* entry = look_up(std::string(text));
  const bool shaped = entry != nullptr && entry->image && !entry->image->reads_as_typed;
  const float fb = framebuffer_scale();
  const float avail = std::max(1.0f, ImGui::GetContentRegionAvail().x);
  const float width = shaped ? entry->image->advance / fb : 0.0f;
  if (width > avail && parts > 1) {
    const std::size_t cut = line_break_offset(text, avail / width);
    if (cut < text.size()) {
      // Each part is a line of its own, in reading order, top to bottom,
      // without the spaces it was broken at (they would count in its width).
      const std::string_view head = trim(text.substr(0, cut));
      const std::string_view tail = trim(text.substr(cut));
      const bool first = !head.empty() && draw_line(head, parts / 2);
      const bool rest = !tail.empty() && draw_line(tail, parts - parts / 2);
      return first || rest;
    }
  }
  if (!shaped || entry->texture == nullptr) {
    ImGui::PushTextWrapPos(0.0f);
    ImGui::TextUnformatted(text.data(), text.data() + text.size());
    ImGui::PopTextWrapPos();
    return false;
  }
  const LineImage& image = *entry->image;
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const float height = std::max(ImGui::GetTextLineHeight(), float(image.mask.height) / fb);
  // A right-to-left line starts at the right edge, as a mail app sets it; a
  // line still too wide shows its start. The ink's top at the top of the line.
  ImGui::Dummy(ImVec2{image.right_to_left ? avail : std::min(avail, width), height});
  const float x = image.right_to_left ? at.x + avail - width : at.x;
  draw_image(*entry->texture, image, ImVec2{x, at.y + image.baseline_y / fb}, at, ImVec2{at.x + avail, at.y + height});
  return true;
}

}  // namespace tovira::ui
