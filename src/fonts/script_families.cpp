/*
 * Maps a script and a language tag to the font families to try and to the language passed to the
 * font service. Tags are first split into a lower-case primary language and region. Han, kana,
 * Hangul and Bopomofo share the CJK faces and are settled by region rules, while other scripts are
 * looked up in a table. A separate rank orders families that are not on the preferred list.
 */
#include "script_families.hpp"

#include <algorithm>
#include <array>
#include <cctype>

namespace tovira::fonts {

namespace {

// One table row per script; the strings are literals, so pointers to rows and their text stay
// valid throughout.
struct ScriptEntry {
  ScriptTag script;
  // Empty when plain "Noto Sans" is the family to ask for, as for Greek, Cyrillic and Latin.
  const char* noto;      // the family name after "Noto Sans "
  const char* language;  // the script's main language, for the font service
  // Other languages written in the script (primary subtags, space separated).
  const char* also;
};

// Scripts whose names a family gives away; the rest rank by family_rank.
constexpr std::array kScripts{
    ScriptEntry{script_tag("Arab"), "Arabic", "ar", "fa ur ps ug ku sd ckb"},
    ScriptEntry{script_tag("Hebr"), "Hebrew", "he", "yi"},
    ScriptEntry{script_tag("Deva"), "Devanagari", "hi", "mr ne sa kok mai bho"},
    ScriptEntry{script_tag("Beng"), "Bengali", "bn", "as"},
    ScriptEntry{script_tag("Guru"), "Gurmukhi", "pa", ""},
    ScriptEntry{script_tag("Gujr"), "Gujarati", "gu", ""},
    ScriptEntry{script_tag("Orya"), "Oriya", "or", ""},
    ScriptEntry{script_tag("Taml"), "Tamil", "ta", ""},
    ScriptEntry{script_tag("Telu"), "Telugu", "te", ""},
    ScriptEntry{script_tag("Knda"), "Kannada", "kn", ""},
    ScriptEntry{script_tag("Mlym"), "Malayalam", "ml", ""},
    ScriptEntry{script_tag("Sinh"), "Sinhala", "si", ""},
    ScriptEntry{script_tag("Thai"), "Thai", "th", ""},
    ScriptEntry{script_tag("Laoo"), "Lao", "lo", ""},
    ScriptEntry{script_tag("Khmr"), "Khmer", "km", ""},
    ScriptEntry{script_tag("Mymr"), "Myanmar", "my", ""},
    ScriptEntry{script_tag("Geor"), "Georgian", "ka", ""},
    ScriptEntry{script_tag("Armn"), "Armenian", "hy", ""},
    ScriptEntry{script_tag("Ethi"), "Ethiopic", "am", "ti"},
    ScriptEntry{script_tag("Thaa"), "Thaana", "dv", ""},
    ScriptEntry{script_tag("Syrc"), "Syriac", "syr", ""},
    ScriptEntry{script_tag("Tibt"), "Tibetan", "bo", "dz"},
    ScriptEntry{script_tag("Java"), "Javanese", "jv", ""},
    ScriptEntry{script_tag("Cher"), "Cherokee", "chr", ""},
    ScriptEntry{script_tag("Grek"), "", "el", ""},
    ScriptEntry{script_tag("Cyrl"), "", "ru", "uk bg sr mk be kk ky mn tg tt ba cv"},
    ScriptEntry{script_tag("Latn"), "", "", ""},
};

std::string lower(std::string_view s) {
  std::string out(s);
  // The cast to unsigned char is required, since std::tolower is undefined for negative values
  // other than EOF.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The primary subtag and the region (or script subtag), lower case:
// "zh-Hant-TW" gives "zh" and "tw" (the region wins over the script).
struct Language {
  // Empty when the tag is empty.
  std::string primary;
  std::string region;
};

// For "zh-Hant-TW", "zh" becomes the primary part, "hant" fills the empty region, and "tw" then
// replaces it because two-letter pieces are taken regardless. Pieces of other lengths are ignored.
Language parse(std::string_view tag) {
  Language out;
  std::size_t start = 0;
  // The comparison includes tag.size() so that an empty tag still gets one pass; after the last
  // piece start is tag.size() + 1 and the loop ends.
  for (int part = 0; start <= tag.size(); ++part) {
    std::size_t end = tag.find_first_of("-_", start);
    if (end == std::string_view::npos) end = tag.size();
    const std::string piece = lower(tag.substr(start, end - start));
    if (part == 0) out.primary = piece;
    else if (piece.size() == 2 || (piece.size() == 4 && out.region.empty())) out.region = piece;
    start = end + 1;
  }
  return out;
}

// Compares whole words, so "k" does not match "ku". For the last word find() gives npos, and
// substr() then takes the rest.
bool listed(const char* words, std::string_view word) {
  std::string_view rest(words);
  while (!rest.empty()) {
    const std::size_t space = rest.find(' ');
    if (rest.substr(0, space) == word) return true;
    if (space == std::string_view::npos) break;
    rest.remove_prefix(space + 1);
  }
  return false;
}

// Returns a pointer into the static table, or null for a script without a row; callers must test
// it.
const ScriptEntry* entry(ScriptTag script) {
  const auto hit = std::find_if(kScripts.begin(), kScripts.end(), [&](const ScriptEntry& e) { return e.script == script; });
  return hit == kScripts.end() ? nullptr : &*hit;
}

// Scripts drawn from the CJK faces. They have no row in kScripts, so both public lookups must test
// for them before calling entry().
bool han_family(ScriptTag s) {
  return s == script_tag("Hani") || s == script_tag("Hira") || s == script_tag("Kana") || s == script_tag("Hang") ||
         s == script_tag("Bopo");
}

// The CJK face suffix for Han read in `language`.
std::vector<std::string> han_regions(const Language& l) {
  // The lists hold fallbacks as well as the first choice, so a reader of Japanese without the JP
  // face still gets another CJK face ahead of general fonts.
  if (l.primary == "ja") return {"JP", "SC", "TC", "KR"};
  if (l.primary == "ko") return {"KR", "SC", "TC", "JP"};
  if (l.primary == "zh" || l.primary == "yue") {
    if (l.region == "hk" || l.region == "mo") return {"HK", "TC", "SC", "JP"};
    // "zh-TW" and "zh-Hant" both arrive here, as does "yue" unless its region was Hong Kong or
    // Macau.
    if (l.region == "tw" || l.region == "hant" || l.primary == "yue") return {"TC", "HK", "SC", "JP"};
  }
  // Reached by other Chinese tags, such as "zh-CN" and "zh-SG", and by unrelated or empty
  // languages.
  return {"SC", "TC", "JP", "KR"};
}

}  // namespace

std::vector<std::string> preferred_families(ScriptTag script, std::string_view language) {
  std::vector<std::string> out;
  if (script == kScriptEmoji) return {"Noto Color Emoji"};
  if (han_family(script)) {
    std::vector<std::string> regions = han_regions(parse(language));
    // Kana, Hangul and Bopomofo point to particular faces whatever the reader's language, so they
    // override the regions derived from it.
    if (script == script_tag("Hira") || script == script_tag("Kana")) regions = {"JP"};
    if (script == script_tag("Hang")) regions = {"KR"};
    if (script == script_tag("Bopo")) regions = {"TC", "SC"};
    for (const std::string& r : regions) out.push_back("Noto Sans CJK " + r);
    return out;
  }
  if (const ScriptEntry* e = entry(script)) {
    // Arabic gives "Noto Sans Arabic", while a row with an empty name gives "Noto Sans" without a
    // trailing space.
    out.push_back(*e->noto == '\0' ? std::string("Noto Sans") : std::string("Noto Sans ") + e->noto);
    if (script == script_tag("Arab")) out.push_back("Noto Naskh Arabic");
  }
  return out;
}

// The result goes into the font pattern, so for Han it is a regional tag such as "zh-tw" and not
// the reader's tag unchanged.
std::string language_for_script(ScriptTag script, std::string_view language) {
  const Language l = parse(language);
  if (han_family(script)) {
    // Kana and Hangul identify their language by themselves, so the reader's is not consulted.
    if (script == script_tag("Hira") || script == script_tag("Kana")) return "ja";
    if (script == script_tag("Hang")) return "ko";
    if (l.primary == "ja" || l.primary == "ko") return l.primary;
    // fontconfig knows Chinese by region only.
    if (l.primary == "zh") return l.region == "hk" || l.region == "mo" ? "zh-hk" : l.region == "tw" || l.region == "hant" ? "zh-tw" : "zh-cn";
    return script == script_tag("Bopo") ? "zh-tw" : "zh-cn";
  }
  const ScriptEntry* e = entry(script);
  if (e == nullptr) return {};
  // Arabic text gives "fa" to a reader with "fa-IR", since Persian is in the row's list, but "ar"
  // to a reader with "de", whose language is not written in that script.
  if (!l.primary.empty() && (l.primary == e->language || listed(e->also, l.primary))) return l.primary;
  return e->language;
}

int family_rank(std::string_view family) {
  const std::string f = lower(family);
  // Tested before the Noto Sans prefix, since "Noto Sans Mono" has that prefix too and must rank
  // 2.
  if (f.find("mono") != std::string::npos || f.find("serif") != std::string::npos) return 2;
  if (f.starts_with("noto sans")) return 0;
  return 1;
}

}  // namespace tovira::fonts
