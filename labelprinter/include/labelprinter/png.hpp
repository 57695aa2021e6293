// PNG reading and writing (libspng). Failures come back as the library's own
// text, never as exceptions.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "labelprinter/raster.hpp"

namespace labelprinter {

// Decodes any PNG (any colour type and bit depth) to 8-bit RGBA.
std::expected<RgbaImage, std::string> decode_png(std::span<const std::uint8_t> bytes);
std::expected<RgbaImage, std::string> load_png(const std::filesystem::path& path);

// Encodes 8-bit RGBA. With dpi set, a pHYs chunk records it (in pixels per
// metre), so image programs print the file at its physical size.
std::expected<std::vector<std::uint8_t>, std::string> encode_png(const RgbaImage& image,
                                                                 std::optional<std::uint32_t> dpi = std::nullopt);

// Writes a PNG so that a failure never damages an existing file: the bytes go
// to a temporary file in the target's folder, which is renamed over the
// target only once complete; on failure it is removed. A path whose name does
// not end in ".png" (any letter case) is refused with an error text.
std::expected<void, std::string> save_png(const std::filesystem::path& path, const RgbaImage& image,
                                          std::optional<std::uint32_t> dpi = std::nullopt);

}  // namespace labelprinter
