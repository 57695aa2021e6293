// Linux: fontconfig knows every installed font, its family, languages and
// character set.
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <tuple>

#include <fontconfig/fontconfig.h>

#include "fonts/font_finder.hpp"
#include "script_families.hpp"

namespace tovira::fonts {

namespace {

// FreeType reads these; bitmap-only formats such as PCF would give no outline.
bool usable_format(FcPattern* font) {
  // The string belongs to the pattern and must not be freed; a font that does not state its format
  // is refused.
  FcChar8* format = nullptr;
  if (FcPatternGetString(font, FC_FONTFORMAT, 0, &format) != FcResultMatch) return false;
  const std::string_view f(reinterpret_cast<const char*>(format));
  return f == "TrueType" || f == "CFF";
}

// The view points into the pattern's own memory, so it lasts only as long as the pattern. Only the
// first family name is read.
std::string_view family_of(FcPattern* font) {
  FcChar8* family = nullptr;
  if (FcPatternGetString(font, FC_FAMILY, 0, &family) != FcResultMatch) return {};
  return reinterpret_cast<const char*>(family);
}

const FcChar8* text(const std::string& s) { return reinterpret_cast<const FcChar8*>(s.c_str()); }

// Answers both queries through one cached path: font_for() wraps its character in a request,
// font_for_cluster() builds the key and consults the cache, and look_up() does the fontconfig work
// on a miss.
class FontconfigFinder final : public FontFinder {
 public:
  // A failed load leaves config_ null; look_up() then finds nothing and the destructor skips the
  // release.
  FontconfigFinder() : config_(FcInitLoadConfigAndFonts()), language_(user_language()) {}
  FontconfigFinder(const FontconfigFinder&) = delete;
  FontconfigFinder& operator=(const FontconfigFinder&) = delete;
  ~FontconfigFinder() override {
    if (config_ != nullptr) FcConfigDestroy(config_);
  }

  std::optional<FontFile> font_for(char32_t c) const override {
    // The request only views this array, which outlives the call. The empty language makes
    // font_for_cluster() use language_.
    const char32_t one[] = {c};
    return font_for_cluster(FontRequest{std::u32string_view(one, 1), script_of(c), {}});
  }

  std::optional<FontFile> font_for_cluster(const FontRequest& request) const override {
    std::u32string wanted;
    for (const char32_t c : request.cluster)
      if (!is_default_ignorable(c)) wanted += c;
    if (wanted.empty() || request.cluster.empty()) return std::nullopt;
    ScriptTag script = request.script != 0 ? request.script : script_of(request.cluster.front());
    const std::string language(request.language.empty() ? std::string_view(language_) : request.language);
    // The key holds the characters without the ignorable ones, so clusters that differ only in a
    // joiner or selector share an answer if script and language agree.
    Key key{wanted, script, language};
    // Held through the lookup as well, so fontconfig calls of this finder run one at a time and
    // two threads asking for the same key do the work once.
    std::lock_guard lock(mutex_);
    if (const auto hit = cache_.find(key); hit != cache_.end()) return hit->second;
    std::optional<FontFile> found = look_up(wanted, script, language);
    // An empty answer is stored too, so a character without a font costs one search. Entries stay
    // for the life of the finder.
    cache_.emplace(std::move(key), found);
    return found;
  }

 private:
  using Key = std::tuple<std::u32string, ScriptTag, std::string>;

  std::optional<FontFile> look_up(std::u32string_view wanted, ScriptTag script, const std::string& language) const {
    if (config_ == nullptr) return std::nullopt;
    const std::vector<std::string> preferred = preferred_families(script, language);
    FcPattern* pattern = FcPatternCreate();
    FcCharSet* chars = FcCharSetCreate();
    for (const char32_t c : wanted) FcCharSetAddChar(chars, static_cast<FcChar32>(c));
    FcPatternAddCharSet(pattern, FC_CHARSET, chars);
    // The script's own families bind strongly, ahead of the general alias.
    for (const std::string& family : preferred) FcPatternAddString(pattern, FC_FAMILY, text(family));
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
    if (const std::string lang = language_for_script(script, language); !lang.empty())
      FcPatternAddString(pattern, FC_LANG, text(lang));
    // Both substitutions must come before sorting: the first applies the configuration's rules and
    // aliases, the second fills in properties still unset.
    FcConfigSubstitute(config_, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    // Trimming is off in the sort below, so fonts that add no new characters stay in the list and
    // a preferred family is not lost behind a general one.
    FcResult result = FcResultNoMatch;
    // Sorted by how well each font matches: character set, family, language,
    // then style. Of the fonts that really have every character, a preferred
    // family wins in its order, else the best ranked family in this order.
    FcFontSet* sorted = FcFontSort(config_, pattern, FcFalse, nullptr, &result);
    FcPattern* best = nullptr;
    std::size_t best_score = SIZE_MAX;
    for (int i = 0; sorted != nullptr && i < sorted->nfont; ++i) {
      FcPattern* font = sorted->fonts[i];
      FcCharSet* has = nullptr;
      FcChar8* file = nullptr;
      if (FcPatternGetCharSet(font, FC_CHARSET, 0, &has) != FcResultMatch || !usable_format(font) ||
          FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch)
        continue;
      bool all = true;
      // Sorting ranks by closeness and does not promise coverage, so each character is checked
      // here.
      for (const char32_t c : wanted) all = all && FcCharSetHasChar(has, static_cast<FcChar32>(c));
      if (!all) continue;
      const std::string_view family = family_of(font);
      // Preferred families score by position and the rest follow them. With four Han families
      // these take 0 to 3, another Noto Sans face 4, other faces 5, serif and monospace 6.
      std::size_t score = preferred.size() + static_cast<std::size_t>(family_rank(family));
      for (std::size_t p = 0; p < preferred.size(); ++p)
        if (family == preferred[p]) {
          score = p;
          break;
        }
      // The strict comparison keeps the earlier font on a tie, which preserves fontconfig's order
      // within a score.
      if (score < best_score) {
        best = font;
        best_score = score;
      }
      if (best_score == 0) break;
    }
    std::optional<FontFile> found;
    if (best != nullptr) {
      // best and its strings are borrowed from the sorted set, so the path is copied into found
      // before that set is destroyed.
      FcChar8* file = nullptr;
      int index = 0;
      FcPatternGetString(best, FC_FILE, 0, &file);
      if (FcPatternGetInteger(best, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
      found = FontFile{std::filesystem::path(reinterpret_cast<const char*>(file)), index};
    }
    if (sorted != nullptr) FcFontSetDestroy(sorted);
    FcCharSetDestroy(chars);
    FcPatternDestroy(pattern);
    return found;
  }

  FcConfig* config_;
  std::string language_;
  // Guards cache_ and the use of config_; both it and the cache are mutable because the queries
  // are const.
  mutable std::mutex mutex_;
  mutable std::map<Key, std::optional<FontFile>> cache_;
};

}  // namespace

std::unique_ptr<FontFinder> make_system_font_finder() { return std::make_unique<FontconfigFinder>(); }

}  // namespace tovira::fonts
