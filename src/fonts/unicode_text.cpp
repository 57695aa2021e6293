/*
 * Prepares text for font choice with HarfBuzz's Unicode data: it composes characters, cuts text
 * into grapheme clusters and assigns each cluster a script. Cluster cutting reduces each character
 * to a break class and applies the pairwise rules, carrying a little state for flags, emoji
 * sequences and Indic conjuncts. font_clusters() ties the steps together: scripts are resolved
 * over the whole text first, then each cluster takes its first character's script unless it reads
 * as an emoji. It expects text that has already been through nfc().
 */
#include "fonts/unicode_text.hpp"

#include <algorithm>
#include <vector>

#include <hb.h>

namespace tovira::fonts {

namespace {

// HarfBuzz owns this shared object, so it is not released here.
hb_unicode_funcs_t* ucd() { return hb_unicode_funcs_get_default(); }

hb_unicode_general_category_t category(char32_t c) { return hb_unicode_general_category(ucd(), c); }

unsigned combining_class(char32_t c) { return hb_unicode_combining_class(ucd(), c); }

// HarfBuzz splits one step at a time, hence the recursion: U+1E69 gives U+1E63 and U+0307, and
// U+1E63 then gives "s" and U+0323. A zero second part means the character maps to a single other
// one.
void decompose_into(char32_t c, std::u32string& out) {
  hb_codepoint_t a = 0, b = 0;
  if (!hb_unicode_decompose(ucd(), c, &a, &b)) {
    out += c;
    return;
  }
  decompose_into(static_cast<char32_t>(a), out);
  if (b != 0) decompose_into(static_cast<char32_t>(b), out);
}

// Grapheme cluster break classes of the extended cluster rules.
enum class Break { Other, CR, LF, Control, Extend, ZWJ, RegionalIndicator, Prepend, SpacingMark, L, V, T, LV, LVT };

// Both ends are included.
bool in(char32_t c, char32_t first, char32_t last) { return c >= first && c <= last; }

// Spacing marks that still extend their cluster as plain Extend does
// (Other_Grapheme_Extend: vowel length marks and the like).
bool other_grapheme_extend(char32_t c) {
  // break_class() tests these before the general category, which would class many of them as
  // SpacingMark. Both classes join the cluster, but only Extend leaves the emoji and conjunct
  // state untouched.
  return c == 0x09BE || c == 0x09D7 || c == 0x0B3E || c == 0x0B57 || c == 0x0BBE || c == 0x0BD7 || c == 0x0CC2 ||
         in(c, 0x0CD5, 0x0CD6) || c == 0x0D3E || c == 0x0D57 || c == 0x0DCF || c == 0x0DDF || c == 0x1B35 ||
         in(c, 0x302E, 0x302F) || in(c, 0xFF9E, 0xFF9F) || c == 0x1133E || c == 0x11357 || c == 0x114B0 ||
         c == 0x114BD || c == 0x115AF || c == 0x11930 || c == 0x1D165 || in(c, 0x1D16E, 0x1D172);
}

// Several of these, such as U+0600, are format characters, so break_class() must ask here before
// its category switch would make them Control and cut the cluster.
bool prepend(char32_t c) {
  return in(c, 0x0600, 0x0605) || c == 0x06DD || c == 0x070F || in(c, 0x0890, 0x0891) || c == 0x08E2 ||
         c == 0x0D4E || c == 0x110BD || c == 0x110CD || in(c, 0x111C2, 0x111C3) || c == 0x1193F || c == 0x11941 ||
         c == 0x11A3A || in(c, 0x11A84, 0x11A89) || c == 0x11D46 || c == 0x11F02;
}

// The order matters: the explicit tests are exceptions to the category switch at the end. U+200D,
// U+200C and the tag characters are format characters there and would otherwise break clusters as
// Control.
Break break_class(char32_t c) {
  if (c == U'\r') return Break::CR;
  if (c == U'\n') return Break::LF;
  if (c == 0x200D) return Break::ZWJ;
  if (c == 0x200C || in(c, 0x1F3FB, 0x1F3FF) || in(c, 0xE0020, 0xE007F) || other_grapheme_extend(c))
    return Break::Extend;
  if (in(c, 0x1F1E6, 0x1F1FF)) return Break::RegionalIndicator;
  if (prepend(c)) return Break::Prepend;
  if (in(c, 0x1100, 0x115F) || in(c, 0xA960, 0xA97C)) return Break::L;
  if (in(c, 0x1160, 0x11A7) || in(c, 0xD7B0, 0xD7C6)) return Break::V;
  if (in(c, 0x11A8, 0x11FF) || in(c, 0xD7CB, 0xD7FB)) return Break::T;
  // Precomposed syllables come in groups of 28 per leading consonant and vowel, the first without
  // a final consonant. U+AC00 has remainder 0 and is LV; U+D55C is 10588 further on, remainder 4,
  // so LVT.
  if (in(c, 0xAC00, 0xD7A3)) return (c - 0xAC00) % 28 == 0 ? Break::LV : Break::LVT;
  // Their category is a letter, so the switch would return Other and split them from their
  // consonant.
  if (c == 0x0E33 || c == 0x0EB3) return Break::SpacingMark;  // Thai and Lao sara am
  switch (category(c)) {
    case HB_UNICODE_GENERAL_CATEGORY_CONTROL:
    case HB_UNICODE_GENERAL_CATEGORY_FORMAT:
    case HB_UNICODE_GENERAL_CATEGORY_LINE_SEPARATOR:
    case HB_UNICODE_GENERAL_CATEGORY_PARAGRAPH_SEPARATOR: return Break::Control;
    case HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK:
    case HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK: return Break::Extend;
    case HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK: return Break::SpacingMark;
    default: return Break::Other;
  }
}

// Extended_Pictographic, by the blocks and characters emoji come from.
bool pictographic(char32_t c) {
  // These lie inside the wide range tested next, so they must be turned away first; break_class()
  // handles them as RegionalIndicator and Extend.
  if (in(c, 0x1F1E6, 0x1F1FF) || in(c, 0x1F3FB, 0x1F3FF)) return false;  // regional indicators, skin tones
  if (in(c, 0x1F000, 0x1FAFF) || in(c, 0x1FC00, 0x1FFFD)) return true;
  // Needed for 0x2600 to 0x27BF, where emoji share the blocks with characters of other categories,
  // such as the circled digit U+2776.
  const bool symbol = category(c) == HB_UNICODE_GENERAL_CATEGORY_OTHER_SYMBOL;
  return c == 0x00A9 || c == 0x00AE || c == 0x203C || c == 0x2049 || c == 0x2122 || c == 0x2139 ||
         in(c, 0x2194, 0x2199) || in(c, 0x21A9, 0x21AA) || in(c, 0x231A, 0x231B) || c == 0x2328 || c == 0x23CF ||
         in(c, 0x23E9, 0x23F3) || in(c, 0x23F8, 0x23FA) || c == 0x24C2 || in(c, 0x25AA, 0x25AB) || c == 0x25B6 ||
         c == 0x25C0 || in(c, 0x25FB, 0x25FE) || (in(c, 0x2600, 0x27BF) && symbol) || in(c, 0x2934, 0x2935) ||
         in(c, 0x2B05, 0x2B07) || in(c, 0x2B1B, 0x2B1C) || c == 0x2B50 || c == 0x2B55 || c == 0x3030 ||
         c == 0x303D || c == 0x3297 || c == 0x3299;
}

// An Indic consonant after a virama joins the cluster before it (conjuncts).
bool indic_conjunct_script(ScriptTag s) {
  return s == script_tag("Deva") || s == script_tag("Beng") || s == script_tag("Gujr") || s == script_tag("Orya") ||
         s == script_tag("Telu") || s == script_tag("Mlym");
}

}  // namespace

ScriptTag script_of(char32_t c) { return static_cast<ScriptTag>(hb_unicode_script(ucd(), c)); }

std::u32string nfc(std::u32string_view text) {
  // Fully decomposed text comes first, so that equivalent spellings reach the sorting and
  // composing steps in the same form.
  std::u32string d;
  d.reserve(text.size());
  for (const char32_t c : text) decompose_into(c, d);
  // Canonical order: marks of each run of non-zero classes sorted stably.
  for (std::size_t i = 0; i < d.size();) {
    // Class 0 characters are starters; marks are not moved across them.
    if (combining_class(d[i]) == 0) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < d.size() && combining_class(d[end]) != 0) ++end;
    // U+0301 (class 230) before U+0323 (class 220) is swapped. The sort must be stable because the
    // order of marks with equal class carries meaning.
    std::stable_sort(d.begin() + static_cast<std::ptrdiff_t>(i), d.begin() + static_cast<std::ptrdiff_t>(end),
                     [](char32_t a, char32_t b) { return combining_class(a) < combining_class(b); });
    i = end;
  }
  // Composition: each character joins the last starter unless a character
  // of the same or a higher class (or a starter) stands between them.
  std::u32string out;
  out.reserve(d.size());
  // Until a starter is seen there is nothing to compose with, so marks at the beginning of the
  // text are copied as they are.
  std::size_t starter = std::u32string::npos;
  int last_class = -1;  // class of the last character kept after the starter; -1 when none
  for (const char32_t c : d) {
    const auto cc = static_cast<int>(combining_class(c));
    // A starter can also compose with the one directly before it, which builds Hangul: U+1112 and
    // U+1161 give U+D558, and U+11AB then makes it U+D55C. After a kept mark of class 230, a
    // second mark of class 230 is blocked.
    if (starter != std::u32string::npos && (last_class == -1 || (last_class != 0 && last_class < cc))) {
      hb_codepoint_t composed = 0;
      if (hb_unicode_compose(ucd(), out[starter], c, &composed)) {
        // The character is absorbed into the starter, so last_class stays as it was and the next
        // mark still sees the same neighbour.
        out[starter] = static_cast<char32_t>(composed);
        continue;
      }
    }
    if (cc == 0) {
      starter = out.size();
      last_class = -1;
    } else {
      last_class = cc;
    }
    out += c;
  }
  return out;
}

// Walks forward from start and returns the index of the first character that does not join. The
// result is greater than start whenever start is inside the text, which font_clusters() relies on
// to make progress.
std::size_t grapheme_cluster_end(std::u32string_view text, std::size_t start) {
  if (start >= text.size()) return text.size();
  Break before = break_class(text[start]);
  bool emoji_then_extends = pictographic(text[start]);  // ExtPict Extend* so far
  bool emoji_zwj = false;                                // ... followed by a ZWJ
  // Counts the regional indicators directly before the current position, so that they pair up: the
  // second joins at count 1, the third finds 2 and starts a new flag.
  std::size_t regional = before == Break::RegionalIndicator ? 1 : 0;
  // Consonant (Extend | virama)* with at least one virama: the next consonant joins.
  const ScriptTag first_script = script_of(text[start]);
  bool after_virama = false;
  // Only a letter of a listed script can open a conjunct. In U+0915 U+094D U+0937 the virama in
  // the middle lets the second consonant join.
  bool in_conjunct = indic_conjunct_script(first_script) && category(text[start]) == HB_UNICODE_GENERAL_CATEGORY_OTHER_LETTER;
  for (std::size_t i = start + 1; i < text.size(); ++i) {
    const char32_t c = text[i];
    const Break now = break_class(c);
    bool joins = false;
    // The first rule that matches decides, so their order is part of the logic: CR LF must be kept
    // together before the next test cuts after any CR, and the control tests must come before the
    // one that lets marks join.
    if (before == Break::CR && now == Break::LF) joins = true;                                   // GB3
    else if (before == Break::CR || before == Break::LF || before == Break::Control) joins = false;  // GB4
    else if (now == Break::CR || now == Break::LF || now == Break::Control) joins = false;       // GB5
    else if (before == Break::L && (now == Break::L || now == Break::V || now == Break::LV || now == Break::LVT))
      joins = true;  // GB6
    else if ((before == Break::LV || before == Break::V) && (now == Break::V || now == Break::T)) joins = true;
    else if ((before == Break::LVT || before == Break::T) && now == Break::T) joins = true;
    else if (now == Break::Extend || now == Break::ZWJ || now == Break::SpacingMark) joins = true;  // GB9, 9a
    else if (before == Break::Prepend) joins = true;                                                // GB9b
    else if (in_conjunct && after_virama && script_of(c) == first_script &&
             category(c) == HB_UNICODE_GENERAL_CATEGORY_OTHER_LETTER)
      joins = true;  // GB9c
    else if (emoji_zwj && pictographic(c)) joins = true;                                             // GB11
    else if (before == Break::RegionalIndicator && now == Break::RegionalIndicator && regional % 2 == 1)
      joins = true;  // GB12, 13
    if (!joins) return i;

    if (in_conjunct) {
      // Combining class 9 is the virama class. Other extending marks leave the flag as it is,
      // while the consonant that joined clears it, so a further consonant needs its own virama.
      if (combining_class(c) == 9) after_virama = true;
      else if (now != Break::Extend && now != Break::ZWJ) after_virama = false;
    }
    // In U+2764 U+FE0F U+200D U+1F525 the selector is Extend and changes nothing, the joiner turns
    // emoji_then_extends into emoji_zwj, and the final pictograph may then join and start the
    // pattern afresh.
    if (pictographic(c)) {
      emoji_then_extends = true;
      emoji_zwj = false;
    } else if (now == Break::ZWJ) {
      emoji_zwj = emoji_then_extends;
      emoji_then_extends = false;
    } else if (now != Break::Extend) {
      emoji_then_extends = emoji_zwj = false;
    }
    regional = now == Break::RegionalIndicator ? regional + 1 : 0;
    before = now;
  }
  // Every remaining character joined, so the cluster runs to the end.
  return text.size();
}

std::vector<ScriptTag> resolved_scripts(std::u32string_view text) {
  // Unknown counts as weak too, so an unassigned character takes its neighbour's script instead of
  // starting a run.
  const auto weak = [](ScriptTag s) { return s == kScriptCommon || s == kScriptInherited || s == kScriptUnknown; };
  std::vector<ScriptTag> scripts(text.size(), kScriptCommon);
  ScriptTag last = kScriptCommon;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const ScriptTag s = script_of(text[i]);
    if (!weak(s)) last = s;
    scripts[i] = weak(s) ? last : s;
  }
  // After the first strong character last is no longer Common, so Common entries can remain only
  // at the front. They take the first strong script: in "1 山" all three characters become Han.
  const auto first = std::find_if(scripts.begin(), scripts.end(), [](ScriptTag s) { return s != kScriptCommon; });
  if (first != scripts.end()) std::fill(scripts.begin(), first, *first);
  return scripts;
}

std::vector<TextCluster> font_clusters(std::u32string_view text) {
  const std::vector<ScriptTag> scripts = resolved_scripts(text);
  std::vector<TextCluster> out;
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = grapheme_cluster_end(text, start);
    // The script comes from the text-wide result, so a comma between kanji is asked for as Han and
    // not as Common.
    out.push_back({start, end, is_emoji_cluster(text.substr(start, end - start)) ? kScriptEmoji : scripts[start]});
    start = end;
  }
  return out;
}

// FontconfigFinder drops these before checking coverage; otherwise a font lacking a glyph for a
// joiner would be rejected for the whole cluster.
bool is_default_ignorable(char32_t c) {
  return c == 0x00AD || c == 0x034F || c == 0x061C || in(c, 0x115F, 0x1160) || in(c, 0x17B4, 0x17B5) ||
         in(c, 0x180B, 0x180F) || in(c, 0x200B, 0x200F) || in(c, 0x202A, 0x202E) || in(c, 0x2060, 0x206F) ||
         c == 0x3164 || in(c, 0xFE00, 0xFE0F) || c == 0xFEFF || c == 0xFFA0 || in(c, 0x1BCA0, 0x1BCA3) ||
         in(c, 0x1D173, 0x1D17A) || in(c, 0xE0000, 0xE0FFF);
}

bool is_emoji_cluster(std::u32string_view cluster) {
  if (cluster.empty()) return false;
  // An explicit emoji selector wins over the base, which is how a keycap, whose base is a plain
  // digit, counts as emoji.
  if (cluster.find(U'\uFE0F') != std::u32string_view::npos) return true;
  if (cluster.find(U'\uFE0E') != std::u32string_view::npos) return false;  // text presentation asked for
  const char32_t base = cluster.front();
  // Flags need their own test because pictographic() refuses regional indicators. Symbols below
  // U+1F000 read as text by default: U+2764 alone is no emoji, but with U+FE0F it has already
  // returned true.
  return in(base, 0x1F1E6, 0x1F1FF) || (pictographic(base) && base >= 0x1F000);
}

bool is_undrawable_by_any_font(char32_t c) {
  // install_advice() returns an empty string for these categories, which moves the character to
  // the "cannot be drawn" sentence.
  switch (category(c)) {
    case HB_UNICODE_GENERAL_CATEGORY_UNASSIGNED:
    case HB_UNICODE_GENERAL_CATEGORY_PRIVATE_USE:
    case HB_UNICODE_GENERAL_CATEGORY_SURROGATE: return true;
    default: return false;
  }
}

}  // namespace tovira::fonts
