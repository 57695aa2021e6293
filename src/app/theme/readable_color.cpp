#include "app/theme/readable_color.hpp"

#include <algorithm>
#include <cmath>

namespace tovira::theme {
namespace {

// WCAG's threshold for body text.
constexpr float kReadableContrast = 4.5f;

float linear(float channel) {
  return channel <= 0.04045f ? channel / 12.92f : std::pow((channel + 0.055f) / 1.055f, 2.4f);
}

float luminance(const ImVec4& c) { return 0.2126f * linear(c.x) + 0.7152f * linear(c.y) + 0.0722f * linear(c.z); }

// t = 0 is `from`, t = 1 is `to`; alpha stays `from`'s.
ImVec4 mix(const ImVec4& from, const ImVec4& to, float t) {
  return {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t, from.z + (to.z - from.z) * t, from.w};
}

}  // namespace

float contrast_ratio(const ImVec4& a, const ImVec4& b) {
  const float la = luminance(a);
  const float lb = luminance(b);
  return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

ImVec4 readable_on(const ImVec4& text, const ImVec4& background) {
  if (contrast_ratio(text, background) >= kReadableContrast) return text;
  // Towards black on a light background, towards white on a dark one; the
  // least change that reads, found by halving (contrast grows with t).
  const bool light_background = luminance(background) > 0.18f;
  const ImVec4 extreme = light_background ? ImVec4{0, 0, 0, 1} : ImVec4{1, 1, 1, 1};
  float low = 0.0f, high = 1.0f;
  for (int step = 0; step < 20; ++step) {
    const float middle = (low + high) / 2.0f;
    (contrast_ratio(mix(text, extreme, middle), background) >= kReadableContrast ? high : low) = middle;
  }
  return mix(text, extreme, high);
}

}  // namespace tovira::theme
