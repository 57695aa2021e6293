// Installed fonts for the characters the window's embedded face lacks
// (CJK, Arabic, Hebrew, Indic scripts, Thai, emoji ...), found and read when
// such a character first has to be drawn, not at start: a window that only
// ever shows Latin names loads none of them. Asking the font service and
// reading a file take longer than a frame, so both happen on a worker.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "app/mapped_file.hpp"
#include "app/work_queue.hpp"
#include "fonts/font_finder.hpp"

namespace tovira::ui {

struct FontBytes {
  fonts::FontFile file;
  MappedFile mapped;  // the whole file
};

// The file, mapped; nullopt when it cannot be read or is empty.
std::optional<FontBytes> read_font_file(const fonts::FontFile& file);

class FallbackFontLoader {
 public:
  // `finder` is called on the worker, on first need (so the font service
  // starts only when a character needs it); `ready` as for WorkQueue.
  FallbackFontLoader(std::function<const fonts::FontFinder&()> finder, std::function<void()> ready);

  // Asks for fonts for the characters, each character once in the loader's
  // life; the finder's font for it is read unless an earlier character
  // brought the same file (path and face).
  void request(std::u32string_view characters);

  // The fonts read since the last call, in the order asked.
  std::vector<FontBytes> take();

 private:
  std::unordered_set<char32_t> asked_;       // window thread only
  std::vector<fonts::FontFile> files_seen_;  // worker only
  std::function<const fonts::FontFinder&()> finder_;
  WorkQueue<char32_t, std::optional<FontBytes>> queue_;  // last: its worker uses the rest
};

}  // namespace tovira::ui
