// Rebuilds one printed page from its row packets and checks each of them
// against the page geometry: rows must arrive in order without gaps or
// overlaps, a bitmap row must be exactly one packed row long, and its stated
// black-pixel count must match the bits that are set.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "labelprinter/raster.hpp"

namespace labelprinter::sim {

class PageBuilder {
 public:
  // A white page of `rows` x `columns` dots.
  PageBuilder(std::uint16_t rows, std::uint16_t columns);

  // Each returns the violations found (empty when the packet is sound). Rows
  // that fall outside the page are dropped; the rest are still painted.
  std::vector<std::string> add_empty_rows(std::uint16_t row, std::uint8_t count);
  std::vector<std::string> add_bitmap_rows(std::uint16_t row, std::uint16_t black_pixels, std::uint8_t repeat,
                                           std::span<const std::uint8_t> packed);
  // Call at page end: a violation when rows are still missing.
  std::vector<std::string> finish() const;

  // 0 black, 255 white; `columns` wide and `rows` high.
  const GrayImage& image() const { return image_; }
  std::uint32_t bytes_per_row() const { return (image_.width + 7) / 8; }

 private:
  std::vector<std::string> check_position(std::uint16_t row, std::uint8_t count, const char* kind);

  GrayImage image_;
  std::uint32_t next_row_ = 0;  // the row the next packet must start at
};

}  // namespace labelprinter::sim
