#include "app/fallback_fonts.hpp"

#include <algorithm>
#include <fstream>
#include <utility>

namespace tovira::ui {

std::vector<fonts::FontFile> fallback_font_files(const fonts::FontFinder& finder,
                                                 std::span<const char32_t> samples,
                                                 const std::function<bool(char32_t)>& embedded_has) {
  std::vector<fonts::FontFile> files;
  for (const char32_t c : samples) {
    if (embedded_has(c)) continue;
    std::optional<fonts::FontFile> file = finder.font_for(c);
    if (file && std::ranges::find(files, *file) == files.end()) files.push_back(std::move(*file));
  }
  return files;
}

std::vector<FontBytes> read_font_files(std::span<const fonts::FontFile> files) {
  std::vector<FontBytes> read;
  for (const fonts::FontFile& file : files) {
    std::error_code error;
    const auto size = std::filesystem::file_size(file.path, error);
    if (error || size == 0) continue;
    std::vector<char> bytes(size);
    std::ifstream in(file.path, std::ios::binary);
    if (in.read(bytes.data(), static_cast<std::streamsize>(size))) read.push_back({file, std::move(bytes)});
  }
  return read;
}

FallbackFontReader::FallbackFontReader(std::function<std::vector<fonts::FontFile>()> find,
                                       std::function<void()> ready)
    : worker_([this, find = std::move(find), ready = std::move(ready)] {
        std::vector<FontBytes> read = read_font_files(find());
        {
          std::lock_guard lock(mutex_);
          result_ = std::move(read);
        }
        ready();
      }) {}

std::optional<std::vector<FontBytes>> FallbackFontReader::take() {
  std::lock_guard lock(mutex_);
  return std::exchange(result_, std::nullopt);
}

}  // namespace tovira::ui
