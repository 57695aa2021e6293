/*
 * Uses FreeType to recognise faces that hold only colour bitmaps and to pick the strike they are
 * drawn from.
 */
#include "fonts/color_bitmap.hpp"

#include <ft2build.h>
#include FT_FREETYPE_H

namespace tovira::fonts {

bool is_color_bitmap_face(const FT_FaceRec_* face) {
  return face != nullptr && !FT_IS_SCALABLE(face) && FT_HAS_FIXED_SIZES(face) && FT_HAS_COLOR(face);
}

bool select_largest_strike(FT_FaceRec_* face) {
  int best = -1;
  // On equal heights the earlier strike stays; with no strikes best remains -1 and FreeType is not
  // asked.
  for (int i = 0; i < face->num_fixed_sizes; ++i)
    if (best < 0 || face->available_sizes[i].height > face->available_sizes[best].height) best = i;
  return best >= 0 && FT_Select_Size(face, best) == 0;
}

bool is_color_bitmap_font(std::span<const std::uint8_t> bytes, int face_index) {
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) return false;
  FT_Face face = nullptr;
  // The face is examined only if opening succeeded.
  const bool color = FT_New_Memory_Face(library, bytes.data(), static_cast<FT_Long>(bytes.size()), face_index, &face) == 0 &&
                     is_color_bitmap_face(face);
  // The face goes before the library that made it.
  if (face != nullptr) FT_Done_Face(face);
  FT_Done_FreeType(library);
  return color;
}

}  // namespace tovira::fonts
