// Where a line of text people read is broken when it is too wide for its
// region. The window's shaped text draws one line at a time; a long line
// (a note in Arabic, say) is cut into lines that each go through it. No
// GUI here: the caller measures, this only chooses the place.
#pragma once

#include <cstddef>
#include <string_view>

namespace tovira::ui {

// The byte offset at which to break `text` so that its first line holds
// about `fraction` (0 to 1) of its grapheme clusters: after the last white
// space within that share, or, with none there (Chinese, Japanese), between
// two clusters, never inside one. Always within the text and past its first
// cluster, so each side has something; text.size() when it has one cluster.
std::size_t line_break_offset(std::string_view text, float fraction);

}  // namespace tovira::ui
