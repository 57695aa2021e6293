/*
 * Rebuilds a page from its row packets and checks them on the way. Both add methods pass through
 * check_position, which compares the row with next_row_ and moves it on; finish then compares
 * next_row_ with the page height. Violations are returned as texts and do not stop the painting,
 * so one packet can report several.
 */
#include "sim/page_builder.hpp"

#include <bit>
#include <string>

namespace labelprinter::sim {

PageBuilder::PageBuilder(std::uint16_t rows, std::uint16_t columns) : image_(columns, rows, 255) {}

std::vector<std::string> PageBuilder::check_position(std::uint16_t row, std::uint8_t count, const char* kind) {
  std::vector<std::string> found;
  if (row != next_row_) {
    found.push_back(std::string(kind) + " row " + std::to_string(row) + " out of order (expected row " +
                    std::to_string(next_row_) + ")");
  }
  if (count == 0) found.push_back(std::string(kind) + " row " + std::to_string(row) + " with repeat 0");
  // For height 240, row 238 with count 5 covers 238..242 and is reported.
  if (std::uint32_t{row} + count > image_.height) {
    found.push_back(std::string(kind) + " rows " + std::to_string(row) + ".." + std::to_string(row + count - 1) +
                    " beyond page height " + std::to_string(image_.height));
  }
  // Follows the packet even when it was out of order, so one skipped row is reported once and not
  // again for each row after it.
  next_row_ = std::uint32_t{row} + count;
  return found;
}

std::vector<std::string> PageBuilder::add_empty_rows(std::uint16_t row, std::uint8_t count) {
  // The page starts white, so nothing needs painting.
  return check_position(row, count, "empty");
}

std::vector<std::string> PageBuilder::add_bitmap_rows(std::uint16_t row, std::uint16_t black_pixels,
                                                      std::uint8_t repeat, std::span<const std::uint8_t> packed) {
  auto found = check_position(row, repeat, "bitmap");
  if (packed.size() != bytes_per_row()) {
    found.push_back("bitmap row " + std::to_string(row) + " has " + std::to_string(packed.size()) +
                    " bytes, expected " + std::to_string(bytes_per_row()));
  }
  std::uint32_t set_bits = 0;
  for (auto byte : packed) set_bits += static_cast<std::uint32_t>(std::popcount(byte));
  if (set_bits != black_pixels) {
    found.push_back("bitmap row " + std::to_string(row) + " states " + std::to_string(black_pixels) +
                    " black pixels, has " + std::to_string(set_bits));
  }
  if (set_bits == 0) found.push_back("bitmap row " + std::to_string(row) + " has no black pixel");

  // Both limits keep the painting inside the image and inside packed, since a packet that failed
  // the checks above is still painted.
  const std::uint32_t last = std::min<std::uint32_t>(std::uint32_t{row} + repeat, image_.height);
  const std::uint32_t width = std::min<std::uint32_t>(image_.width, static_cast<std::uint32_t>(packed.size()) * 8);
  for (std::uint32_t y = row; y < last; ++y) {
    auto* line = image_.pixels.data() + std::size_t{y} * image_.width;
    for (std::uint32_t x = 0; x < width; ++x) {
      // The leftmost pixel is the highest bit: x = 10 tests 0x20 in byte 1.
      if (packed[x / 8] & (0x80u >> (x % 8))) line[x] = 0;
    }
  }
  return found;
}

std::vector<std::string> PageBuilder::finish() const {
  if (next_row_ >= image_.height) return {};
  return {"page ended after " + std::to_string(next_row_) + " of " + std::to_string(image_.height) + " rows"};
}

}  // namespace labelprinter::sim
