/*
 * Moves RGBA images to and from PNG, in memory or on disk, using libspng. Loading reads the whole
 * file and decodes it; saving encodes first and touches the disk only once that has worked.
 * Failures come back as readable text, from libspng or from the system.
 */
#include "labelprinter/png.hpp"

#include <spng.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <memory>
#include <random>
#include <system_error>

namespace labelprinter {
namespace {

struct CtxDeleter {
  void operator()(spng_ctx* ctx) const { spng_ctx_free(ctx); }
};
using Ctx = std::unique_ptr<spng_ctx, CtxDeleter>;

std::string spng_text(int error) { return spng_strerror(error); }

bool has_png_extension(const std::filesystem::path& path) {
  std::string ext = path.extension().string();
  // The parameter is unsigned char because tolower is undefined for negative values, which a plain
  // char can hold for non-ASCII bytes.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext == ".png";
}

// Paths are wide on Windows; the narrow fopen would go through the ANSI code
// page and lose characters outside it.
std::FILE* open_for_writing(const std::filesystem::path& path) {
#ifdef _WIN32
  return ::_wfopen(path.c_str(), L"wb");
#else
  return std::fopen(path.c_str(), "wb");
#endif
}

// Uniquely named sibling of the target, so rename() stays within one file system.
std::filesystem::path temporary_sibling(const std::filesystem::path& target) {
  // One generator per thread, so concurrent saves need no lock around it.
  thread_local std::mt19937_64 random{std::random_device{}()};
  // The suffix takes 22 bytes: a dot, 16 hex digits, ".tmp" and the terminating null.
  char suffix[24];
  std::snprintf(suffix, sizeof suffix, ".%016llx.tmp", static_cast<unsigned long long>(random()));
  std::filesystem::path temp = target;
  temp += suffix;
  return temp;
}

}  // namespace

std::expected<RgbaImage, std::string> decode_png(std::span<const std::uint8_t> bytes) {
  Ctx ctx(spng_ctx_new(0));
  if (!ctx) return std::unexpected(std::string("out of memory"));
  // Chunks whose checksum does not match are used all the same, instead of failing the decode.
  spng_set_crc_action(ctx.get(), SPNG_CRC_USE, SPNG_CRC_USE);
  // The context reads from the caller's bytes without copying them, so they must stay alive until
  // decoding ends.
  if (int e = spng_set_png_buffer(ctx.get(), bytes.data(), bytes.size())) return std::unexpected(spng_text(e));
  spng_ihdr ihdr{};
  if (int e = spng_get_ihdr(ctx.get(), &ihdr)) return std::unexpected(spng_text(e));
  std::size_t size = 0;
  if (int e = spng_decoded_image_size(ctx.get(), SPNG_FMT_RGBA8, &size)) return std::unexpected(spng_text(e));
  RgbaImage image;
  image.width = ihdr.width;
  image.height = ihdr.height;
  image.pixels.resize(size);
  // The TRNS flag turns a transparency chunk into alpha values; without it such images would come
  // out opaque.
  if (int e = spng_decode_image(ctx.get(), image.pixels.data(), size, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS))
    return std::unexpected(spng_text(e));
  return image;
}

std::expected<RgbaImage, std::string> load_png(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::unexpected(std::error_code(errno, std::generic_category()).message());
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return decode_png(bytes);
}

std::expected<std::vector<std::uint8_t>, std::string> encode_png(const RgbaImage& image,
                                                                 std::optional<std::uint32_t> dpi) {
  Ctx ctx(spng_ctx_new(SPNG_CTX_ENCODER));
  if (!ctx) return std::unexpected(std::string("out of memory"));
  spng_set_option(ctx.get(), SPNG_ENCODE_TO_BUFFER, 1);
  // Our images are flat areas of a few colours: "up" filtering alone
  // compresses them about as well as trying every filter, several times faster.
  spng_set_option(ctx.get(), SPNG_FILTER_CHOICE, SPNG_FILTER_CHOICE_UP);
  spng_ihdr ihdr{};
  ihdr.width = image.width;
  ihdr.height = image.height;
  ihdr.bit_depth = 8;
  ihdr.color_type = SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
  if (int e = spng_set_ihdr(ctx.get(), &ihdr)) return std::unexpected(spng_text(e));
  // 203 dpi gives (2030000 + 127) / 254 = 7992 pixels per metre. The final 1 in the chunk sets the
  // unit to the metre.
  if (dpi) {
    // pixels per metre = dpi / 0.0254, rounded
    const auto ppm = static_cast<std::uint32_t>((std::uint64_t{*dpi} * 10000 + 127) / 254);
    spng_phys phys{ppm, ppm, 1};
    if (int e = spng_set_phys(ctx.get(), &phys)) return std::unexpected(spng_text(e));
  }
  // The PNG format flag means the pixels already have the layout the header declares, so the
  // buffer must hold exactly width * height * 4 bytes. Finalizing writes the end chunk.
  if (int e = spng_encode_image(ctx.get(), image.pixels.data(), image.pixels.size(), SPNG_FMT_PNG,
                                SPNG_ENCODE_FINALIZE))
    return std::unexpected(spng_text(e));
  std::size_t length = 0;
  int error = 0;
  // This call hands the buffer over to us: the context will not release it, hence the free after
  // copying.
  void* buffer = spng_get_png_buffer(ctx.get(), &length, &error);
  if (!buffer) return std::unexpected(spng_text(error));
  std::vector<std::uint8_t> bytes(static_cast<std::uint8_t*>(buffer), static_cast<std::uint8_t*>(buffer) + length);
  std::free(buffer);
  return bytes;
}

std::expected<void, std::string> save_png(const std::filesystem::path& path, const RgbaImage& image,
                                          std::optional<std::uint32_t> dpi) {
  if (!has_png_extension(path)) return std::unexpected(std::string("the file name must end in .png"));
  auto bytes = encode_png(image, dpi);
  if (!bytes) return std::unexpected(bytes.error());

  // Writing goes to a temporary file first, so a failed write leaves an existing target as it was.
  const std::filesystem::path temp = temporary_sibling(path);
  std::FILE* file = open_for_writing(temp);
  if (!file) return std::unexpected(std::error_code(errno, std::generic_category()).message());
  const bool written = std::fwrite(bytes->data(), 1, bytes->size(), file) == bytes->size();
  // Saved at once, because fclose may overwrite errno.
  const int write_errno = errno;
  // Buffered data may reach the disk only on closing, so a full disk can show up here after a
  // successful fwrite.
  const bool closed = std::fclose(file) == 0;
  const int close_errno = errno;
  if (!written || !closed) {
    std::error_code ignored;
    std::filesystem::remove(temp, ignored);
    return std::unexpected(std::error_code(written ? close_errno : write_errno, std::generic_category()).message());
  }
  // The target gets its new content only after a complete write and close. Cleanup uses its own
  // error code, so the message still tells why the rename failed.
  std::error_code error;
  std::filesystem::rename(temp, path, error);
  if (error) {
    std::error_code ignored;
    std::filesystem::remove(temp, ignored);
    return std::unexpected(error.message());
  }
  return {};
}

}  // namespace labelprinter
