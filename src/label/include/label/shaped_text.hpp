// Laying out one line of text people read: bidirectional order, a font per
// cluster (the embedded font first, installed fonts for what it lacks) and
// shaping. The label, its preview and its warnings all go through here.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "fonts/font_finder.hpp"
#include "label/font.hpp"

namespace tovira {

// The fonts a text is drawn with: index 0 is the primary (embedded) font,
// the others are installed fonts the finder named, opened on first use.
// Not safe to use from two threads at once, like Font.
class TextFonts {
 public:
  // Without a finder only the primary font is used; characters it lacks are
  // drawn as its missing-glyph box and reported missing.
  TextFonts(Font primary, const fonts::FontFinder* finder = nullptr);  // NOLINT: a Font is a chain of one

  const Font& primary() const { return fonts_.front(); }
  const Font& at(std::size_t index) const { return fonts_[index]; }
  std::size_t size() const { return fonts_.size(); }

  // The first font of the chain that maps `c`: 0 when the primary does,
  // otherwise the installed font the finder names; nullopt when none does.
  std::optional<std::size_t> font_for(char32_t c) const;

  // Pixels per font unit of font `index` at text size s: the primary's
  // text_scale, and the same em size for every other font, so that all of
  // them share one baseline and one apparent size.
  float scale(std::size_t index, float size) const;

 private:
  const fonts::FontFinder* finder_;
  mutable std::deque<Font> fonts_;  // a deque: references stay valid as fonts are added
  mutable std::vector<fonts::FontFile> files_;  // files_[i] is fonts_[i + 1]
  mutable std::unordered_map<char32_t, std::optional<std::size_t>> chosen_;
};

struct PlacedGlyph {
  std::uint32_t font = 0;  // index into the TextFonts
  ShapedGlyph glyph;
};

// A shaped line: glyphs left to right as they are drawn (a glyph's cluster
// is the index of its first character in the line's scalar values), and the
// characters no font of the chain draws (in text order).
struct ShapedLine {
  std::vector<PlacedGlyph> glyphs;
  std::u32string missing;
  bool right_to_left = false;  // the paragraph direction
};

// The paragraph direction is that of the first strong character (left to
// right when there is none). Malformed UTF-8 reads as U+FFFD.
ShapedLine shape_line(const TextFonts& fonts, std::string_view line);

}  // namespace tovira
