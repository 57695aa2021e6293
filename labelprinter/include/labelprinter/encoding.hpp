// From a gray label image to printer raster rows: thresholding into packed
// one-bit rows, run merging, the row packets, and the label sizing helpers.
// Geometry: 300 dots per inch (L mm = L * 300 / 25.4 dots), printhead 567
// dots wide.
#pragma once

#include <cstdint>
#include <utility>
#include <variant>
#include <vector>

#include "labelprinter/commands.hpp"
#include "labelprinter/error.hpp"
#include "labelprinter/packet.hpp"
#include "labelprinter/raster.hpp"

namespace labelprinter {

// Longest run of identical rows one entry may carry.
inline constexpr std::uint8_t kMaxRowRepeat = 200;

// One entry of an encoded raster: `repeat` (1..200) consecutive identical
// rows starting at image row `row`.
struct EncodedRow {
  enum class Kind : std::uint8_t { Bitmap, Empty };

  Kind kind = Kind::Empty;
  std::uint16_t row = 0;
  std::uint8_t repeat = 1;
  // Bitmap only: black dots in one row (not times repeat) and one packed row
  // of padded_width / 8 bytes, MSB = leftmost dot, set bit = black, padding
  // bits 0. Empty rows keep no bytes.
  std::uint16_t black_pixels = 0;
  Bytes data;

  static EncodedRow bitmap(Bytes data, std::uint16_t row, std::uint16_t black_pixels, std::uint8_t repeat = 1) {
    return {Kind::Bitmap, row, repeat, black_pixels, std::move(data)};
  }
  static EncodedRow empty(std::uint16_t row, std::uint8_t repeat = 1) { return {Kind::Empty, row, repeat, 0, {}}; }

  friend bool operator==(const EncodedRow&, const EncodedRow&) = default;
};

// The entries cover rows 0 .. height-1 in order, without gaps or overlaps.
struct EncodedImage {
  std::vector<EncodedRow> rows;
  std::uint16_t width = 0;         // dots
  std::uint16_t padded_width = 0;  // width rounded up to a multiple of 8
  std::uint16_t height = 0;        // rows

  friend bool operator==(const EncodedImage&, const EncodedImage&) = default;
};

// The label a job is for, in millimetres.
struct LabelSize {
  struct Size50x30 {
    friend bool operator==(Size50x30, Size50x30) = default;
  };
  struct Size40x30 {
    friend bool operator==(Size40x30, Size40x30) = default;
  };
  struct Size25x25 {
    friend bool operator==(Size25x25, Size25x25) = default;
  };
  struct Custom {
    std::uint32_t width_mm = 0;
    std::uint32_t height_mm = 0;
    friend bool operator==(Custom, Custom) = default;
  };

  std::variant<Size50x30, Size40x30, Size25x25, Custom> value;

  constexpr LabelSize() = default;
  constexpr LabelSize(Size50x30 v) : value(v) {}
  constexpr LabelSize(Size40x30 v) : value(v) {}
  constexpr LabelSize(Size25x25 v) : value(v) {}
  constexpr LabelSize(Custom v) : value(v) {}

  // (width, height) in millimetres.
  constexpr std::pair<std::uint32_t, std::uint32_t> millimetres() const {
    switch (value.index()) {
      case 0: return {50, 30};
      case 1: return {40, 30};
      case 2: return {25, 25};
      default: {
        const auto& custom = std::get<Custom>(value);
        return {custom.width_mm, custom.height_mm};
      }
    }
  }

  friend bool operator==(const LabelSize&, const LabelSize&) = default;
};

// The largest image encode_gray takes: one row must fit one bitmap-row
// packet (249 bytes, 1992 dots), and row numbers and the height are 16-bit.
inline constexpr std::uint32_t kMaxEncodedWidth = kMaxRowBytes * 8;
inline constexpr std::uint32_t kMaxEncodedHeight = 65535;

// A dot is black when its gray value is strictly below threshold (so
// threshold 0 prints nothing). Rows are merged through merge_or_push. A
// wider or taller image than the limits above is refused (InvalidImage
// "image width 2000 exceeds the 1992 dots a row packet can carry", "image
// height 65536 exceeds 65535 rows") instead of wrapping.
Result<EncodedImage> encode_gray(const GrayImage& image, std::uint8_t threshold);

// Extends the last entry when it is the same kind, (for Bitmap) has the same
// bytes, and its repeat is below 200; otherwise appends `entry`.
void merge_or_push(std::vector<EncodedRow>& rows, EncodedRow entry);

// One print_empty_row / print_bitmap_row packet per entry, in order. A
// bitmap entry whose bytes are not one row of padded_width, or more than a
// packet carries, is refused (InvalidImage "row 3 has 80 bytes, expected 71
// (at most 249)"); no packet then holds a wrapped length.
Result<std::vector<Packet>> row_packets_for_image(const EncodedImage& image);

// Millimetres to dots, each rounded half away from zero (double precision,
// saturated to u32); the width is capped at the printhead (567).
std::pair<std::uint32_t, std::uint32_t> label_pixels(std::uint32_t width_mm, std::uint32_t height_mm);

// Places a picture, shrunk to fit (never enlarged) and centred, on an opaque
// white canvas of the label's size in dots (width capped at 567), and returns
// the canvas in gray. InvalidImage "label dimensions must be non-zero" when
// the label is 0 dots in either direction.
Result<GrayImage> fit_to_label(const RgbaImage& picture, LabelSize size);

}  // namespace labelprinter
