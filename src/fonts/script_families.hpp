// The font families a script prefers, shared by the fontconfig and the
// Windows finder so that both choose alike.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "fonts/unicode_text.hpp"

namespace tovira::fonts {

// Families to try first for text in `script` read in `language` (BCP 47,
// may be empty), best first. Han: the CJK face of the language's region
// (zh-CN and zh-SG SC, zh-TW TC, zh-HK and zh-MO HK then TC, ja JP, ko KR),
// Simplified Chinese when the language does not tell; kana JP; Hangul KR;
// emoji Noto Color Emoji; other scripts Noto Sans of the script (Noto Sans
// Arabic before Noto Naskh Arabic). Empty for a script without a table
// entry: the general ranking then decides.
std::vector<std::string> preferred_families(ScriptTag script, std::string_view language);

// The language to hand the font service for text in `script`: the user's
// when it is written in that script (or, for Han, is Chinese, Japanese or
// Korean), otherwise the script's main language ("ar" for Arabic, "zh-cn"
// for Han); lower case as fontconfig writes it. Empty when neither is known.
std::string language_for_script(ScriptTag script, std::string_view language);

// How a family ranks when no preferred family draws the text: 0 for a Noto
// Sans face (not monospace), 1 for another sans-serif face, 2 for serif and
// monospace faces. Lower is better.
int family_rank(std::string_view family);

}  // namespace tovira::fonts
