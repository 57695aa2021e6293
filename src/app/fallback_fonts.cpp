/*
 * Sends each new character to a worker queue that looks up a font and maps its file, and later
 * hands over the fonts that were read. The calling thread touches only asked_ and the worker only
 * files_seen_, so neither needs a lock.
 */
#include "app/fallback_fonts.hpp"

#include <algorithm>
#include <utility>

namespace tovira::ui {

std::optional<FontBytes> read_font_file(const fonts::FontFile& file) {
  std::optional<MappedFile> mapped = MappedFile::open(file.path);
  if (!mapped) return std::nullopt;
  return FontBytes{file, std::move(*mapped)};
}

FallbackFontLoader::FallbackFontLoader(std::function<const fonts::FontFinder&()> finder, std::function<void()> ready)
    : finder_(std::move(finder)),
      queue_(
          [this](char32_t& c) -> std::optional<FontBytes> {
            // The label's font map: the character's script and the user's language.
            std::optional<fonts::FontFile> file = finder_().font_for(c);
            if (!file || std::ranges::find(files_seen_, *file) != files_seen_.end()) return std::nullopt;
            // Noted before the read, so a file that fails to open is not tried again for later
            // characters.
            files_seen_.push_back(*file);
            return read_font_file(*file);
          },
          std::move(ready)) {}

void FallbackFontLoader::request(std::u32string_view characters) {
  for (const char32_t c : characters)
    if (asked_.insert(c).second) queue_.push(c);
}

std::vector<FontBytes> FallbackFontLoader::take() {
  std::vector<FontBytes> fonts;
  // Characters that brought no new font come back as empty optionals and are dropped.
  for (std::optional<FontBytes>& font : queue_.take())
    if (font) fonts.push_back(std::move(*font));
  return fonts;
}

}  // namespace tovira::ui
