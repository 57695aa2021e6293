#include "app/fonts.hpp"

#include <imgui_freetype.h>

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
  fonts.body = add_label_face(fonts.body_size);
  ImFontConfig mono;
  mono.SizePixels = fonts.mono_size;
  fonts.mono = io.Fonts->AddFontDefault(&mono);
  io.FontDefault = fonts.body;
  return fonts;
}

}  // namespace tovira::ui
