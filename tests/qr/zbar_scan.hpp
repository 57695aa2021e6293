// Reading QR codes back with zbar, as a phone's reader would, from an image
// reduced to black and white at 128 as the printer reduces it.
#pragma once

#include <zbar.h>

#include <filesystem>
#include <string>
#include <vector>

#include "labelprinter/png.hpp"
#include "labelprinter/raster.hpp"

namespace tovira::qr_test {

// Every QR code zbar finds, in the order it reports them.
inline std::vector<std::string> scan_qr_codes(const labelprinter::RgbaImage& image) {
  const labelprinter::GrayImage gray = labelprinter::to_gray(image);
  std::vector<unsigned char> bw(gray.pixels.size());
  for (std::size_t i = 0; i < bw.size(); ++i) bw[i] = gray.pixels[i] < 128 ? 0 : 255;

  zbar::ImageScanner scanner;
  scanner.set_config(zbar::ZBAR_NONE, zbar::ZBAR_CFG_ENABLE, 0);
  scanner.set_config(zbar::ZBAR_QRCODE, zbar::ZBAR_CFG_ENABLE, 1);
  zbar::Image frame(gray.width, gray.height, "Y800", bw.data(), bw.size());
  scanner.scan(frame);
  std::vector<std::string> found;
  for (auto symbol = frame.symbol_begin(); symbol != frame.symbol_end(); ++symbol) found.push_back(symbol->get_data());
  return found;
}

// The same for a PNG file; a file that does not load gives one entry saying so.
inline std::vector<std::string> scan_qr_codes(const std::filesystem::path& png) {
  auto image = labelprinter::load_png(png);
  if (!image) return {"<not a PNG: " + image.error().message() + ">"};
  return scan_qr_codes(*image);
}

}  // namespace tovira::qr_test
