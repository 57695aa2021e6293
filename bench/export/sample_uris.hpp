// Mailto URIs for the export benchmarks and the capacity tool: one typical
// record, and URIs of any chosen length made of the same kind of text.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

namespace tovira::bench {

inline constexpr std::string_view kUriHead =
    "mailto:?to=pd&subject=Ana%20Lee%20-%20found%20child%20%2812%2F14%2F26%29&body=";

inline constexpr std::string_view kBodyText =
    "Name%3A%20Ana%20Lee%20%28Annie%29%0ADate%20of%20birth%3A%203%2F7%2F19%0A"
    "Description%3A%20brown%20hair%2C%20green%20eyes%2C%20about%20120%20cm%2C%20glasses%0A"
    "Health%3A%20peanut%20allergy%20-%20EpiPen%20in%20backpack%3B%20asthma%20inhaler%0A"
    "Parent%3A%20Maria%20Lee%0AAddress%3A%2042%20Harbour%20Street%2C%20Apt%205%2C%20Springfield%0A"
    "Phone%3A%20%2B1%20555%20010%203344%0AOther%20phone%3A%20%2B1%20555%20010%207788%0A"
    "Please%20call%20us%20right%20away.%0A";

// About 500 bytes, like a fully filled-in form.
inline std::string typical_uri() { return std::string(kUriHead) + std::string(kBodyText); }

// Exactly `length` bytes (at least the head's length): the body text
// repeated and cut, never inside a percent escape.
inline std::string uri_of_length(std::size_t length) {
  std::string uri(kUriHead);
  while (uri.size() < length) uri += kBodyText;
  uri.resize(std::max(length, kUriHead.size()));
  for (std::size_t i = uri.size() >= 2 ? uri.size() - 2 : 0; i < uri.size(); ++i)
    if (uri[i] == '%') uri[i] = 'x';
  return uri;
}

}  // namespace tovira::bench
