// Small, deterministic PNG files built chunk by chunk, sound or hostile, so
// the loader's limits can be tried without committing binary fixtures.
#pragma once

#include <zlib.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace labelprinter::testing {

using Bytes = std::vector<std::uint8_t>;

inline void put_be32(Bytes& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

inline Bytes chunk(std::string_view type, const Bytes& data) {
  Bytes out;
  put_be32(out, static_cast<std::uint32_t>(data.size()));
  out.insert(out.end(), type.begin(), type.end());
  out.insert(out.end(), data.begin(), data.end());
  uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type.data()), 4);
  if (!data.empty()) crc = crc32(crc, data.data(), static_cast<uInt>(data.size()));  // zlib gives 0 for no buffer
  put_be32(out, static_cast<std::uint32_t>(crc));
  return out;
}

struct Header {
  std::uint32_t width = 1;
  std::uint32_t height = 1;
  std::uint8_t depth = 8;
  std::uint8_t color = 0;  // 0 gray, 2 RGB, 3 palette, 4 gray+alpha, 6 RGBA
  std::uint8_t interlace = 0;
};

inline Bytes ihdr(const Header& h) {
  Bytes data;
  put_be32(data, h.width);
  put_be32(data, h.height);
  data.insert(data.end(), {h.depth, h.color, 0, 0, h.interlace});
  return chunk("IHDR", data);
}

// zlib stream of `size` bytes produced by `fill` in pieces, so a stream that
// inflates to hundreds of megabytes never exists in memory uncompressed.
inline Bytes deflate_stream(std::size_t size, const std::function<void(std::uint8_t*, std::size_t, std::size_t)>& fill) {
  z_stream z{};
  deflateInit(&z, Z_BEST_COMPRESSION);
  Bytes out;
  std::array<std::uint8_t, 1 << 16> in{};
  std::array<std::uint8_t, 1 << 16> buffer{};
  std::size_t done = 0;
  int flush = Z_NO_FLUSH;
  do {
    const std::size_t piece = std::min(in.size(), size - done);
    fill(in.data(), done, piece);
    done += piece;
    flush = done == size ? Z_FINISH : Z_NO_FLUSH;
    z.next_in = in.data();
    z.avail_in = static_cast<uInt>(piece);
    do {
      z.next_out = buffer.data();
      z.avail_out = static_cast<uInt>(buffer.size());
      deflate(&z, flush);
      out.insert(out.end(), buffer.data(), buffer.data() + (buffer.size() - z.avail_out));
    } while (z.avail_out == 0);
  } while (flush != Z_FINISH);
  deflateEnd(&z);
  return out;
}

inline Bytes deflate_bytes(const Bytes& raw) {
  return deflate_stream(raw.size(), [&](std::uint8_t* to, std::size_t at, std::size_t n) {
    std::copy_n(raw.begin() + static_cast<std::ptrdiff_t>(at), n, to);
  });
}

inline Bytes deflate_zeros(std::size_t size) {
  return deflate_stream(size, [](std::uint8_t* to, std::size_t, std::size_t n) { std::fill_n(to, n, 0); });
}

inline Bytes png(std::initializer_list<Bytes> chunks) {
  Bytes out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  for (const Bytes& c : chunks) out.insert(out.end(), c.begin(), c.end());
  return out;
}

inline Bytes iend() { return chunk("IEND", {}); }

// A gray 8-bit image whose dot (x, y) is sample(x, y), written as raw rows
// (filter 0) or, interlaced, as the seven Adam7 passes.
inline Bytes gray_png(std::uint32_t width, std::uint32_t height, bool interlaced,
                      const std::function<std::uint8_t(std::uint32_t, std::uint32_t)>& sample) {
  Bytes raw;
  const auto pass = [&](std::uint32_t x0, std::uint32_t y0, std::uint32_t dx, std::uint32_t dy) {
    if (x0 >= width || y0 >= height) return;
    for (std::uint32_t y = y0; y < height; y += dy) {
      raw.push_back(0);
      for (std::uint32_t x = x0; x < width; x += dx) raw.push_back(sample(x, y));
    }
  };
  if (interlaced) {
    pass(0, 0, 8, 8);
    pass(4, 0, 8, 8);
    pass(0, 4, 4, 8);
    pass(2, 0, 4, 4);
    pass(0, 2, 2, 4);
    pass(1, 0, 2, 2);
    pass(0, 1, 1, 2);
  } else {
    pass(0, 0, 1, 1);
  }
  return png({ihdr({width, height, 8, 0, static_cast<std::uint8_t>(interlaced)}), chunk("IDAT", deflate_bytes(raw)),
              iend()});
}

}  // namespace labelprinter::testing
