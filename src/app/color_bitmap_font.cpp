/*
 * Lets ImGui draw fonts whose glyphs are stored as colour bitmaps, using FreeType to read them. A
 * font source gets one FreeType face, kept in FontLoaderData from src_init until src_destroy. For
 * each glyph, load_glyph scales the stored bitmap to the requested size, packs it into the atlas
 * and fills in its metrics. All faces share a single FreeType library object.
 */
#include "app/color_bitmap_font.hpp"

#include "fonts/color_bitmap.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H
#include <imgui.h>
#include <imgui_internal.h>

namespace tovira::ui {
namespace {

// Created on first use and kept for the rest of the run. If FreeType fails to start, the result
// stays null and src_init refuses each font.
FT_Library library() {
  static FT_Library lib = [] {
    FT_Library l = nullptr;
    return FT_Init_FreeType(&l) == 0 ? l : nullptr;
  }();
  return lib;
}

FT_Face face_of(const ImFontConfig* src) { return static_cast<FT_Face>(src->FontLoaderData); }

// The face reads straight from FontData without copying it, so those bytes must outlive the face.
// On failure nothing is stored in FontLoaderData.
bool src_init(ImFontAtlas*, ImFontConfig* src) {
  FT_Face face = nullptr;
  if (library() == nullptr ||
      FT_New_Memory_Face(library(), static_cast<const FT_Byte*>(src->FontData), src->FontDataSize, src->FontNo,
                         &face) != 0)
    return false;
  if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0 || !fonts::select_largest_strike(face)) {
    FT_Done_Face(face);
    return false;
  }
  src->FontLoaderData = face;
  return true;
}

void src_destroy(ImFontAtlas*, ImFontConfig* src) {
  if (FT_Face face = face_of(src)) FT_Done_Face(face);
  src->FontLoaderData = nullptr;
}

// FreeType returns glyph index 0 for a character the font lacks.
bool contains(ImFontAtlas*, ImFontConfig* src, ImWchar c) { return FT_Get_Char_Index(face_of(src), c) != 0; }

// Nothing is prepared per size, since load_glyph works out the scale on each call.
bool baked_init(ImFontAtlas*, ImFontConfig*, ImFontBaked*, void*) { return true; }
void baked_destroy(ImFontAtlas*, ImFontConfig*, ImFontBaked*, void*) {}

// Box filter over premultiplied BGRA, then straight RGBA as the atlas wants.
std::vector<std::uint32_t> scaled_rgba(const FT_Bitmap& bitmap, int width, int height) {
  std::vector<std::uint32_t> out(static_cast<std::size_t>(width) * height);
  const double sx = static_cast<double>(bitmap.width) / width;
  const double sy = static_cast<double>(bitmap.rows) / height;
  for (int y = 0; y < height; ++y) {
    const int y0 = static_cast<int>(y * sy);
    // At least one source row is covered even when enlarging, where the step is below 1 and both
    // ends could round to the same row. Columns work the same way.
    const int y1 = std::max(y0 + 1, static_cast<int>((y + 1) * sy));
    for (int x = 0; x < width; ++x) {
      const int x0 = static_cast<int>(x * sx);
      const int x1 = std::max(x0 + 1, static_cast<int>((x + 1) * sx));
      double sum[4] = {0, 0, 0, 0};
      int n = 0;
      for (int yy = y0; yy < y1 && yy < static_cast<int>(bitmap.rows); ++yy) {
        const unsigned char* row = bitmap.buffer + static_cast<std::ptrdiff_t>(yy) * bitmap.pitch;
        for (int xx = x0; xx < x1 && xx < static_cast<int>(bitmap.width); ++xx, ++n)
          for (int k = 0; k < 4; ++k) sum[k] += row[xx * 4 + k];
      }
      // Fully transparent areas stay 0, which also avoids dividing by zero alpha.
      if (n == 0 || sum[3] == 0) continue;
      // Dividing by the summed alpha undoes the premultiplication, and the pixel count cancels
      // out. One opaque red pixel among three transparent ones gives full red with alpha 64, not a
      // darkened red.
      auto straight = [&](double c) { return static_cast<ImU32>(std::min(255.0, 255.0 * c / sum[3] + 0.5)); };
      out[static_cast<std::size_t>(y) * width + x] =
          IM_COL32(straight(sum[2]), straight(sum[1]), straight(sum[0]), static_cast<ImU32>(sum[3] / n + 0.5));
    }
  }
  return out;
}

// Sizes are computed in atlas pixels and divided by the density to get layout units. Only BGRA
// bitmaps are accepted; outlines and other pixel formats return false.
bool load_glyph(ImFontAtlas* atlas, ImFontConfig* src, ImFontBaked* baked, void*, ImWchar c, ImFontGlyph* out_glyph,
                float* out_advance_x) {
  FT_Face face = face_of(src);
  const FT_UInt index = FT_Get_Char_Index(face, c);
  if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_COLOR) != 0) return false;
  const FT_GlyphSlot slot = face->glyph;
  if (slot->format != FT_GLYPH_FORMAT_BITMAP || slot->bitmap.pixel_mode != FT_PIXEL_MODE_BGRA) return false;

  // The strike's line (ascender to descender) becomes the baked size.
  const double strike_line = static_cast<double>(face->size->metrics.ascender - face->size->metrics.descender) / 64.0;
  // Guards the division below. FreeType gives these metrics in 64ths of a pixel, with the
  // descender normally negative, so 95 above and 25 below the baseline make a line of 120.
  if (strike_line <= 0) return false;
  const float density = src->RasterizerDensity * baked->RasterizerDensity;
  // A 120 pixel line baked at size 30 with density 2 gives a scale of 0.5; an advance of 136 then
  // becomes 68 atlas pixels, or 34 units.
  const double scale = baked->Size * density / strike_line;
  const float advance = static_cast<float>(static_cast<double>(slot->advance.x) / 64.0 * scale) / density;
  // A caller that asks only for the advance gets it before any atlas space is taken.
  if (out_advance_x != nullptr) {
    *out_advance_x = advance;
    return true;
  }
  // Tiny glyphs keep at least one pixel, as scaled_rgba divides by both dimensions.
  const int width = std::max(1, static_cast<int>(std::lround(slot->bitmap.width * scale)));
  const int height = std::max(1, static_cast<int>(std::lround(slot->bitmap.rows * scale)));
  const ImFontAtlasRectId pack = ImFontAtlasPackAddRect(atlas, width, height);
  if (pack == ImFontAtlasRectId_Invalid) return false;
  ImTextureRect* rect = ImFontAtlasPackGetRect(atlas, pack);
  const std::vector<std::uint32_t> pixels = scaled_rgba(slot->bitmap, width, height);

  const float left = static_cast<float>(slot->bitmap_left * scale) / density;
  const float top = static_cast<float>(slot->bitmap_top * scale) / density;
  out_glyph->Codepoint = c & 0x1FFFFF;  // a scalar value: 21 bits
  out_glyph->AdvanceX = advance;
  out_glyph->X0 = left;
  // FreeType measures bitmap_top upwards from the baseline while y grows downwards here, hence the
  // subtraction from the ascent.
  out_glyph->Y0 = baked->Ascent - top;
  // Uses the rounded width, not the exact scaled one, so the quad matches the packed pixels.
  out_glyph->X1 = left + static_cast<float>(width) / density;
  out_glyph->Y1 = out_glyph->Y0 + static_cast<float>(height) / density;
  out_glyph->Visible = true;
  out_glyph->Colored = true;
  out_glyph->PackId = pack;
  ImFontAtlasBakedSetFontGlyphBitmap(atlas, baked, src, out_glyph, rect,
                                     reinterpret_cast<const unsigned char*>(pixels.data()), ImTextureFormat_RGBA32,
                                     width * 4);
  return true;
}

}  // namespace

bool is_color_bitmap_font(std::span<const char> bytes, int face_index) {
  return fonts::is_color_bitmap_font({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, face_index);
}

const ImFontLoader* color_bitmap_font_loader() {
  // Static, so the returned pointer stays valid for as long as fonts may refer to it.
  static const ImFontLoader loader = [] {
    ImFontLoader l;
    l.Name = "colour bitmaps";
    l.FontSrcInit = src_init;
    l.FontSrcDestroy = src_destroy;
    l.FontSrcContainsGlyph = contains;
    l.FontBakedInit = baked_init;
    l.FontBakedDestroy = baked_destroy;
    l.FontBakedLoadGlyph = load_glyph;
    return l;
  }();
  return &loader;
}

}  // namespace tovira::ui
