// The window's fonts: the embedded Ubuntu Light face as ImGui's default
// proportional font (headings use it too, larger), installed fonts merged
// behind it for the characters it lacks, and ProggyClean as the monospace
// face (the mailto link is percent-encoded ASCII). ImGui renders glyphs as
// text first needs them, at the size it is drawn in, so nothing is
// rasterised ahead and no glyph ranges are set.
#pragma once

#include <string>
#include <vector>

#include "app/fallback_fonts.hpp"
#include "app/ui_common.hpp"

namespace tovira::ui {

// Clears the atlas and registers the embedded face and ProggyClean. The
// display scale is not baked in: it goes to ImGui's style (FontScaleDpi).
// Behind the body face sits a watch that notes every character no font of
// the body draws yet (see take_wanted_characters).
Fonts load_fonts();

// The characters ImGui was asked to draw with the body font since the last
// call and found in none of its fonts, each once, in the order met: what to
// look for installed fonts for. Window thread only.
std::u32string take_wanted_characters();

// Merges installed fonts behind the body face, in order (ImGui takes a glyph
// from the first source that has it); a font that does not parse is left
// out. Each is sized so that its em matches the body face's em, as text
// in a native program is, whatever share of its line the font gives the em.
// Call between frames. Glyphs rendered so far are dropped, so text drawn
// with '?' before the fonts arrived is drawn again with them.
void merge_fallback_fonts(const Fonts& fonts, std::vector<FontBytes> fallbacks);

}  // namespace tovira::ui
