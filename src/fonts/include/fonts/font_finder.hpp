// Finding installed fonts for characters the program's own font lacks. The
// label and the window draw with the embedded font first and ask here only
// for what it cannot draw.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tovira::fonts {

// A font file on disk; face_index picks one face of a collection (.ttc).
struct FontFile {
  std::filesystem::path path;
  int face_index = 0;

  friend bool operator==(const FontFile&, const FontFile&) = default;
};

// Finds installed font files that draw a character; one backend per platform
// (fontconfig on Linux, the system's fonts on Windows). Answers are cached;
// safe to call from several threads.
class FontFinder {
 public:
  virtual ~FontFinder() = default;
  // An installed font file with a glyph for `c`, or nullopt when none has one.
  [[nodiscard]] virtual std::optional<FontFile> font_for(char32_t c) const = 0;
};

// The platform's finder. Never null; on a system without any font service it
// simply finds nothing.
std::unique_ptr<FontFinder> make_system_font_finder();

// One finder for the whole process, made on first use.
const FontFinder& system_font_finder();

// A few sample characters per script the window merges fallback fonts for
// (CJK, Hangul, Arabic, Hebrew, Devanagari, Bengali, Tamil, Thai, Greek and
// Cyrillic extensions, emoji, symbols ...): asking the finder for each gives
// the set of fallback files worth loading.
std::span<const char32_t> fallback_sample_characters();

// What to install so that `c` can be drawn, as an imperative phrase:
// "install fonts-noto-cjk" on Linux (a Debian package name), "install a
// Noto font for its script (Noto Sans …)" style advice on Windows.
std::string install_advice(char32_t c);

// The sentence shown when no installed font draws some characters of a
// text: No font on this computer draws "ꦧ"; install fonts-noto-core.
// Characters are listed once each, in order of first appearance; empty
// when `missing` is empty.
std::string missing_font_message(std::u32string_view missing);

}  // namespace tovira::fonts
