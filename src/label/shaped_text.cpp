#include "label/shaped_text.hpp"

#include <algorithm>
#include <utility>

#include <fribidi.h>

#include "text/utf8.hpp"

namespace tovira {

TextFonts::TextFonts(Font primary, const fonts::FontFinder* finder, std::string language)
    : finder_(finder), language_(std::move(language)) {
  fonts_.push_back(std::move(primary));
}

namespace {

bool maps_all(const Font& font, std::u32string_view cluster) {
  return std::all_of(cluster.begin(), cluster.end(),
                     [&](char32_t c) { return fonts::is_default_ignorable(c) || font.glyph_index(c) != 0; });
}

}  // namespace

std::optional<std::size_t> TextFonts::installed(const fonts::FontFile& file, std::u32string_view cluster) const {
  const auto known = std::find(files_.begin(), files_.end(), file);
  std::size_t index = 0;
  if (known != files_.end()) {
    index = static_cast<std::size_t>(known - files_.begin()) + 1;
  } else {
    auto opened = Font::open(file.path, file.face_index);
    if (!opened) return std::nullopt;
    fonts_.push_back(std::move(*opened));
    files_.push_back(file);
    index = fonts_.size() - 1;
  }
  // The finder read the font's character set; the font itself has the last word.
  if (!maps_all(fonts_[index], cluster)) return std::nullopt;
  return index;
}

std::optional<std::size_t> TextFonts::font_for_cluster(std::u32string_view cluster, fonts::ScriptTag script) const {
  std::u32string key(cluster);
  key += static_cast<char32_t>(script);
  if (const auto hit = chosen_.find(key); hit != chosen_.end()) return hit->second;
  std::optional<std::size_t> index;
  if (maps_all(primary(), cluster)) {
    index = 0;
  } else if (finder_ != nullptr) {
    if (const std::optional<fonts::FontFile> file = finder_->font_for_cluster({cluster, script, language_}))
      index = installed(*file, cluster);
  }
  chosen_.emplace(std::move(key), index);
  return index;
}

std::optional<std::size_t> TextFonts::font_for(char32_t c) const {
  const char32_t one[] = {c};
  return font_for_cluster(std::u32string_view(one, 1), fonts::script_of(c));
}

float TextFonts::scale(std::size_t index, float size) const {
  const float k = size / static_cast<float>(primary().ascender() - primary().descender());
  if (index == 0) return k;
  return k * static_cast<float>(primary().units_per_em()) / static_cast<float>(fonts_[index].units_per_em());
}

namespace {

struct Run {
  std::size_t start = 0;
  std::size_t length = 0;
  FriBidiLevel level = 0;
  fonts::ScriptTag script = fonts::kScriptCommon;
  std::size_t font = 0;
};

std::vector<FriBidiLevel> embedding_levels(const std::u32string& text, bool& right_to_left) {
  const auto n = static_cast<FriBidiStrIndex>(text.size());
  std::vector<FriBidiCharType> types(text.size());
  std::vector<FriBidiBracketType> brackets(text.size());
  std::vector<FriBidiLevel> levels(text.size(), 0);
  const auto* chars = reinterpret_cast<const FriBidiChar*>(text.data());
  fribidi_get_bidi_types(chars, n, types.data());
  fribidi_get_bracket_types(chars, n, types.data(), brackets.data());
  FriBidiParType direction = FRIBIDI_PAR_ON;  // from the first strong character
  if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), n, &direction, levels.data()) == 0)
    std::fill(levels.begin(), levels.end(), FriBidiLevel{0});
  right_to_left = FRIBIDI_IS_RTL(direction);
  return levels;
}

// Reverses every maximal sequence of runs at or above each odd-or-higher
// level, from the highest level down to the lowest odd one.
void to_visual_order(std::vector<Run>& runs) {
  if (runs.empty()) return;
  // int: FriBidiLevel is a signed char, which cannot hold the "none yet" value.
  int highest = 0, lowest_odd = 255;
  for (const Run& r : runs) {
    highest = std::max<int>(highest, r.level);
    if (r.level % 2 == 1) lowest_odd = std::min<int>(lowest_odd, r.level);
  }
  for (int level = highest; level >= lowest_odd && level > 0; --level)
    for (std::size_t i = 0; i < runs.size();) {
      if (runs[i].level < level) {
        ++i;
        continue;
      }
      std::size_t end = i;
      while (end < runs.size() && runs[end].level >= level) ++end;
      std::reverse(runs.begin() + static_cast<std::ptrdiff_t>(i), runs.begin() + static_cast<std::ptrdiff_t>(end));
      i = end;
    }
}

}  // namespace

ShapedLine shape_line(const TextFonts& fonts, std::string_view line) {
  ShapedLine shaped;
  std::u32string decoded;
  for (char32_t c : Utf8Scalars(line)) decoded += c;
  shaped.text = fonts::nfc(decoded);
  const std::u32string& text = shaped.text;
  if (text.empty()) return shaped;

  const std::vector<FriBidiLevel> levels = embedding_levels(text, shaped.right_to_left);
  const std::vector<fonts::ScriptTag> scripts = fonts::resolved_scripts(text);

  // One font per grapheme cluster.
  std::vector<std::size_t> font_of(text.size(), 0);
  for (const fonts::TextCluster& c : fonts::font_clusters(text)) {
    const std::u32string_view cluster = std::u32string_view(text).substr(c.start, c.end - c.start);
    if (const std::optional<std::size_t> chosen = fonts.font_for_cluster(cluster, c.script)) {
      std::fill(font_of.begin() + static_cast<std::ptrdiff_t>(c.start),
                font_of.begin() + static_cast<std::ptrdiff_t>(c.end), *chosen);
      continue;
    }
    // No font draws the whole cluster: as a last resort each character comes
    // from a font of its own (selectors and joiners from the base's), and
    // only what no font draws is reported and drawn as a box.
    std::optional<std::size_t> base;
    for (std::size_t i = c.start; i < c.end; ++i) {
      if (fonts::is_default_ignorable(text[i])) continue;
      const std::optional<std::size_t> own = fonts.font_for(text[i]);
      if (!own) shaped.missing += text[i];
      font_of[i] = own.value_or(0);
      if (!base) base = font_of[i];
    }
    for (std::size_t i = c.start; i < c.end; ++i)
      if (fonts::is_default_ignorable(text[i])) font_of[i] = base.value_or(0);
  }

  std::vector<Run> runs;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!runs.empty() && runs.back().level == levels[i] && runs.back().script == scripts[i] &&
        runs.back().font == font_of[i]) {
      ++runs.back().length;
      continue;
    }
    runs.push_back(Run{i, 1, levels[i], scripts[i], font_of[i]});
  }
  to_visual_order(runs);

  for (const Run& run : runs) {
    // The embedded font is set plain, without kerning or ligatures, as the
    // labels have always been; installed fonts get everything their script needs.
    const bool embedded = run.font == 0;
    const std::vector<ShapedGlyph> glyphs = fonts.at(run.font).shape(
        text, run.start, run.length, run.level % 2 == 1, run.script, embedded,
        embedded ? std::string_view() : std::string_view(fonts.language()));
    for (const ShapedGlyph& g : glyphs) shaped.glyphs.push_back(PlacedGlyph{static_cast<std::uint32_t>(run.font), g});
  }
  return shaped;
}

}  // namespace tovira
