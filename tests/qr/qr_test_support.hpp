// Reading a rendered QR image back as modules, for checks that do not trust
// the renderer's own bookkeeping.
#pragma once

#include <cstdint>
#include <string>

#include "qr/qr_image.hpp"

namespace tovira::qr_test {

struct FormatInfo {
  int level_bits;  // 1 = L, 0 = M, 3 = Q, 2 = H
  int mask;
};

inline constexpr int kLevelL = 1;
inline constexpr int kLevelM = 0;
inline constexpr int kLevelQ = 3;
inline constexpr int kLevelH = 2;

// Modules per side of the symbol inside the quiet zone.
inline int modules_per_side(const QrImage& image) { return static_cast<int>(image.width / 8) - 8; }
inline int version_of(const QrImage& image) { return (modules_per_side(image) - 17) / 4; }

// Whether the module at column x, row y of the symbol is dark, judged by the
// top-left pixel of its 8 x 8 block.
inline bool dark(const QrImage& image, int x, int y) {
  const auto px = static_cast<std::size_t>((x + 4) * 8);
  const auto py = static_cast<std::size_t>((y + 4) * 8);
  return image.pixels[py * image.width + px] == labelprinter::Rgba{0, 0, 0, 255};
}

// The format information next to the top-left finder pattern.
inline FormatInfo read_format(const QrImage& image) {
  int bits = 0;
  const auto put = [&](int bit, int x, int y) { bits |= (dark(image, x, y) ? 1 : 0) << bit; };
  for (int i = 0; i <= 5; ++i) put(i, 8, i);
  put(6, 8, 7);
  put(7, 8, 8);
  put(8, 7, 8);
  for (int i = 9; i < 15; ++i) put(i, 14 - i, 8);
  const int data = (bits ^ 0x5412) >> 10;
  return {data >> 3, data & 7};
}

// "mailto:" followed by lower-case letters up to `size` bytes: a payload
// whose shortest encoding is a single byte segment.
inline std::string byte_only_payload(std::size_t size) {
  std::string payload = "mailto:";
  for (std::size_t i = 0; payload.size() < size; ++i) payload += static_cast<char>('a' + i % 26);
  payload.resize(size);
  return payload;
}

}  // namespace tovira::qr_test
