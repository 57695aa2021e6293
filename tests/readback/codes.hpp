// Links of a chosen length and codes spoilt in the ways a read-back must
// catch, shared by the read-back, export and print tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "qr/qr_image.hpp"

namespace tovira::testing {

// A mailto link of exactly `length` bytes, made of record-like text.
inline std::string link_of_length(std::size_t length) {
  std::string link = "mailto:?to=pd&subject=Ada%20Lee&body=";
  const std::string text = "Peanut%20allergy%2C%20EpiPen%20in%20the%20front%20pocket%3B%20asthma.%0A";
  while (link.size() < length) link += text;
  link.resize(length);
  for (std::size_t i = link.size() - 2; i < link.size(); ++i)
    if (link[i] == '%') link[i] = 'x';  // never cut inside an escape
  return link;
}

// `qr` with a white band over the middle 40 % of its rows: more than any
// error correction level restores, while the finder patterns stay.
inline QrImage with_band_wiped(QrImage qr) {
  for (std::uint32_t y = qr.height * 3 / 10; y < qr.height * 7 / 10; ++y)
    for (std::uint32_t x = 0; x < qr.width; ++x) qr.pixels[std::size_t{y} * qr.width + x] = labelprinter::kOpaqueWhite;
  return qr;
}

}  // namespace tovira::testing
