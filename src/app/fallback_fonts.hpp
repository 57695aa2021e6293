// Which installed fonts the window merges behind its embedded face, so that
// names in scripts the embedded face lacks (CJK, Arabic, Hebrew, Devanagari,
// Thai, emoji ...) show in the fields and status lines instead of '?'.
// Asking the font service and reading the files takes longer than drawing
// the first frame, so it happens on a worker while the window starts.
#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <thread>
#include <vector>

#include "fonts/font_finder.hpp"

namespace tovira::ui {

// For each sample character the embedded face does not draw (`embedded_has`
// false), the file the finder gives; each file (path and face) once, in the
// order of the samples, so the first script's font is asked first.
std::vector<fonts::FontFile> fallback_font_files(const fonts::FontFinder& finder,
                                                 std::span<const char32_t> samples,
                                                 const std::function<bool(char32_t)>& embedded_has);

struct FontBytes {
  fonts::FontFile file;
  std::vector<char> bytes;  // the whole file
};

// The files' contents, in order; a file that cannot be read is left out.
std::vector<FontBytes> read_font_files(std::span<const fonts::FontFile> files);

// Runs `find` and reads what it names on a worker thread started at
// construction, then calls `ready` (from the worker; it must only wake the
// window's loop). The destructor waits for the worker.
class FallbackFontReader {
 public:
  FallbackFontReader(std::function<std::vector<fonts::FontFile>()> find, std::function<void()> ready);
  FallbackFontReader(const FallbackFontReader&) = delete;
  FallbackFontReader& operator=(const FallbackFontReader&) = delete;

  // The fonts once read, handed out once; nullopt before and after.
  std::optional<std::vector<FontBytes>> take();

 private:
  std::mutex mutex_;
  std::optional<std::vector<FontBytes>> result_;
  std::jthread worker_;  // last: stopped and joined before the rest goes
};

}  // namespace tovira::ui
