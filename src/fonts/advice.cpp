/*
 * Builds the message shown when no installed font draws some characters: repeats are dropped, each
 * remaining character is matched against a table of block ranges to find what to install, and
 * characters and advice are joined into English lists. An empty advice string is the signal that
 * no font can help, and it decides which of the two sentences a character lands in. The base
 * class's cluster query and the process-wide finder are also defined here.
 */
#include <algorithm>
#include <array>
#include <vector>

#include "fonts/font_finder.hpp"
#include "fonts/unicode_text.hpp"
#include "text/utf8.hpp"

namespace tovira::fonts {

namespace {

constexpr std::array kSamples{
    U'山', U'花', U'あ', U'ア', U'한',        // Han, Hiragana, Katakana, Hangul
    U'ل', U'ح', U'א', U'כ',                  // Arabic, Hebrew
    U'अ', U'श', U'অ', U'த', U'ส', U'ກ',     // Devanagari, Bengali, Tamil, Thai, Lao
    U'ა', U'Ա', U'አ', U'ක', U'ខ',           // Georgian, Armenian, Ethiopic, Sinhala, Khmer
    U'\U0001F95C', U'\U0001F600', U'❤',      // emoji
    U'★', U'→', U'∞', U'₹', U'♫',           // symbols
};

// A block of code points with both ends included; install_advice() scans the rows in order and
// stops at the first that contains the character.
struct Range {
  char32_t first;
  char32_t last;
  const char* package;
};

// Debian packages by block. Debian's fonts-noto-core carries every other
// script Noto covers (Arabic to Javanese, symbols too).
constexpr Range kPackages[] = {
    {0x1100, 0x11FF, "fonts-noto-cjk"},   {0x2E80, 0x2FDF, "fonts-noto-cjk"}, {0x3000, 0x30FF, "fonts-noto-cjk"},
    {0x3100, 0x31FF, "fonts-noto-cjk"},   {0x3200, 0x4DBF, "fonts-noto-cjk"}, {0x4E00, 0x9FFF, "fonts-noto-cjk"},
    {0xA960, 0xA97F, "fonts-noto-cjk"},   {0xAC00, 0xD7FF, "fonts-noto-cjk"}, {0xF900, 0xFAFF, "fonts-noto-cjk"},
    {0xFE30, 0xFE4F, "fonts-noto-cjk"},   {0xFF00, 0xFFEF, "fonts-noto-cjk"}, {0x20000, 0x3FFFF, "fonts-noto-cjk"},
    {0x1F000, 0x1FAFF, "fonts-noto-color-emoji"},
};

std::string utf8(char32_t c) {
  std::string out;
  append_utf8(out, c);
  return out;
}

// "a", "b" or "c"
std::string quoted_list(std::u32string_view chars, const char* last_joiner) {
  std::string text;
  for (std::size_t i = 0; i < chars.size(); ++i) {
    // The last joiner replaces the comma before the final item only: three characters with " or "
    // give "a", "b" or "c", and a single one gets no joiner.
    if (i > 0) text += i + 1 == chars.size() ? last_joiner : ", ";
    text += "\"" + utf8(chars[i]) + "\"";
  }
  return text;
}

}  // namespace

std::span<const char32_t> fallback_sample_characters() { return kSamples; }

std::string install_advice(char32_t c) {
  if (is_undrawable_by_any_font(c)) return {};
  const auto v = static_cast<std::uint32_t>(c);
#ifdef _WIN32
  // Package names mean nothing on Windows, so only the emoji row of the table matters here.
  for (const Range& r : kPackages)
    if (v >= r.first && v <= r.last && std::string_view(r.package) == "fonts-noto-color-emoji")
      return "install an emoji font (Noto Color Emoji)";
  return "install a Noto font for its script";
#else
  // U+5C71 lies in 0x4E00 to 0x9FFF and gives "install fonts-noto-cjk"; Thai U+0E2A is in no row
  // and falls through to fonts-noto-core.
  for (const Range& r : kPackages)
    if (v >= r.first && v <= r.last) return std::string("install ") + r.package;
  return "install fonts-noto-core";
#endif
}

std::string missing_font_message(std::u32string_view missing) {
  std::u32string seen, helped, unhelped;
  std::vector<std::string> advice;
  for (const char32_t c : missing) {
    if (seen.find(c) != std::u32string::npos) continue;
    seen += c;
    std::string a = install_advice(c);
    if (a.empty()) {
      unhelped += c;
      continue;
    }
    helped += c;
    // Several characters often need the same package, so each piece of advice is kept once, in
    // order of first need.
    if (std::find(advice.begin(), advice.end(), a) == advice.end()) advice.push_back(std::move(a));
  }
  std::string text;
  if (!helped.empty()) {
    text = "No font on this computer draws " + quoted_list(helped, " or ") + "; ";
    for (std::size_t i = 0; i < advice.size(); ++i) {
      if (i > 0) text += i + 1 == advice.size() ? " and " : ", ";
      // Later pieces of advice drop their own "install ".
      const std::string_view a = advice[i];
      // 8 is the length of "install ", so two packages read "install fonts-noto-cjk and
      // fonts-noto-core".
      text += i > 0 && a.starts_with("install ") ? a.substr(8) : a;
    }
    text += ".";
  }
  if (!unhelped.empty()) {
    if (!text.empty()) text += " ";
    text += quoted_list(unhelped, " and ") + " cannot be drawn: no font is made for " +
            (unhelped.size() == 1 ? "it." : "them.");
  }
  return text;
}

std::optional<FontFile> FontFinder::font_for_cluster(const FontRequest& request) const {
  for (const char32_t c : request.cluster)
    if (!is_default_ignorable(c)) return font_for(c);
  return std::nullopt;
}

const FontFinder& system_font_finder() {
  // Initialisation of a local static is thread-safe, so concurrent first calls still make one
  // finder.
  static const std::unique_ptr<FontFinder> finder = make_system_font_finder();
  return *finder;
}

}  // namespace tovira::fonts
