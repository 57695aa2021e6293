// PNG reading and writing (libspng). Failures come back as driver errors,
// never as exceptions: InvalidImage for a file that is not an acceptable PNG
// (its message is the decoder's text or the limit it broke), Transport for
// failures to read or write the file (the file library's text: file_read.hpp,
// file_write.hpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "labelprinter/error.hpp"
#include "labelprinter/raster.hpp"

namespace labelprinter {

// A PNG file may hold at most this many bytes...
inline constexpr std::size_t kMaxPngFileBytes = std::size_t{32} << 20;
// ...and decode to at most this many pixels (a large camera photo), so a
// small file that declares a huge image is refused before any pixel memory
// is taken. Neither side may exceed 65535, which no label comes near either.
inline constexpr std::uint64_t kMaxPngPixels = 32'000'000;
inline constexpr std::uint32_t kMaxPngSide = 65535;

// Decodes any PNG (any colour type, bit depth and interlacing) to 8-bit RGBA.
// Every chunk's checksum up to IEND is verified; of the ancillary chunks only
// transparency (tRNS) is read, so text, colour profiles and the like are
// never inflated and cannot claim memory or time.
[[nodiscard]] Result<RgbaImage> decode_png(std::span<const std::uint8_t> bytes);
// Reads a regular file of at most kMaxPngFileBytes and decodes it.
[[nodiscard]] Result<RgbaImage> load_png(const std::filesystem::path& path);

// Encodes 8-bit RGBA. With dpi set, a pHYs chunk records it (in pixels per
// metre), so image programs print the file at its physical size.
[[nodiscard]] Result<std::vector<std::uint8_t>> encode_png(const RgbaImage& image,
                                                         std::optional<std::uint32_t> dpi = std::nullopt);

// Refuses (as an InvalidImage) a name that does not end in ".png", in any
// letter case.
[[nodiscard]] Result<void> check_png_file_name(const std::filesystem::path& path);

// Writes a PNG with write_file_atomically (file_write.hpp): a failure never
// damages an existing file, and its Transport error carries that function's
// message. A path whose name check_png_file_name refuses is not
// written.
[[nodiscard]] Result<void> save_png(const std::filesystem::path& path, const RgbaImage& image,
                                    std::optional<std::uint32_t> dpi = std::nullopt);

}  // namespace labelprinter
