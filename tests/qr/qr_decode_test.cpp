// Decoding rendered symbols with an independent reader (zbar), from the PNG
// file the export would write.
#include <gtest/gtest.h>
#include <zbar.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "labelprinter/png.hpp"
#include "mailto_fixture.hpp"
#include "qr/qr_image.hpp"

namespace tovira {
namespace {

// Holds a directory named after the process id, so test processes running at the same time don't
// overwrite each other's PNG. Two instances alive in one process would share the path, and the
// first one destroyed would delete the other's files.
class TempDir {
 public:
  TempDir() : path_(std::filesystem::temp_directory_path() / ("tovira-qr-test-" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(path_);
  }
  ~TempDir() { std::filesystem::remove_all(path_); }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

labelprinter::RgbaImage to_raster(const QrImage& image) {
  labelprinter::RgbaImage raster(image.width, image.height);
  // Pixel i fills bytes i * 4 to i * 4 + 3: in a 232-pixel-wide image, the first pixel of the
  // second row, i = 232, starts at byte 928.
  for (std::size_t i = 0; i < image.pixels.size(); ++i) {
    std::copy(image.pixels[i].begin(), image.pixels[i].end(), raster.pixels.begin() + static_cast<long>(i * 4));
  }
  return raster;
}

// Every QR symbol zbar finds, as raw bytes. Transparent pixels count as
// white, the way a viewer shows them on paper.
std::vector<std::string> decode_all(const labelprinter::RgbaImage& raster) {
  std::vector<unsigned char> gray(std::size_t{raster.width} * raster.height);
  for (std::size_t i = 0; i < gray.size(); ++i) {
    const std::uint8_t* p = raster.pixels.data() + i * 4;
    // Alpha must be tested first: a transparent pixel is stored as 0, 0, 0, 0, so its red byte
    // alone would read as black, just like a dark module. Red can stand for gray because the
    // symbols are black and white.
    gray[i] = p[3] == 0 ? 255 : p[0];
  }
  zbar::zbar_image_scanner_t* scanner = zbar::zbar_image_scanner_create();
  // ZBAR_NONE applies the setting to all symbologies, so this must come before QR is enabled; the
  // other way round would switch QR off too.
  zbar::zbar_image_scanner_set_config(scanner, zbar::ZBAR_NONE, zbar::ZBAR_CFG_ENABLE, 0);
  zbar::zbar_image_scanner_set_config(scanner, zbar::ZBAR_QRCODE, zbar::ZBAR_CFG_ENABLE, 1);
  zbar::zbar_image_scanner_set_config(scanner, zbar::ZBAR_QRCODE, zbar::ZBAR_CFG_BINARY, 1);
  zbar::zbar_image_t* image = zbar::zbar_image_create();
  zbar::zbar_image_set_format(image, zbar_fourcc('Y', '8', '0', '0'));
  zbar::zbar_image_set_size(image, raster.width, raster.height);
  // The null cleanup handler leaves the buffer owned by gray, which must outlive the scan.
  zbar::zbar_image_set_data(image, gray.data(), gray.size(), nullptr);
  zbar::zbar_scan_image(scanner, image);
  std::vector<std::string> found;
  for (const zbar::zbar_symbol_t* symbol = zbar::zbar_image_first_symbol(image); symbol != nullptr;
       symbol = zbar::zbar_symbol_next(symbol)) {
    // Copies by explicit length while the image, which owns the symbols, still exists.
    found.emplace_back(zbar::zbar_symbol_get_data(symbol), zbar::zbar_symbol_get_data_length(symbol));
  }
  zbar::zbar_image_destroy(image);
  zbar::zbar_image_scanner_destroy(scanner);
  return found;
}

// A failed step records a test failure and ends in an empty list, which can't equal the
// one-payload list the callers expect.
std::vector<std::string> decode_through_png(const std::string& payload, QrBackground background,
                                            const TempDir& dir) {
  auto image = render_qr(payload, background);
  EXPECT_TRUE(image.has_value()) << (image ? "" : image.error());
  if (!image) return {};
  const auto file = dir.path() / "tovira-qr.png";
  const auto saved = labelprinter::save_png(file, to_raster(*image));
  EXPECT_TRUE(saved.has_value()) << (saved ? "" : saved.error().display());
  auto loaded = labelprinter::load_png(file);
  EXPECT_TRUE(loaded.has_value()) << (loaded ? "" : loaded.error().display());
  return loaded ? decode_all(*loaded) : std::vector<std::string>{};
}

TEST(QrDecode, RecordsDecodeToThePayload) {
  TempDir dir;
  const std::string realistic = qr_test::realistic_mailto();
  ASSERT_GT(realistic.size(), 400u);
  ASSERT_LT(realistic.size(), 900u);  // level M
  const std::string payloads[] = {
      "mailto:?to=pd&subject=Ana%20Lee%203%2F7%2F25&body=Ana%20Lee%0Agoes%20by%3A%20Annie",
      realistic,
  };
  for (const std::string& payload : payloads) {
    for (const QrBackground background : {QrBackground::Solid, QrBackground::Transparent}) {
      // Comparing whole lists also fails if zbar reports a second symbol.
      EXPECT_EQ(decode_through_png(payload, background, dir), std::vector<std::string>{payload});
    }
  }
}

TEST(QrDecode, LongUriAtLevelLDecodesToThePayload) {
  TempDir dir;
  // Long notes: mixed case, digits and escapes, well past the level-M limit.
  std::string notes;
  // Stops after 19 lines at 1321 bytes. Each line has 18 escaped bytes that grow by two, so the
  // encoded body is 1321 + 19 * 36 = 2005 bytes.
  for (int i = 1; notes.size() < 1300; ++i) {
    notes += "Note " + std::to_string(i) + ": Takes 5 ml ALBUTEROL at 08:00, call Dr. Patel (503) 555-01" +
             std::to_string(10 + i) + "\n";
  }
  const std::string payload = qr_test::mailto_uri("Mateo Díaz-Ruiz 12/1/26", notes);
  ASSERT_GT(payload.size(), 1900u);
  EXPECT_EQ(decode_through_png(payload, QrBackground::Solid, dir), std::vector<std::string>{payload});
}

}  // namespace
}  // namespace tovira
