#include "export/file_names.hpp"

#include <string_view>

#include "text/utf8.hpp"
#include "text/white_space.hpp"

namespace tovira {
namespace {

// Dots, and the characters Windows reserves in names.
bool is_separator(char32_t c) {
  return std::u32string_view(U".<>:\"/\\|?*-").find(c) != std::u32string_view::npos || is_white_space(c);
}

// Characters a file name should not hold even where the system allows them:
// controls, and marks that are invisible or reorder text, so the name shown
// in a file manager is the name on disk.
bool is_dropped(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == kReplacementCharacter || (c >= 0x200B && c <= 0x200F) ||
         (c >= 0x202A && c <= 0x202E) || (c >= 0x2060 && c <= 0x206F) || c == 0xFEFF;
}

// Lower case for the alphabets with case that names are most often written
// in; other letters are left as they are.
char32_t lower(char32_t c) {
  if (c >= U'A' && c <= U'Z') return c + 0x20;
  if ((c >= 0xC0 && c <= 0xDE && c != 0xD7)) return c + 0x20;  // Latin-1, but not the multiplication sign
  if (c == 0x130) return U'i';                                 // I with a dot above
  if (c >= 0x100 && c <= 0x137) return c | 1;                  // Latin Extended-A pairs: even upper, odd lower
  if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c & 1) ? c + 1 : c;
  if (c >= 0x14A && c <= 0x177) return c | 1;
  if (c == 0x178) return 0xFF;
  if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 0x20;  // Greek
  if (c >= 0x386 && c <= 0x38F) {
    switch (c) {
      case 0x386: return 0x3AC;
      case 0x388: return 0x3AD;
      case 0x389: return 0x3AE;
      case 0x38A: return 0x3AF;
      case 0x38C: return 0x3CC;
      case 0x38E: return 0x3CD;
      case 0x38F: return 0x3CE;
      default: return c;
    }
  }
  if (c >= 0x410 && c <= 0x42F) return c + 0x20;  // Cyrillic
  if (c >= 0x400 && c <= 0x40F) return c + 0x50;
  return c;
}

}  // namespace

std::string file_name_stem(std::string_view name) {
  std::string stem;
  bool pending_separator = false;
  for (const char32_t c : Utf8Scalars(name)) {
    if (is_dropped(c)) continue;
    if (is_separator(c)) {
      pending_separator = !stem.empty();
      continue;
    }
    std::string next;
    if (pending_separator) next += '-';
    append_utf8(next, lower(c));
    if (stem.size() + next.size() > kMaxFileStemBytes) break;
    stem += next;
    pending_separator = false;
  }
  return stem;
}

std::string proposed_file_name(SavedFile file, std::string_view child_name, LabelPreset preset) {
  const std::string stem = file_name_stem(child_name);
  const bool named = !stem.empty();
  const std::string start = named ? stem : std::string(kFallbackFileStem);
  switch (file) {
    case SavedFile::QrCode: return start + "-qr.png";
    case SavedFile::Sticker: return start + "-sticker.png";
    case SavedFile::Record: return start + "-record.txt";
    case SavedFile::Label: {
      if (!named) return start + "-m2-label.png";
      const auto [width, height] = label_millimetres(preset);
      return start + "-label-" + std::to_string(width) + "x" + std::to_string(height) + ".png";
    }
  }
  return start + ".png";
}

}  // namespace tovira
