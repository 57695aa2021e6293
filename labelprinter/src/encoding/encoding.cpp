/*
 * Turns a picture into row packets. fit_to_label scales it, centres it on a white canvas and makes
 * it gray; encode_gray thresholds the gray into packed rows, folding equal neighbours into one
 * repeated entry; row_packets_for_image then makes one packet per entry. An entry holds its first
 * row's number and a repeat count, so rows have to be added top to bottom without gaps.
 */
#include "labelprinter/encoding.hpp"

#include <algorithm>
#include <string>

#include "labelprinter/commands.hpp"
#include "labelprinter/numeric.hpp"

namespace labelprinter {
namespace {

std::uint32_t mm_to_dots(std::uint32_t mm) {
  // The product is taken in double, so a huge millimetre value cannot wrap as it would in 32-bit
  // integers.
  return round_saturating<std::uint32_t>(mm * double(kDotsPerInch) / kMillimetresPerInch);
}

// Floor division, so a picture larger than the canvas is centred correctly.
std::int64_t half_rounded_down(std::int64_t value) { return value >= 0 ? value / 2 : -((-value + 1) / 2); }

}  // namespace

Result<EncodedImage> encode_gray(const GrayImage& image, std::uint8_t threshold) {
  // Row numbers, the width and the height travel as 16-bit fields, and one
  // row must fit one packet: refuse rather than wrap.
  if (image.width > kMaxEncodedWidth) {
    return fail(NiimbotError::invalid_image("image width " + std::to_string(image.width) + " exceeds the " +
                                            std::to_string(kMaxEncodedWidth) + " dots a row packet can carry"));
  }
  if (image.height > kMaxEncodedHeight) {
    return fail(NiimbotError::invalid_image("image height " + std::to_string(image.height) + " exceeds " +
                                            std::to_string(kMaxEncodedHeight) + " rows"));
  }
  // Rounded up to whole bytes: a width of 567 takes 71 bytes and pads to 568 dots, the extra bit
  // staying 0 (white).
  const std::size_t bytes_per_row = (std::size_t{image.width} + 7) / 8;
  EncodedImage out;
  out.width = static_cast<std::uint16_t>(image.width);
  out.padded_width = static_cast<std::uint16_t>(bytes_per_row * 8);
  out.height = static_cast<std::uint16_t>(image.height);

  // One scratch row; only non-empty rows get bytes of their own.
  Bytes packed(bytes_per_row, 0);
  for (std::uint32_t y = 0; y < image.height; ++y) {
    const auto row_index = static_cast<std::uint16_t>(y);
    const std::uint8_t* gray = image.pixels.data() + std::size_t{y} * image.width;
    // The bits below are only ever set, so without this clearing the black dots of earlier rows
    // would carry over.
    std::fill(packed.begin(), packed.end(), std::uint8_t{0});
    std::uint32_t black = 0;
    for (std::uint32_t x = 0; x < image.width; ++x) {
      if (gray[x] < threshold) {
        // The leftmost pixel is the highest bit: x = 10 sets 0x20 in packed[1]. Black is strictly
        // below the threshold, so a threshold of 0 leaves every row empty.
        packed[x / 8] |= static_cast<std::uint8_t>(0x80u >> (x % 8));
        ++black;
      }
    }
    if (black == 0) {
      merge_or_push(out.rows, EncodedRow::empty(row_index));
    } else {
      merge_or_push(out.rows, EncodedRow::bitmap(packed, row_index, static_cast<std::uint16_t>(black)));
    }
  }
  return out;
}

void merge_or_push(std::vector<EncodedRow>& rows, EncodedRow entry) {
  if (!rows.empty()) {
    EncodedRow& last = rows.back();
    // Row numbers are not compared. Equal rows 4, 5 and 6 become one entry that keeps row 4, its
    // repeat raised twice; at kMaxRowRepeat a new entry starts with its own row number.
    const bool same = last.kind == entry.kind && (last.kind == EncodedRow::Kind::Empty || last.data == entry.data);
    if (same && last.repeat < kMaxRowRepeat) {
      ++last.repeat;
      return;
    }
  }
  rows.push_back(std::move(entry));
}

Result<std::vector<Packet>> row_packets_for_image(const EncodedImage& image) {
  const std::size_t row_bytes = std::size_t{image.padded_width} / 8;
  std::vector<Packet> packets;
  packets.reserve(image.rows.size());
  for (const EncodedRow& entry : image.rows) {
    // Catches an image whose row data disagrees with its padded width. One bad row fails the whole
    // call, so no partial packet list gets out.
    if (entry.kind == EncodedRow::Kind::Bitmap && (entry.data.size() != row_bytes || row_bytes > kMaxRowBytes)) {
      return fail(NiimbotError::invalid_image("row " + std::to_string(entry.row) + " has " +
                                              std::to_string(entry.data.size()) + " bytes, expected " +
                                              std::to_string(row_bytes) + " (at most " +
                                              std::to_string(kMaxRowBytes) + ")"));
    }
    if (entry.kind == EncodedRow::Kind::Empty) {
      packets.push_back(builder::print_empty_row(entry.row, entry.repeat));
    } else {
      packets.push_back(builder::print_bitmap_row(entry.row, entry.black_pixels, entry.repeat, entry.data));
    }
  }
  return packets;
}

std::pair<std::uint32_t, std::uint32_t> label_pixels(std::uint32_t width_mm, std::uint32_t height_mm) {
  return {std::min(mm_to_dots(width_mm), kPrintheadDots), mm_to_dots(height_mm)};
}

Result<GrayImage> fit_to_label(const RgbaImage& picture, LabelSize size) {
  const auto [width_mm, height_mm] = size.millimetres();
  const std::uint32_t width = mm_to_dots(width_mm);
  const std::uint32_t height = mm_to_dots(height_mm);
  if (width == 0 || height == 0) return fail(NiimbotError::invalid_image("label dimensions must be non-zero"));

  const std::uint32_t cw = std::min(width, kPrintheadDots);
  const std::uint32_t ch = height;
  RgbaImage canvas(cw, ch, kOpaqueWhite);

  // Scale and new size in single precision: in double a few sizes round to
  // a different dot. A picture side of 0 gives an infinite ratio, which the
  // min() discards (the canvas sides are never 0 here).
  const float scale_w = static_cast<float>(cw) / static_cast<float>(picture.width);
  const float scale_h = static_cast<float>(ch) / static_cast<float>(picture.height);
  // The smaller ratio keeps the whole picture in view, and the cap of 1 means it is never
  // enlarged. A 400 x 300 picture on a 200 x 300 canvas has ratios 0.5 and 1, so it becomes 200 x
  // 150, placed 75 rows down.
  const float scale = std::min(std::min(scale_w, scale_h), 1.0f);
  const auto nw = round_saturating<std::uint32_t>(static_cast<float>(picture.width) * scale);
  const auto nh = round_saturating<std::uint32_t>(static_cast<float>(picture.height) * scale);

  const RgbaImage resized = resize_nearest(picture, nw, nh);
  overlay(canvas, resized, half_rounded_down(std::int64_t{cw} - nw), half_rounded_down(std::int64_t{ch} - nh));
  // Gray conversion ignores alpha, so it has to come after blending onto white; transparent areas
  // then turn white instead of showing their hidden colour.
  return to_gray(canvas);
}

}  // namespace labelprinter
