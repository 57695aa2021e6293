#include "app/fonts.hpp"

#include <imgui_freetype.h>
#include <imgui_internal.h>

#include "app/color_bitmap_font.hpp"
#include "label/font.hpp"

namespace tovira::ui {
namespace {

// Light hinting snaps only vertically, so advances stay as designed and the
// thin Light strokes do not thicken.
constexpr unsigned kLoaderFlags = ImGuiFreeTypeLoaderFlags_LightHinting;

ImFont* add_label_face(float pixels) {
  const auto bytes = embedded_label_font();
  ImFontConfig config;
  config.FontDataOwnedByAtlas = false;
  config.FontLoaderFlags = kLoaderFlags;
  // ImGui's signature is not const-correct; it copies the bytes it is given.
  void* data = const_cast<std::uint8_t*>(bytes.data());
  return ImGui::GetIO().Fonts->AddFontFromMemoryTTF(data, static_cast<int>(bytes.size()), pixels, &config);
}

}  // namespace

Fonts load_fonts() {
  ImGuiIO& io = ImGui::GetIO();
  io.Fonts->Clear();
  Fonts fonts;
  ImFontConfig mono;
  mono.SizePixels = fonts.mono_size;
  fonts.mono = io.Fonts->AddFontDefault(&mono);
  // Added last: ImGui merges further sources into the last font added.
  fonts.body = add_label_face(fonts.body_size);
  io.FontDefault = fonts.body;
  return fonts;
}

void merge_fallback_fonts(const Fonts& fonts, std::vector<FontBytes> fallbacks) {
  ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
  if (fonts.body == nullptr || atlas.Fonts.empty() || atlas.Fonts.back() != fonts.body) return;
  // Sizes rendered so far remember the characters they lacked; they go
  // before the new sources come, as their per-source data covers only the
  // sources they were made with.
  ImFontAtlasFontDiscardBakes(&atlas, fonts.body, 0);
  for (FontBytes& font : fallbacks) {
    ImFontConfig config;
    config.MergeMode = true;
    config.FontNo = font.file.face_index;
    // Colour glyphs (emoji) keep their colours.
    config.FontLoaderFlags = kLoaderFlags | ImGuiFreeTypeLoaderFlags_LoadColor;
    config.FontDataOwnedByAtlas = false;  // ImGui keeps a copy
    if (is_color_bitmap_font(font.bytes, font.file.face_index)) config.FontLoader = color_bitmap_font_loader();
    atlas.AddFontFromMemoryTTF(font.bytes.data(), static_cast<int>(font.bytes.size()), 0.0f, &config);
    font.bytes = {};
  }
}

bool embedded_face_has(char32_t c) {
  static const auto face = Font::parse(embedded_label_font());
  return face && face->glyph_index(c) != 0;
}

}  // namespace tovira::ui
