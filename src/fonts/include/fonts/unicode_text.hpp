// The Unicode steps that come before choosing fonts: normalising a name to
// its composed form, cutting it into the clusters a reader sees as one
// character, and telling each character's script. The label and the window
// both go through these, so that both choose the same font for the same text.
// Character data comes from HarfBuzz's own tables, the same on every
// platform.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tovira::fonts {

// An ISO 15924 script code as four letters packed big-endian ('Arab' is
// 0x41726162), the same value HarfBuzz uses for a script.
using ScriptTag = std::uint32_t;

constexpr ScriptTag script_tag(const char (&code)[5]) {
  return (ScriptTag(std::uint8_t(code[0])) << 24) | (ScriptTag(std::uint8_t(code[1])) << 16) |
         (ScriptTag(std::uint8_t(code[2])) << 8) | ScriptTag(std::uint8_t(code[3]));
}

inline constexpr ScriptTag kScriptCommon = script_tag("Zyyy");
inline constexpr ScriptTag kScriptInherited = script_tag("Zinh");
inline constexpr ScriptTag kScriptUnknown = script_tag("Zzzz");
// Emoji: not a script of the Unicode Script property, but the code font
// tables use for text that wants its emoji presentation.
inline constexpr ScriptTag kScriptEmoji = script_tag("Zsye");

// Canonical composition (NFC): "e" + U+0301 becomes "é", Hangul jamo become
// syllables, marks come in canonical order. Characters without a composed
// form stay decomposed.
std::u32string nfc(std::u32string_view text);

// The end (exclusive) of the grapheme cluster that starts at `start`
// (start < text.size()): a base with its marks, a Hangul syllable, an emoji
// with its modifiers and zero width joiner sequence, a flag's pair of
// regional indicators, an Indic consonant joined by a virama. Follows the
// extended grapheme cluster rules, with emoji recognised by their blocks.
std::size_t grapheme_cluster_end(std::u32string_view text, std::size_t start);

// The Unicode Script property of `c` (kScriptCommon for digits and
// punctuation, kScriptInherited for most combining marks).
ScriptTag script_of(char32_t c);

// The script of each character for itemising text into runs: Common and
// Inherited characters (spaces, digits, punctuation, combining marks) take
// the script of the character before them, or at the start of the text the
// first one after; a text of Common characters only stays Common.
std::vector<ScriptTag> resolved_scripts(std::u32string_view text);

// One grapheme cluster of a text and the script its font is asked for in
// (FontRequest::script): its resolved script, or kScriptEmoji for an emoji
// cluster. [start, end) indexes the text's scalar values.
struct TextCluster {
  std::size_t start = 0;
  std::size_t end = 0;
  ScriptTag script = 0;
};

// The clusters of an NFC text, in order, covering all of it. The label
// (shape_line) and the window cut text with this, so that both ask the
// finder the same questions and get the same fonts.
std::vector<TextCluster> font_clusters(std::u32string_view text);

// Whether `c` is a format or selector character that a font need not draw:
// joiners, variation selectors, bidi controls, soft hyphen, tags.
bool is_default_ignorable(char32_t c);

// Whether the cluster reads as an emoji: a pictograph, a flag, a keycap or
// anything asked for with the emoji variation selector U+FE0F.
bool is_emoji_cluster(std::u32string_view cluster);

// Unassigned code points, private-use characters and lone surrogates: no
// installable font is made for them.
bool is_undrawable_by_any_font(char32_t c);

}  // namespace tovira::fonts
