// Laying out one line of text people read: composed form (NFC), bidirectional
// order, a font per grapheme cluster (the embedded font first, installed
// fonts for what it lacks) and shaping. The label, its preview and its
// warnings all go through here.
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
  // drawn as its missing-glyph box and reported missing. `language` (BCP 47)
  // is the reader's, by which the finder chooses between faces of a script
  // (Chinese or Japanese forms of Han) and installed fonts are shaped.
  TextFonts(Font primary, const fonts::FontFinder* finder = nullptr,  // NOLINT: a Font is a chain of one
            std::string language = fonts::user_language());

  const Font& primary() const { return fonts_.front(); }
  const Font& at(std::size_t index) const { return fonts_[index]; }
  std::size_t size() const { return fonts_.size(); }
  const std::string& language() const { return language_; }
  // The installed file font `index` was opened from; nullopt for the primary.
  std::optional<fonts::FontFile> file(std::size_t index) const {
    if (index == 0 || index > files_.size()) return std::nullopt;
    return files_[index - 1];
  }

  // The first font of the chain that maps every character of the grapheme
  // cluster (default-ignorable ones aside): 0 when the primary does,
  // otherwise the installed font the finder names for the cluster in
  // `script` (fonts::FontRequest); nullopt when no single font does.
  std::optional<std::size_t> font_for_cluster(std::u32string_view cluster, fonts::ScriptTag script) const;

  // font_for_cluster() for a cluster of the one character in its own script.
  std::optional<std::size_t> font_for(char32_t c) const;

  // Pixels per font unit of font `index` at text size s: the primary's
  // text_scale, and the same em size for every other font, so that all of
  // them share one baseline and one apparent size.
  float scale(std::size_t index, float size) const;

 private:
  // The index of the installed font `file`, opened if new, when it maps
  // every character of `cluster`.
  std::optional<std::size_t> installed(const fonts::FontFile& file, std::u32string_view cluster) const;

  const fonts::FontFinder* finder_;
  std::string language_;
  mutable std::deque<Font> fonts_;  // a deque: references stay valid as fonts are added
  mutable std::vector<fonts::FontFile> files_;  // files_[i] is fonts_[i + 1]
  // By the cluster followed by its script (as one more "character").
  mutable std::unordered_map<std::u32string, std::optional<std::size_t>> chosen_;
};

struct PlacedGlyph {
  std::uint32_t font = 0;  // index into the TextFonts
  ShapedGlyph glyph;
};

// A shaped line: glyphs left to right as they are drawn (a glyph's cluster
// is the index of its first character in `text`), and the characters no
// font of the chain draws (in text order).
struct ShapedLine {
  std::vector<PlacedGlyph> glyphs;
  std::u32string missing;
  std::u32string text;         // the line's scalar values after NFC
  bool right_to_left = false;  // the paragraph direction
};

// The line is composed (NFC) first, so that "e" + U+0301 is drawn as the
// embedded font's "é". Each grapheme cluster is drawn in one font: the first
// of the chain that maps all of it, asked for with the cluster's script
// (Common and Inherited characters take their neighbours'; emoji clusters
// ask for an emoji font). Only when no font maps a whole cluster is it
// split, each character drawn by a font that has it; the characters no font
// draws are reported (and drawn as the embedded font's box). The
// paragraph direction is that of the first strong character (left to right
// when there is none). Malformed UTF-8 reads as U+FFFD.
ShapedLine shape_line(const TextFonts& fonts, std::string_view line);

}  // namespace tovira
