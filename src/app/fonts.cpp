#include "app/fonts.hpp"

#include <algorithm>
#include <deque>
#include <map>
#include <optional>
#include <span>
#include <utility>

#include <ft2build.h>
#include FT_FREETYPE_H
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

// --- the watch for characters no font draws ------------------------------

std::u32string& wanted() {
  static std::u32string characters;
  return characters;
}

bool watch_init(ImFontAtlas*, ImFontConfig*) { return true; }
bool watch_contains(ImFontAtlas*, ImFontConfig*, ImWchar) { return false; }
bool watch_baked_init(ImFontAtlas*, ImFontConfig*, ImFontBaked*, void*) { return true; }
void watch_baked_destroy(ImFontAtlas*, ImFontConfig*, ImFontBaked*, void*) {}

// ImGui asks each source of a font in turn and stops at the first that has
// the glyph, so this runs only when the sources before it lack `c`. Sources
// merged later sit behind the watch; a character one of them draws is not
// wanted.
bool watch_load_glyph(ImFontAtlas* atlas, ImFontConfig* src, ImFontBaked* baked, void*, ImWchar c, ImFontGlyph*,
                      float*) {
  const ImVector<ImFontConfig*>& sources = baked->ContainerFont->Sources;
  bool behind = false;
  for (ImFontConfig* other : sources) {
    if (behind) {
      const ImFontLoader* loader = other->FontLoader ? other->FontLoader : atlas->FontLoader;
      if (loader->FontSrcContainsGlyph != nullptr && loader->FontSrcContainsGlyph(atlas, other, c)) return false;
    }
    behind = behind || other == src;
  }
  // The replacement character is what ImGui falls back on, not something typed.
  const auto scalar = static_cast<char32_t>(c);
  if (scalar != U'\uFFFD' && wanted().find(scalar) == std::u32string::npos) wanted() += scalar;
  return false;
}

const ImFontLoader* watch_loader() {
  static const ImFontLoader loader = [] {
    ImFontLoader l;
    l.Name = "wanted characters";
    l.FontSrcInit = watch_init;
    l.FontSrcContainsGlyph = watch_contains;
    l.FontBakedInit = watch_baked_init;
    l.FontBakedDestroy = watch_baked_destroy;
    l.FontBakedLoadGlyph = watch_load_glyph;
    return l;
  }();
  return &loader;
}

void add_watch() {
  ImFontConfig config;
  config.MergeMode = true;
  config.FontLoader = watch_loader();
  config.FontDataOwnedByAtlas = true;  // there is no data: nothing to copy
  ImGui::GetIO().Fonts->AddFont(&config);
}

// --- sizes ----------------------------------------------------------------

struct LineMetrics {
  double units_per_em = 0;
  double line = 0;  // ascender - descender in font units, what ImGui sizes a font by
};

FT_Library library() {
  static FT_Library lib = [] {
    FT_Library l = nullptr;
    return FT_Init_FreeType(&l) == 0 ? l : nullptr;
  }();
  return lib;
}

std::optional<LineMetrics> line_metrics(const void* bytes, std::size_t size, int face_index) {
  FT_Face face = nullptr;
  if (library() == nullptr || FT_New_Memory_Face(library(), static_cast<const FT_Byte*>(bytes),
                                                 static_cast<FT_Long>(size), face_index, &face) != 0)
    return std::nullopt;
  std::optional<LineMetrics> metrics;
  if (face->units_per_EM > 0 && face->ascender - face->descender > 0)
    metrics = LineMetrics{double(face->units_per_EM), double(face->ascender - face->descender)};
  FT_Done_Face(face);
  return metrics;
}

// ImGui makes a font's ascender-to-descender height the size asked for;
// the em is then size * em / line. The factor on the body's size that gives
// a fallback font the body's em.
float em_matching_factor(const LineMetrics& body, const LineMetrics& fallback) {
  return static_cast<float>((body.units_per_em / body.line) * (fallback.line / fallback.units_per_em));
}

// --- fonts read from mapped files -----------------------------------------

// ImGui copies the bytes of every font it is given. For a mapped font it is
// given this instead, and the loader hands the mapping to the real loader
// (FreeType's, or the colour bitmap one) when it opens the font.
struct MappedSource {
  const char* bytes = nullptr;
  std::size_t size = 0;
  bool (*open)(ImFontAtlas*, ImFontConfig*) = nullptr;
};

bool open_mapped(ImFontAtlas* atlas, ImFontConfig* src) {
  const MappedSource source = *static_cast<const MappedSource*>(src->FontData);
  void* const own = std::exchange(src->FontData, const_cast<char*>(source.bytes));
  const int own_size = std::exchange(src->FontDataSize, static_cast<int>(source.size));
  const bool opened = source.open(atlas, src);
  src->FontData = own;
  src->FontDataSize = own_size;
  return opened;
}

// `inner` with open_mapped in front of its font opening.
const ImFontLoader* mapped_loader(const ImFontLoader* inner) {
  static std::map<const ImFontLoader*, ImFontLoader> loaders;
  auto [entry, added] = loaders.try_emplace(inner, *inner);
  if (added) {
    // Per-source loaders may not have atlas-wide set-up; the atlas's own
    // loader (FreeType) has done it.
    entry->second.LoaderInit = nullptr;
    entry->second.LoaderShutdown = nullptr;
    entry->second.FontSrcInit = open_mapped;
  }
  return &entry->second;
}

// The mapped files of merged fonts: they must outlive the atlas, which
// lives until ImGui's context goes, just before the program ends.
std::deque<MappedFile>& kept_files() {
  static std::deque<MappedFile> files;
  return files;
}

}  // namespace

Fonts load_fonts() {
  ImGuiIO& io = ImGui::GetIO();
  io.Fonts->Clear();
  wanted().clear();
  Fonts fonts;
  ImFontConfig mono;
  mono.SizePixels = fonts.mono_size;
  fonts.mono = io.Fonts->AddFontDefault(&mono);
  // Added last: ImGui merges further sources into the last font added.
  fonts.body = add_label_face(fonts.body_size);
  add_watch();
  io.FontDefault = fonts.body;
  return fonts;
}

std::u32string take_wanted_characters() { return std::exchange(wanted(), {}); }

void merge_fallback_fonts(const Fonts& fonts, std::vector<FontBytes> fallbacks) {
  ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
  if (fonts.body == nullptr || atlas.Fonts.empty() || atlas.Fonts.back() != fonts.body || fallbacks.empty()) return;
  const auto body_bytes = embedded_label_font();
  const std::optional<LineMetrics> body = line_metrics(body_bytes.data(), body_bytes.size(), 0);
  // Sizes rendered so far remember the characters they lacked; they go
  // before the new sources come, as their per-source data covers only the
  // sources they were made with.
  ImFontAtlasFontDiscardBakes(&atlas, fonts.body, 0);
  for (FontBytes& font : fallbacks) {
    const std::span<const char> bytes = font.mapped.bytes();
    ImFontConfig config;
    config.MergeMode = true;
    config.FontNo = font.file.face_index;
    // Colour glyphs (emoji) keep their colours.
    config.FontLoaderFlags = kLoaderFlags | ImGuiFreeTypeLoaderFlags_LoadColor;
    const ImFontLoader* inner = ImGuiFreeType::GetFontLoader();
    if (is_color_bitmap_font(bytes, font.file.face_index)) {
      // Its glyphs are scaled to the line by the loader itself.
      inner = color_bitmap_font_loader();
    } else if (const auto metrics = line_metrics(bytes.data(), bytes.size(), font.file.face_index); metrics && body) {
      config.SizePixels = fonts.body_size * em_matching_factor(*body, *metrics);
    }
    config.FontLoader = mapped_loader(inner);
    auto* source = static_cast<MappedSource*>(ImGui::MemAlloc(sizeof(MappedSource)));
    *source = MappedSource{bytes.data(), bytes.size(), inner->FontSrcInit};
    config.FontData = source;
    config.FontDataSize = sizeof(MappedSource);
    config.FontDataOwnedByAtlas = true;  // the atlas frees `source`, not the mapping
    if (atlas.AddFont(&config) != nullptr) kept_files().push_back(std::move(font.mapped));
  }
}

}  // namespace tovira::ui
