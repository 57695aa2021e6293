#include "app/fonts.hpp"

#include <cmath>

#include "export/font.hpp"

namespace tovira::ui {
namespace {

constexpr ImWchar kGlyphRanges[] = {
    0x0020, 0x00FF,  // Basic Latin, Latin-1 Supplement (× is here)
    0x0100, 0x017F,  // Latin Extended-A (Ł)
    0x0180, 0x024F,  // Latin Extended-B
    0x0370, 0x03FF,  // Greek
    0x0400, 0x052F,  // Cyrillic and its supplement
    0x2000, 0x206F,  // General Punctuation (• and …)
    0x20AC, 0x20AC,  // euro sign
    0,
};

ImFont* add_label_face(float pixels) {
  const auto bytes = embedded_label_font();
  ImFontConfig config;
  config.FontDataOwnedByAtlas = false;
  // ImGui 1.90 oversamples by 2 where 1.86 did by 3; 3 keeps the glyphs as
  // they looked.
  config.OversampleH = 3;
  // ImGui's signature is not const-correct; with FontDataOwnedByAtlas false
  // it only reads the bytes.
  void* data = const_cast<std::uint8_t*>(bytes.data());
  return ImGui::GetIO().Fonts->AddFontFromMemoryTTF(data, static_cast<int>(bytes.size()), pixels, &config,
                                                    kGlyphRanges);
}

}  // namespace

Fonts load_fonts(float scale) {
  ImGuiIO& io = ImGui::GetIO();
  io.Fonts->Clear();
  Fonts fonts;
  fonts.body = add_label_face(std::round(kBodyFontPixels * scale));
  fonts.heading = add_label_face(std::round(kHeadingFontPixels * scale));
  ImFontConfig mono;
  mono.SizePixels = std::round(kMonoFontPixels * scale);
  fonts.mono = io.Fonts->AddFontDefault(&mono);
  io.FontDefault = fonts.body;
  return fonts;
}

}  // namespace tovira::ui
