// Renders names as the label printer prints them, at a range of name sizes,
// for bench/label/name_readability.sh to read back with Tesseract.
//
// Reads lines "LANGUAGE <tab> NAME" from standard input. For each name and
// each size (text size in dots at 300 dpi, ascender to descender of the
// label font, as the label layouts set it) it shapes the name once, draws it
// on one line into a white raster, reduces it to printed dots at the
// printer's threshold, cuts out its ink with a white border and writes
// OUT_DIR/<index>-<size>.png at the printer's own resolution (no
// enlargement), and a manifest line "LANGUAGE <tab> SIZE <tab> FILE <tab> NAME".
//
// usage: label_name_render OUT_DIR SIZE...
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "label/ink_bounds.hpp"
#include "label/text.hpp"
#include "labelprinter/encoding.hpp"
#include "labelprinter/png.hpp"
#include "labelprinter/raster.hpp"

namespace {

// Written plainly: these are scratch files, they need no durable save.
bool write_png(const std::filesystem::path& path, const labelprinter::RgbaImage& image, std::uint32_t dpi) {
  const auto bytes = labelprinter::encode_png(image, dpi);
  if (!bytes) return false;
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()));
  return file.good();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: label_name_render OUT_DIR SIZE...\n");
    return 2;
  }
  const std::filesystem::path out = argv[1];
  std::filesystem::create_directories(out);
  std::vector<float> sizes;
  for (int i = 2; i < argc; ++i) sizes.push_back(std::strtof(argv[i], nullptr));
  const tovira::TextFonts fonts(tovira::load_label_font(), &tovira::fonts::system_font_finder());
  std::ofstream manifest(out / "manifest.tsv", std::ios::binary);
  std::string row;
  for (int index = 0; std::getline(std::cin, row); ++index) {
    const auto tab = row.find('\t');
    if (tab == std::string::npos) continue;
    const std::string language = row.substr(0, tab), name = row.substr(tab + 1);
    const tovira::ShapedName shaped = tovira::shape_name(fonts, name);  // once, for every size
    for (const float size : sizes) {
      constexpr float kRoom = 40.0f;
      const float width = tovira::shaped_width(fonts, shaped, size);
      labelprinter::RgbaImage line(static_cast<std::uint32_t>(width + 3 * size + 2 * kRoom),
                                   static_cast<std::uint32_t>(3 * size + 2 * kRoom));
      const float x = kRoom + size, y = kRoom + size + tovira::ascender_at(fonts, size);
      tovira::draw_shaped(line, fonts, shaped.line, size, x, y);
      const auto ink = tovira::shaped_ink(fonts, shaped, size, x, y);
      if (!ink) continue;
      const labelprinter::RgbaImage dots =
          labelprinter::to_rgba(labelprinter::printed_dots(labelprinter::to_gray(line)));
      constexpr std::int64_t kBorder = 16;
      labelprinter::RgbaImage cut(static_cast<std::uint32_t>(ink->width() + 2 * kBorder),
                                  static_cast<std::uint32_t>(ink->height() + 2 * kBorder));
      labelprinter::overlay(cut, dots, kBorder - ink->x0, kBorder - ink->y0);
      const std::string file = std::to_string(index) + "-" + std::to_string(static_cast<int>(size)) + ".png";
      if (!write_png(out / file, cut, 300)) {
        std::fprintf(stderr, "label_name_render: could not write %s\n", file.c_str());
        return 1;
      }
      manifest << language << '\t' << size << '\t' << file << '\t' << name << '\n';
    }
  }
  return 0;
}
