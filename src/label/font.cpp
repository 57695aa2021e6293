#include "label/font.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <utility>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_BITMAP_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H
#include <hb-ot.h>
#include <hb.h>

#include "fonts/color_bitmap.hpp"
#include "labelprinter/path_text.hpp"
#include "labelprinter/numeric.hpp"

namespace tovira {

namespace embedded {
// Defined in the source generated from the font file at build time.
extern const unsigned char label_font[];
extern const std::size_t label_font_size;
}  // namespace embedded

std::span<const std::uint8_t> embedded_label_font() {
  return {reinterpret_cast<const std::uint8_t*>(embedded::label_font), embedded::label_font_size};
}

struct Font::Impl {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  hb_font_t* shaper = nullptr;
  std::int32_t ascender = 0;
  std::int32_t descender = 0;
  std::uint32_t units_per_em = 0;  // from the shaper: FreeType gives 0 for bitmap-only fonts

  Impl() = default;
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;
  // The face first: for a font opened from a file it reads the bytes the
  // shaper's blob holds.
  ~Impl() {
    if (face != nullptr) FT_Done_Face(face);
    if (shaper != nullptr) hb_font_destroy(shaper);
    if (library != nullptr) FT_Done_FreeType(library);
  }

  // Loads the glyph's outline in font units, without hinting; false when the
  // glyph does not exist or has no contours.
  bool load_outline(std::uint32_t glyph) const {
    if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0) return false;
    return face->glyph->format == FT_GLYPH_FORMAT_OUTLINE && face->glyph->outline.n_contours > 0;
  }
};

Font::Font(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Font::Font(Font&&) noexcept = default;
Font& Font::operator=(Font&&) noexcept = default;
Font::~Font() = default;

namespace {

// The shaper reads the same bytes the rasteriser does, at one unit per font
// unit, so that its advances are the font's own.
hb_font_t* make_shaper(hb_blob_t* blob, int face_index) {
  hb_face_t* face = hb_face_create(blob, static_cast<unsigned>(face_index));
  hb_blob_destroy(blob);
  hb_font_t* font = hb_font_create(face);
  const auto upem = static_cast<int>(hb_face_get_upem(face));
  hb_face_destroy(face);
  hb_font_set_scale(font, upem, upem);
  return font;
}

}  // namespace

std::expected<Font, std::string> Font::parse(std::span<const std::uint8_t> bytes) {
  auto impl = std::make_unique<Impl>();
  if (FT_Error e = FT_Init_FreeType(&impl->library); e != 0)
    return std::unexpected("could not start the font rasteriser (error " + std::to_string(e) + ")");
  if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<FT_Long>::max()) ||
      bytes.size() > std::numeric_limits<unsigned>::max())
    return std::unexpected(std::string("font data too large"));
  if (FT_Error e = FT_New_Memory_Face(impl->library, bytes.data(), static_cast<FT_Long>(bytes.size()), 0, &impl->face);
      e != 0)
    return std::unexpected("could not parse the font (error " + std::to_string(e) + ")");
  impl->shaper = make_shaper(hb_blob_create(reinterpret_cast<const char*>(bytes.data()),
                                            static_cast<unsigned>(bytes.size()), HB_MEMORY_MODE_READONLY, nullptr,
                                            nullptr),
                             0);
  return finish(std::move(impl));
}

std::expected<Font, std::string> Font::open(const std::filesystem::path& path, int face_index) {
  auto impl = std::make_unique<Impl>();
  if (FT_Error e = FT_Init_FreeType(&impl->library); e != 0)
    return std::unexpected("could not start the font rasteriser (error " + std::to_string(e) + ")");
  // The shaper maps the file (by UTF-8 name on every platform, so a user
  // folder such as C:\Users\Zoë\... opens too) and the rasteriser reads the
  // same mapped bytes, which the shaper keeps alive.
  const std::string name = labelprinter::path_to_utf8(path);
  hb_blob_t* blob = hb_blob_create_from_file_or_fail(name.c_str());
  if (blob == nullptr) return std::unexpected("could not open the font " + name);
  unsigned length = 0;
  const char* data = hb_blob_get_data(blob, &length);
  if (static_cast<unsigned long>(length) > static_cast<unsigned long>(std::numeric_limits<FT_Long>::max())) {
    hb_blob_destroy(blob);
    return std::unexpected("the font " + name + " is too large");
  }
  if (FT_Error e = FT_New_Memory_Face(impl->library, reinterpret_cast<const FT_Byte*>(data),
                                      static_cast<FT_Long>(length), face_index, &impl->face);
      e != 0) {
    hb_blob_destroy(blob);
    return std::unexpected("could not open the font " + name + " (error " + std::to_string(e) + ")");
  }
  impl->shaper = make_shaper(blob, face_index);
  // Colour bitmap fonts draw from one of their fixed sizes, scaled.
  if (fonts::is_color_bitmap_face(impl->face)) fonts::select_largest_strike(impl->face);
  return finish(std::move(impl));
}

std::expected<Font, std::string> Font::finish(std::unique_ptr<Impl> impl) {
  if (FT_Select_Charmap(impl->face, FT_ENCODING_UNICODE) != 0)
    return std::unexpected(std::string("the font has no Unicode character map"));
  // The horizontal header, not FreeType's derived values, which may come
  // from the OS/2 table for some fonts.
  const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(impl->face, FT_SFNT_HHEA));
  if (hhea == nullptr) return std::unexpected(std::string("the font has no horizontal header"));
  impl->units_per_em = hb_face_get_upem(hb_font_get_face(impl->shaper));
  if (impl->units_per_em == 0) return std::unexpected(std::string("the font has no em size"));
  impl->ascender = hhea->Ascender;
  impl->descender = hhea->Descender;
  if (impl->ascender - impl->descender <= 0)
    return std::unexpected(std::string("the font's ascender does not lie above its descender"));
  return Font(std::move(impl));
}

std::uint32_t Font::glyph_index(char32_t c) const { return FT_Get_Char_Index(impl_->face, c); }

std::uint32_t Font::advance(std::uint32_t glyph) const {
  FT_Fixed value = 0;
  if (FT_Get_Advance(impl_->face, glyph, FT_LOAD_NO_SCALE, &value) != 0 || value < 0) return 0;
  return static_cast<std::uint32_t>(value);
}

std::int32_t Font::ascender() const { return impl_->ascender; }
std::int32_t Font::descender() const { return impl_->descender; }
std::uint32_t Font::units_per_em() const { return impl_->units_per_em; }
std::uint32_t Font::glyph_count() const { return static_cast<std::uint32_t>(impl_->face->num_glyphs); }

std::optional<GlyphBounds> Font::outline_bounds(std::uint32_t glyph) const {
  if (!impl_->load_outline(glyph)) return std::nullopt;
  FT_BBox box;
  FT_Outline_Get_CBox(&impl_->face->glyph->outline, &box);
  return GlyphBounds{static_cast<std::int32_t>(box.xMin), static_cast<std::int32_t>(box.yMin),
                     static_cast<std::int32_t>(box.xMax), static_cast<std::int32_t>(box.yMax)};
}

std::vector<std::uint8_t> Font::coverage(std::uint32_t glyph, float scale, float origin_x, float origin_y,
                                         std::uint32_t width, std::uint32_t height) const {
  std::vector<std::uint8_t> out(std::size_t{width} * height, 0);
  if (out.empty() || width > static_cast<std::uint32_t>(std::numeric_limits<int>::max()) ||
      !impl_->load_outline(glyph))
    return out;
  FT_Outline& outline = impl_->face->glyph->outline;
  // Scale and place the outline ourselves, in 26.6 fixed point and with the
  // y axis turned upward from the window's bottom edge as the rasteriser
  // expects, so that fractional pen positions are kept exactly.
  const double rows = height;
  for (short i = 0; i < outline.n_points; ++i) {
    FT_Vector& p = outline.points[i];
    const double x = double{origin_x} + double(p.x) * double{scale};
    const double y_down = double{origin_y} - double(p.y) * double{scale};
    p.x = labelprinter::round_saturating<FT_Pos>(x * 64.0);
    p.y = labelprinter::round_saturating<FT_Pos>((rows - y_down) * 64.0);
  }
  FT_Bitmap bitmap;
  FT_Bitmap_Init(&bitmap);
  bitmap.rows = height;
  bitmap.width = width;
  bitmap.pitch = static_cast<int>(width);  // positive: the first row is the top one
  bitmap.buffer = out.data();
  bitmap.num_grays = 256;
  bitmap.pixel_mode = FT_PIXEL_MODE_GRAY;
  if (FT_Outline_Get_Bitmap(impl_->library, &outline, &bitmap) != 0) std::fill(out.begin(), out.end(), 0);
  return out;
}

std::optional<ColorGlyph> Font::color_glyph(std::uint32_t glyph) const {
  FT_Face face = impl_->face;
  if (!fonts::is_color_bitmap_face(face) || impl_->units_per_em == 0) return std::nullopt;
  if (FT_Load_Glyph(face, glyph, FT_LOAD_COLOR) != 0) return std::nullopt;
  const FT_GlyphSlot slot = face->glyph;
  const FT_Bitmap& bitmap = slot->bitmap;
  if (slot->format != FT_GLYPH_FORMAT_BITMAP || bitmap.pixel_mode != FT_PIXEL_MODE_BGRA) return std::nullopt;
  ColorGlyph out;
  out.left = slot->bitmap_left;
  out.top = slot->bitmap_top;
  out.width = bitmap.width;
  out.height = bitmap.rows;
  // The selected strike's size in pixels per em.
  out.pixels_per_unit = static_cast<float>(face->size->metrics.x_ppem) / static_cast<float>(impl_->units_per_em);
  out.darkness.resize(std::size_t{out.width} * out.height);
  for (std::uint32_t y = 0; y < out.height; ++y) {
    const unsigned char* row = bitmap.buffer + static_cast<std::ptrdiff_t>(y) * bitmap.pitch;
    for (std::uint32_t x = 0; x < out.width; ++x) {
      // Premultiplied BGRA. The luma of the colour is darkened by
      // kLumaFactor first: emoji are drawn in light, saturated colours, and
      // plain luma leaves many (a peanut's tan, 137 at its darkest) above
      // the printer's threshold of 128, so nothing of them would print.
      // Light tones (luma above about 180, such as a face's yellow) still
      // stay white and keep the features drawn on them apart.
      constexpr double kLumaFactor = 0.7;
      const unsigned char* p = row + std::size_t{x} * 4;
      const double premultiplied_luma = 0.299 * p[2] + 0.587 * p[1] + 0.114 * p[0];
      // Over white: alpha * (255 - factor * luma), luma unpremultiplied.
      const double dark = double(p[3]) - kLumaFactor * premultiplied_luma;
      out.darkness[std::size_t{y} * out.width + x] = static_cast<std::uint8_t>(std::clamp(dark, 0.0, 255.0) + 0.5);
    }
  }
  return out;
}

std::vector<ShapedGlyph> Font::shape(std::u32string_view text, std::size_t start, std::size_t length,
                                     bool right_to_left, std::uint32_t script, bool plain,
                                     std::string_view language) const {
  hb_buffer_t* buffer = hb_buffer_create();
  hb_buffer_add_utf32(buffer, reinterpret_cast<const std::uint32_t*>(text.data()), static_cast<int>(text.size()),
                      static_cast<unsigned>(start), static_cast<int>(length));
  hb_buffer_set_direction(buffer, right_to_left ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
  hb_buffer_set_script(buffer, static_cast<hb_script_t>(script));
  hb_buffer_set_language(buffer, language.empty() ? hb_language_get_default()
                                                 : hb_language_from_string(language.data(),
                                                                           static_cast<int>(language.size())));
  hb_feature_t off[4];
  unsigned feature_count = 0;
  if (plain)
    for (const char* tag : {"kern", "liga", "clig", "calt"})
      off[feature_count++] = hb_feature_t{hb_tag_from_string(tag, 4), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END};
  hb_shape(impl_->shaper, buffer, off, feature_count);
  unsigned count = 0;
  const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
  const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &count);
  std::vector<ShapedGlyph> glyphs;
  glyphs.reserve(count);
  for (unsigned i = 0; i < count; ++i)
    glyphs.push_back(ShapedGlyph{info[i].codepoint, pos[i].x_advance, pos[i].x_offset, pos[i].y_offset, info[i].cluster});
  hb_buffer_destroy(buffer);
  return glyphs;
}

Font load_label_font() {
  auto font = Font::parse(embedded_label_font());
  if (!font) {
    std::fputs("embedded font\n", stderr);
    std::abort();
  }
  return std::move(*font);
}

}  // namespace tovira
