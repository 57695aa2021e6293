#include "labelprinter/png.hpp"

#include "labelprinter/file_read.hpp"
#include "labelprinter/file_write.hpp"
#include "labelprinter/path_text.hpp"

#include <spng.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <memory>
#include <system_error>
#include <utility>

namespace labelprinter {
namespace {

struct CtxDeleter {
  void operator()(spng_ctx* ctx) const { spng_ctx_free(ctx); }
};
using Ctx = std::unique_ptr<spng_ctx, CtxDeleter>;

// What the text, profile and other ancillary chunks may hold in total.
constexpr std::size_t kMaxAncillaryBytes = std::size_t{1} << 20;

std::uint32_t be32(std::span<const std::uint8_t> bytes, std::size_t at) {
  return std::uint32_t{bytes[at]} << 24 | std::uint32_t{bytes[at + 1]} << 16 | std::uint32_t{bytes[at + 2]} << 8 |
         bytes[at + 3];
}

// The PNG checksum (CRC-32, reflected polynomial 0xEDB88320).
std::uint32_t crc32(std::span<const std::uint8_t> bytes) {
  static const auto table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  std::uint32_t c = 0xFFFFFFFFu;
  for (std::uint8_t byte : bytes) c = table[(c ^ byte) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

// Walks the chunks after the signature up to IEND: each must lie within the
// file and carry a matching checksum.
std::optional<std::string> damaged_chunks(std::span<const std::uint8_t> bytes) {
  std::size_t at = 8;
  for (;;) {
    if (bytes.size() - at < 12) return "the file is truncated";
    const std::uint32_t length = be32(bytes, at);
    if (length > bytes.size() - at - 12) return "the file is truncated";
    const auto typed = bytes.subspan(at + 4, std::size_t{length} + 4);
    if (crc32(typed) != be32(bytes, at + 8 + length)) return "damaged file (a chunk checksum does not match)";
    if (std::equal(typed.begin(), typed.begin() + 4, "IEND")) return std::nullopt;
    at += std::size_t{length} + 12;
  }
}

// The chunks decoding needs: the critical ones (upper-case first letter, so
// an unknown critical chunk still reaches the decoder, which refuses it) and
// tRNS for transparency.
bool needed_for_pixels(std::span<const std::uint8_t> type) {
  return (type[0] & 0x20) == 0 || std::equal(type.begin(), type.end(), "tRNS");
}

// The file without the chunks needed_for_pixels rejects, or nothing when
// it has none of them. The decoder would otherwise inflate every compressed
// text chunk in full, however little of it it keeps. Expects a file that
// damaged_chunks accepted.
std::optional<std::vector<std::uint8_t>> without_extra_chunks(std::span<const std::uint8_t> bytes) {
  std::optional<std::vector<std::uint8_t>> kept;
  for (std::size_t at = 8, end = 0; at < bytes.size(); at = end) {
    end = at + 12 + be32(bytes, at);
    const auto type = bytes.subspan(at + 4, 4);
    if (!needed_for_pixels(type)) {
      if (!kept) kept.emplace(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
    } else if (kept) {
      kept->insert(kept->end(), bytes.begin() + static_cast<std::ptrdiff_t>(at),
                   bytes.begin() + static_cast<std::ptrdiff_t>(end));
    }
    if (std::equal(type.begin(), type.end(), "IEND")) break;  // what follows is never read
  }
  return kept;
}

// Width and height from the header chunk, which must come first.
std::optional<std::pair<std::uint32_t, std::uint32_t>> declared_size(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < 24 || !std::equal(bytes.begin() + 12, bytes.begin() + 16, "IHDR")) return std::nullopt;
  return std::pair(be32(bytes, 16), be32(bytes, 20));
}

NiimbotError spng_error(int error) { return NiimbotError::invalid_image(spng_strerror(error)); }

// Reading or writing the file failed: a Transport error with the file
// library's text, as every other system failure of the driver.
NiimbotError file_failure(const FileError& error) { return NiimbotError::transport(error.message()); }

bool has_png_extension(const std::filesystem::path& path) {
  std::string ext = path_to_utf8(path.extension());
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext == ".png";
}

}  // namespace

Result<RgbaImage> decode_png(std::span<const std::uint8_t> bytes) {
  static constexpr std::uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (bytes.size() < sizeof kSignature || !std::equal(std::begin(kSignature), std::end(kSignature), bytes.begin()))
    return fail(NiimbotError::invalid_image("not a PNG image"));
  // The decoder stops reading once it has every pixel, so it never sees the
  // checksums of what follows; a damaged file is refused whole here instead.
  if (auto damage = damaged_chunks(bytes)) return fail(NiimbotError::invalid_image(*damage));
  // Checked here rather than through the decoder's own limits, whose text
  // does not say what is wrong with the file.
  if (auto size = declared_size(bytes); size && std::uint64_t{size->first} * size->second > kMaxPngPixels) {
    return fail(NiimbotError::invalid_image("image of " + std::to_string(size->first) + " x " +
                                            std::to_string(size->second) + " pixels is larger than the limit of " +
                                            std::to_string(kMaxPngPixels) + " pixels"));
  }
  Ctx ctx(spng_ctx_new(0));
  if (!ctx) return fail(NiimbotError::invalid_image("out of memory"));
  spng_set_crc_action(ctx.get(), SPNG_CRC_ERROR, SPNG_CRC_ERROR);
  spng_set_image_limits(ctx.get(), kMaxPngSide, kMaxPngSide);
  // No chunk may be longer than a file we accept, and what ancillary chunks
  // remain may not keep more than a little memory between them.
  spng_set_chunk_limits(ctx.get(), kMaxPngFileBytes, kMaxAncillaryBytes);
  spng_set_option(ctx.get(), SPNG_KEEP_UNKNOWN_CHUNKS, 0);
  const auto kept = without_extra_chunks(bytes);
  const std::span<const std::uint8_t> decoded = kept ? std::span<const std::uint8_t>(*kept) : bytes;
  if (int e = spng_set_png_buffer(ctx.get(), decoded.data(), decoded.size())) return fail(spng_error(e));
  spng_ihdr ihdr{};
  if (int e = spng_get_ihdr(ctx.get(), &ihdr)) return fail(spng_error(e));
  std::size_t size = 0;
  if (int e = spng_decoded_image_size(ctx.get(), SPNG_FMT_RGBA8, &size)) return fail(spng_error(e));
  RgbaImage image;
  image.width = ihdr.width;
  image.height = ihdr.height;
  image.pixels.resize(size);
  if (int e = spng_decode_image(ctx.get(), image.pixels.data(), size, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS))
    return fail(spng_error(e));
  return image;
}

Result<RgbaImage> load_png(const std::filesystem::path& path) {
  auto bytes = read_regular_file(path, kMaxPngFileBytes);
  if (!bytes) return fail(file_failure(bytes.error()));
  return decode_png(*bytes);
}

Result<std::vector<std::uint8_t>> encode_png(const RgbaImage& image, std::optional<std::uint32_t> dpi) {
  Ctx ctx(spng_ctx_new(SPNG_CTX_ENCODER));
  if (!ctx) return fail(NiimbotError::invalid_image("out of memory"));
  spng_set_option(ctx.get(), SPNG_ENCODE_TO_BUFFER, 1);
  // Our images are flat areas of a few colours: "up" filtering alone
  // compresses them about as well as trying every filter, several times faster.
  spng_set_option(ctx.get(), SPNG_FILTER_CHOICE, SPNG_FILTER_CHOICE_UP);
  spng_ihdr ihdr{};
  ihdr.width = image.width;
  ihdr.height = image.height;
  ihdr.bit_depth = 8;
  ihdr.color_type = SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
  if (int e = spng_set_ihdr(ctx.get(), &ihdr)) return fail(spng_error(e));
  if (dpi) {
    // pixels per metre = dpi / 0.0254, rounded
    const auto ppm = static_cast<std::uint32_t>((std::uint64_t{*dpi} * 10000 + 127) / 254);
    spng_phys phys{ppm, ppm, 1};
    if (int e = spng_set_phys(ctx.get(), &phys)) return fail(spng_error(e));
  }
  if (int e = spng_encode_image(ctx.get(), image.pixels.data(), image.pixels.size(), SPNG_FMT_PNG,
                                SPNG_ENCODE_FINALIZE))
    return fail(spng_error(e));
  std::size_t length = 0;
  int error = 0;
  void* buffer = spng_get_png_buffer(ctx.get(), &length, &error);
  if (!buffer) return fail(spng_error(error));
  std::vector<std::uint8_t> bytes(static_cast<std::uint8_t*>(buffer), static_cast<std::uint8_t*>(buffer) + length);
  std::free(buffer);
  return bytes;
}

Result<void> check_png_file_name(const std::filesystem::path& path) {
  if (!has_png_extension(path)) return fail(NiimbotError::invalid_image("the file name must end in .png"));
  return {};
}

Result<void> save_png(const std::filesystem::path& path, const RgbaImage& image, std::optional<std::uint32_t> dpi) {
  if (auto named = check_png_file_name(path); !named) return named;
  auto bytes = encode_png(image, dpi);
  if (!bytes) return fail(bytes.error());
  if (auto written = write_file_atomically(path, *bytes); !written) return fail(file_failure(written.error()));
  return {};
}

}  // namespace labelprinter
