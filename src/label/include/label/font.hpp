// The label font: the TrueType file built into the program, and a small
// wrapper over the font rasteriser that the text operations are written
// against (glyph lookup, advances, vertical metrics, outline coverage).
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tovira {

// The complete label font file (Ubuntu Light), embedded at build time. The
// GUI loads the same bytes into its toolkit; nothing is read from disk.
std::span<const std::uint8_t> embedded_label_font();

// Outline bounds of one glyph in font units, y growing upward.
struct GlyphBounds {
  std::int32_t x_min = 0;
  std::int32_t y_min = 0;
  std::int32_t x_max = 0;
  std::int32_t y_max = 0;
};

// One glyph of a shaped run, in the font's units: advance and offsets along
// x to the right and y upward.
struct ShapedGlyph {
  std::uint32_t glyph = 0;
  std::int32_t x_advance = 0;
  std::int32_t x_offset = 0;
  std::int32_t y_offset = 0;
  std::uint32_t cluster = 0;  // index of the run's first character in the shaped text
};

// A colour glyph (emoji) as darkness over white: alpha x (255 - 0.7 luma),
// so mid tones print; row-major, top row first. Its box is given in the font's own
// bitmap pixels, `pixels_per_unit` of them per font unit, relative to the
// glyph origin with y upward (top is the distance of the top row above the
// baseline).
struct ColorGlyph {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  float pixels_per_unit = 0;
  std::vector<std::uint8_t> darkness;
};

// One parsed font (face 0 of embedded data, or a face of a font file). Move-only. Not safe to use from two threads at
// once: each composition parses its own.
class Font {
 public:
  // `bytes` must outlive the Font (the embedded font lives forever).
  static std::expected<Font, std::string> parse(std::span<const std::uint8_t> bytes);
  // Opens a face of an installed font file, read on demand from disk.
  static std::expected<Font, std::string> open(const std::filesystem::path& path, int face_index);

  Font(Font&&) noexcept;
  Font& operator=(Font&&) noexcept;
  ~Font();

  // Glyph id through the Unicode character map; 0 (the missing-glyph box)
  // for characters the font does not map.
  std::uint32_t glyph_index(char32_t c) const;
  // Horizontal advance in font units; 0 for a glyph the font does not have.
  std::uint32_t advance(std::uint32_t glyph) const;
  // Horizontal-header ascender and descender in font units (the descender
  // is negative).
  std::int32_t ascender() const;
  std::int32_t descender() const;
  std::uint32_t units_per_em() const;
  std::uint32_t glyph_count() const;

  // Bounds of the glyph's unscaled outline; nullopt when it has no contours
  // (a space, or a glyph id the font does not have).
  std::optional<GlyphBounds> outline_bounds(std::uint32_t glyph) const;

  // Anti-aliased coverage (0 = none, 255 = full) of the glyph's outline,
  // scaled by `scale` pixels per font unit, over a window of width x height
  // pixels. A font point (x, y) lands at window position
  // (origin_x + x * scale, origin_y - y * scale), y growing downward; the
  // result is row-major, top row first. Parts outside the window are cut.
  std::vector<std::uint8_t> coverage(std::uint32_t glyph, float scale, float origin_x, float origin_y,
                                     std::uint32_t width, std::uint32_t height) const;

  // The glyph's colour bitmap, for fonts that draw with bitmaps instead of
  // outlines (colour emoji); nullopt otherwise.
  std::optional<ColorGlyph> color_glyph(std::uint32_t glyph) const;

  // Shapes text[start, start + length) as one run (the rest of `text` is
  // context, so joining across a run edge is right). Glyphs come in visual
  // order: right to left runs come out reversed. `script` is an ISO 15924
  // tag as four letters packed big-endian ('Arab'). With `plain`, kerning
  // and ligatures are off, so a run measures exactly its characters'
  // advances. `language` (BCP 47) picks the language's forms where the font
  // has them; empty leaves the shaper's default.
  std::vector<ShapedGlyph> shape(std::u32string_view text, std::size_t start, std::size_t length, bool right_to_left,
                                 std::uint32_t script, bool plain, std::string_view language = {}) const;

 private:
  struct Impl;
  explicit Font(std::unique_ptr<Impl> impl);
  static std::expected<Font, std::string> finish(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// Parses the embedded font. It always parses unless the build is broken, in
// which case the program stops with the message "embedded font".
Font load_label_font();

}  // namespace tovira
