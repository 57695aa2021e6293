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
  std::int32_t ascender = 0;
  std::int32_t descender = 0;

  Impl() = default;
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;
  ~Impl() {
    if (face != nullptr) FT_Done_Face(face);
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

std::expected<Font, std::string> Font::parse(std::span<const std::uint8_t> bytes) {
  auto impl = std::make_unique<Impl>();
  if (FT_Error e = FT_Init_FreeType(&impl->library); e != 0)
    return std::unexpected("could not start the font rasteriser (error " + std::to_string(e) + ")");
  if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<FT_Long>::max()))
    return std::unexpected(std::string("font data too large"));
  if (FT_Error e = FT_New_Memory_Face(impl->library, bytes.data(), static_cast<FT_Long>(bytes.size()), 0, &impl->face);
      e != 0)
    return std::unexpected("could not parse the font (error " + std::to_string(e) + ")");
  if (FT_Select_Charmap(impl->face, FT_ENCODING_UNICODE) != 0)
    return std::unexpected(std::string("the font has no Unicode character map"));
  // The horizontal header, not FreeType's derived values, which may come
  // from the OS/2 table for some fonts.
  const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(impl->face, FT_SFNT_HHEA));
  if (hhea == nullptr) return std::unexpected(std::string("the font has no horizontal header"));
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
std::uint32_t Font::units_per_em() const { return impl_->face->units_per_EM; }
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

Font load_label_font() {
  auto font = Font::parse(embedded_label_font());
  if (!font) {
    std::fputs("embedded font\n", stderr);
    std::abort();
  }
  return std::move(*font);
}

}  // namespace tovira
