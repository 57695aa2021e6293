// Finding installed fonts for characters the program's own font lacks. The
// label and the window draw with the embedded font first and ask here only
// for what it cannot draw: one font per grapheme cluster, chosen by the
// cluster's script and the reader's language, so that both show a name with
// the same faces (Chinese names in Chinese forms, Arabic in Noto Sans Arabic
// rather than a general font that happens to have the letters).
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "fonts/unicode_text.hpp"

namespace tovira::fonts {

// A font file on disk; face_index picks one face of a collection (.ttc).
struct FontFile {
  std::filesystem::path path;
  int face_index = 0;

  friend bool operator==(const FontFile&, const FontFile&) = default;
};

// What a font is wanted for: one grapheme cluster (after nfc(), as cut by
// grapheme_cluster_end()), its script and the language it is read in.
struct FontRequest {
  // The cluster's characters; default-ignorable ones (joiners, selectors)
  // need no glyph and are not asked for.
  std::u32string_view cluster;
  // ISO 15924 (script_tag("Hani")). The script of the text around the
  // cluster when the cluster itself is Common or Inherited (a comma between
  // kanji is Han); kScriptEmoji for an emoji cluster; 0 takes the script of
  // the cluster's first character.
  ScriptTag script = 0;
  // BCP 47 ("zh-CN", "ja", "pt-BR"); empty means the user's language
  // (user_language()). Chooses between faces of one script: Han is drawn
  // in Simplified Chinese, Traditional Chinese, Japanese or Korean forms.
  std::string_view language;
};

// Finds installed font files; one backend per platform (fontconfig on
// Linux, the system's and the Noto fonts in the font folders on Windows).
// Answers are cached; safe to call from several threads. The user's
// language is read once, when the finder is made.
//
// The choice, for both queries: among the fonts that map every character
// asked for, first the faces the script prefers in the language (Noto Sans
// CJK SC/TC/HK/JP/KR for Han by language, JP for kana, KR for Hangul; Noto
// Sans Arabic and Hebrew; Noto Color Emoji for emoji), then a Noto Sans
// face, then other sans-serif faces, serif and monospace faces last.
class FontFinder {
 public:
  virtual ~FontFinder() = default;

  // An installed font file with a glyph for `c`, chosen as for a cluster of
  // that one character in its own script and the user's language; nullopt
  // when no installed font has one. Kept for callers that look fonts up by
  // character (the window's merged fallback faces).
  [[nodiscard]] virtual std::optional<FontFile> font_for(char32_t c) const = 0;

  // An installed font file that draws the whole cluster, or nullopt when no
  // single installed font does (the caller then draws the base in its own
  // font and reports the characters no font draws). Text drawn by cluster
  // should ask here, so that a base and its marks come from one font. The
  // default, for finders that only know characters, asks font_for() for the
  // cluster's first character that needs a glyph.
  //
  // To draw a text as the label does: nfc() it, cut it with font_clusters()
  // and ask for each cluster that the embedded font does not draw whole
  // with {cluster, its script, ""} (TextFonts in the label does exactly this).
  [[nodiscard]] virtual std::optional<FontFile> font_for_cluster(const FontRequest& request) const;
};

// The platform's finder. Never null; on a system without any font service it
// simply finds nothing.
std::unique_ptr<FontFinder> make_system_font_finder();

#ifdef _WIN32
// The Windows finder over the given font folders, searched in this order,
// instead of the system's (the Windows font folder, then the user's own).
std::unique_ptr<FontFinder> make_folder_font_finder(std::vector<std::filesystem::path> folders);
#endif

// One finder for the whole process, made on first use.
const FontFinder& system_font_finder();

// The user's language as a BCP 47 tag ("zh-CN", "ja", "en-GB"): on Windows
// the user's default locale; elsewhere the first set of LC_ALL, LC_CTYPE and
// LANG, read through language_from_posix_locale(). Empty when none is set or
// the locale is "C" or "POSIX". Read on every call.
std::string user_language();

// "zh_CN.UTF-8" -> "zh-CN", "sr_RS@latin" -> "sr-RS", "ja" -> "ja"; empty for
// "", "C", "C.UTF-8" and "POSIX".
std::string language_from_posix_locale(std::string_view locale);

// A few sample characters per script a family is likely to write a name in
// (CJK, Hangul, Arabic, Hebrew, Devanagari, Bengali, Tamil, Thai, Greek and
// Cyrillic extensions, emoji, symbols ...): asking the finder for each tells
// whether the installed fonts cover them. The window loads its fonts as
// characters are typed, not from this list.
std::span<const char32_t> fallback_sample_characters();

// What to install so that `c` can be drawn, as an imperative phrase:
// "install fonts-noto-cjk" on Linux (a Debian package name), "install a
// Noto font for its script" style advice on Windows. Empty when no font can
// help: an unassigned code point, a private-use character or a surrogate.
std::string install_advice(char32_t c);

// The one text shown, by the label's warnings and the window alike, when no
// installed font draws some characters of a text:
//   No font on this computer draws "ꦧ"; install fonts-noto-core.
// Characters no font is made for get no advice, only the plain fact:
//   "…" cannot be drawn: no font is made for it.   (U+0378, unassigned)
// Characters are listed once each, in order of first appearance; empty
// when `missing` is empty.
std::string missing_font_message(std::u32string_view missing);

}  // namespace tovira::fonts
