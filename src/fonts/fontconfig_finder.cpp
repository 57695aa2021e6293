// Linux: fontconfig knows every installed font and its character set.
#include <mutex>
#include <string_view>
#include <unordered_map>

#include <fontconfig/fontconfig.h>

#include "fonts/font_finder.hpp"

namespace tovira::fonts {

namespace {

// FreeType reads these; bitmap-only formats such as PCF would give no outline.
bool usable_format(FcPattern* font) {
  FcChar8* format = nullptr;
  if (FcPatternGetString(font, FC_FONTFORMAT, 0, &format) != FcResultMatch) return false;
  const std::string_view f(reinterpret_cast<const char*>(format));
  return f == "TrueType" || f == "CFF";
}

class FontconfigFinder final : public FontFinder {
 public:
  FontconfigFinder() : config_(FcInitLoadConfigAndFonts()) {}
  FontconfigFinder(const FontconfigFinder&) = delete;
  FontconfigFinder& operator=(const FontconfigFinder&) = delete;
  ~FontconfigFinder() override {
    if (config_ != nullptr) FcConfigDestroy(config_);
  }

  std::optional<FontFile> font_for(char32_t c) const override {
    std::lock_guard lock(mutex_);
    if (const auto hit = cache_.find(c); hit != cache_.end()) return hit->second;
    std::optional<FontFile> found = look_up(c);
    cache_.emplace(c, found);
    return found;
  }

 private:
  std::optional<FontFile> look_up(char32_t c) const {
    if (config_ == nullptr) return std::nullopt;
    FcPattern* pattern = FcPatternCreate();
    FcCharSet* wanted = FcCharSetCreate();
    FcCharSetAddChar(wanted, static_cast<FcChar32>(c));
    FcPatternAddCharSet(pattern, FC_CHARSET, wanted);
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
    FcConfigSubstitute(config_, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    // Sorted by how well each font matches, the character set first; the
    // first one that really has the character wins.
    FcFontSet* sorted = FcFontSort(config_, pattern, FcFalse, nullptr, &result);
    std::optional<FontFile> found;
    for (int i = 0; sorted != nullptr && i < sorted->nfont && !found; ++i) {
      FcPattern* font = sorted->fonts[i];
      FcCharSet* has = nullptr;
      FcChar8* file = nullptr;
      int index = 0;
      if (FcPatternGetCharSet(font, FC_CHARSET, 0, &has) != FcResultMatch ||
          !FcCharSetHasChar(has, static_cast<FcChar32>(c)) || !usable_format(font) ||
          FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch)
        continue;
      if (FcPatternGetInteger(font, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
      found = FontFile{std::filesystem::path(reinterpret_cast<const char*>(file)), index};
    }
    if (sorted != nullptr) FcFontSetDestroy(sorted);
    FcCharSetDestroy(wanted);
    FcPatternDestroy(pattern);
    return found;
  }

  FcConfig* config_;
  mutable std::mutex mutex_;
  mutable std::unordered_map<char32_t, std::optional<FontFile>> cache_;
};

}  // namespace

std::unique_ptr<FontFinder> make_system_font_finder() { return std::make_unique<FontconfigFinder>(); }

}  // namespace tovira::fonts
