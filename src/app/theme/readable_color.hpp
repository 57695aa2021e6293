// Coloured text that stays readable on the window's background in either
// theme: the status colours (pure red, pure green, amber) are chosen for a
// dark window and wash out on a light one.
#pragma once

#include <imgui.h>

namespace tovira::theme {

// WCAG's contrast ratio of two opaque colours, from 1 (same luminance) to 21
// (black on white). Alpha is ignored.
[[nodiscard]] float contrast_ratio(const ImVec4& a, const ImVec4& b);

// The text colour as given when it reaches a contrast of 4.5 against
// `background`; otherwise the same hue darkened (on a light background) or
// lightened (on a dark one) just enough to reach it. Alpha is kept.
[[nodiscard]] ImVec4 readable_on(const ImVec4& text, const ImVec4& background);

}  // namespace tovira::theme
