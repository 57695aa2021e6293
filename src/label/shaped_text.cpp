#include "label/shaped_text.hpp"

#include <algorithm>

#include <fribidi.h>
#include <hb.h>

#include "text/utf8.hpp"

namespace tovira {

TextFonts::TextFonts(Font primary, const fonts::FontFinder* finder) : finder_(finder) {
  fonts_.push_back(std::move(primary));
}

std::optional<std::size_t> TextFonts::font_for(char32_t c) const {
  if (const auto hit = chosen_.find(c); hit != chosen_.end()) return hit->second;
  std::optional<std::size_t> index;
  if (primary().glyph_index(c) != 0) {
    index = 0;
  } else if (finder_ != nullptr) {
    if (const std::optional<fonts::FontFile> file = finder_->font_for(c)) {
      const auto known = std::find(files_.begin(), files_.end(), *file);
      if (known != files_.end()) {
        index = static_cast<std::size_t>(known - files_.begin()) + 1;
      } else if (auto opened = Font::open(file->path, file->face_index); opened && opened->glyph_index(c) != 0) {
        fonts_.push_back(std::move(*opened));
        files_.push_back(*file);
        index = fonts_.size() - 1;
      }
    }
  }
  chosen_.emplace(c, index);
  return index;
}

float TextFonts::scale(std::size_t index, float size) const {
  const float k = size / static_cast<float>(primary().ascender() - primary().descender());
  if (index == 0) return k;
  return k * static_cast<float>(primary().units_per_em()) / static_cast<float>(fonts_[index].units_per_em());
}

namespace {

hb_unicode_funcs_t* unicode() { return hb_unicode_funcs_get_default(); }

// Characters a font need not have: joiners, selectors, bidi controls. The
// shaper hides them.
bool ignorable(char32_t c) {
  return c == 0x00AD || c == 0x034F || c == 0x061C || (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) ||
         (c >= 0x2060 && c <= 0x206F) || c == 0xFEFF || (c >= 0xFE00 && c <= 0xFE0F) ||
         (c >= 0xE0000 && c <= 0xE0FFF);
}

// Whether `c` continues the cluster before it rather than starting one.
bool continues_cluster(char32_t c, char32_t before) {
  if (before == 0x200D) return true;  // joined by a zero width joiner (emoji sequences)
  if (ignorable(c) || (c >= 0x1F3FB && c <= 0x1F3FF)) return true;  // selectors, skin tones
  switch (hb_unicode_general_category(unicode(), c)) {
    case HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK:
    case HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK:
    case HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK: return true;
    default: return false;
  }
}

struct Run {
  std::size_t start = 0;
  std::size_t length = 0;
  FriBidiLevel level = 0;
  hb_script_t script = HB_SCRIPT_COMMON;
  std::size_t font = 0;
};

// Scripts for each character, Common and Inherited ones taking the script
// of the character before (or, at the start, of the first one after).
std::vector<hb_script_t> resolved_scripts(const std::u32string& text) {
  std::vector<hb_script_t> scripts(text.size(), HB_SCRIPT_COMMON);
  hb_script_t last = HB_SCRIPT_COMMON;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const hb_script_t s = hb_unicode_script(unicode(), text[i]);
    if (s != HB_SCRIPT_COMMON && s != HB_SCRIPT_INHERITED && s != HB_SCRIPT_UNKNOWN) last = s;
    scripts[i] = (s == HB_SCRIPT_COMMON || s == HB_SCRIPT_INHERITED || s == HB_SCRIPT_UNKNOWN) ? last : s;
  }
  const auto first = std::find_if(scripts.begin(), scripts.end(), [](hb_script_t s) { return s != HB_SCRIPT_COMMON; });
  if (first != scripts.end()) std::fill(scripts.begin(), first, *first);
  return scripts;
}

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
  FriBidiLevel highest = 0, lowest_odd = 255;
  for (const Run& r : runs) {
    highest = std::max(highest, r.level);
    if (r.level % 2 == 1) lowest_odd = std::min(lowest_odd, r.level);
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
  std::u32string text;
  for (char32_t c : Utf8Scalars(line)) text += c;
  if (text.empty()) return shaped;

  const std::vector<FriBidiLevel> levels = embedding_levels(text, shaped.right_to_left);
  const std::vector<hb_script_t> scripts = resolved_scripts(text);

  // A font per cluster: the font of its first character that draws, when that
  // font draws the whole cluster; else the first of the cluster's fonts that
  // does; the primary (and a missing glyph) when no font draws its base.
  std::vector<std::size_t> font_of(text.size(), 0);
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = start + 1;
    while (end < text.size() && continues_cluster(text[end], text[end - 1])) ++end;
    std::vector<std::size_t> candidates;
    bool base_drawn = false;
    for (std::size_t i = start; i < end; ++i) {
      if (ignorable(text[i])) continue;
      const std::optional<std::size_t> f = fonts.font_for(text[i]);
      if (!f) {
        shaped.missing += text[i];
        continue;
      }
      if (i == start) base_drawn = true;
      if (std::find(candidates.begin(), candidates.end(), *f) == candidates.end()) candidates.push_back(*f);
    }
    std::size_t chosen = base_drawn ? candidates.front() : 0;
    for (const std::size_t f : candidates) {
      const bool draws_all = std::all_of(text.begin() + static_cast<std::ptrdiff_t>(start),
                                         text.begin() + static_cast<std::ptrdiff_t>(end),
                                         [&](char32_t c) { return ignorable(c) || fonts.at(f).glyph_index(c) != 0; });
      if (draws_all) {
        chosen = f;
        break;
      }
    }
    std::fill(font_of.begin() + static_cast<std::ptrdiff_t>(start), font_of.begin() + static_cast<std::ptrdiff_t>(end),
              chosen);
    start = end;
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
    const std::vector<ShapedGlyph> glyphs =
        fonts.at(run.font).shape(text, run.start, run.length, run.level % 2 == 1, run.script, run.font == 0);
    for (const ShapedGlyph& g : glyphs) shaped.glyphs.push_back(PlacedGlyph{static_cast<std::uint32_t>(run.font), g});
  }
  return shaped;
}

}  // namespace tovira
