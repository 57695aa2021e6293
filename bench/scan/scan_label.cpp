// Writes one layout of a sample URI of a given length as the printer sees it
// (luma thresholded at 128) for the phone-photo check in scan_check.py.
//   scan_label LAYOUT LENGTH OUT.png   prints "MODULES DOTS_PER_MODULE VERDICT"
//   scan_label --print LENGTH          prints the URI itself
// LAYOUT is "sticker" or a label preset (Mm50x30, Mm40x30, Mm50x70, Mm40x40,
// Mm25x25QrOnly); labels carry the name "Ana Lee". VERDICT is what the print
// panel would do: "ok", "warn" (dense warning) or "refuse"; "-" for the sticker.
// Exit status 0 written, 2 too long for a QR code, 1 error.
#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>

#include "../export/sample_uris.hpp"
#include "export/label.hpp"
#include "export/label_layout.hpp"
#include "export/sticker.hpp"
#include "labelprinter/png.hpp"
#include "qr/qr_image.hpp"

namespace {

constexpr std::string_view kFirst = "Ana";
constexpr std::string_view kLast = "Lee";

bool parse_length(std::string_view text, std::size_t& length) {
  return std::from_chars(text.data(), text.data() + text.size(), length).ec == std::errc{};
}

}  // namespace

int main(int argc, char** argv) {
  std::size_t length = 0;
  if (argc == 3 && std::string_view(argv[1]) == "--print") {
    if (!parse_length(argv[2], length)) return 1;
    std::fputs(tovira::bench::uri_of_length(length).c_str(), stdout);
    return 0;
  }
  if (argc != 4 || !parse_length(argv[2], length)) {
    std::fputs("usage: scan_label LAYOUT LENGTH OUT.png\n", stderr);
    return 1;
  }
  const std::string_view layout = argv[1];
  const auto qr = tovira::render_qr(tovira::bench::uri_of_length(length), tovira::QrBackground::Solid);
  if (!qr) return 2;

  labelprinter::RgbaImage image;
  double dots_per_module = 0;
  std::string verdict = "ok";
  if (layout == "sticker") {
    image = tovira::compose_sticker(*qr);
    const auto modules = tovira::qr_symbol_modules(qr->width, qr->height);
    dots_per_module = modules ? tovira::whole_module_dots(450, *modules, 75) : 0;
    verdict = "-";  // saved as a PNG, never sent to the label printer
  } else {
    const std::pair<std::string_view, tovira::LabelPreset> presets[] = {
        {"Mm50x30", tovira::LabelPreset::Mm50x30},
        {"Mm40x30", tovira::LabelPreset::Mm40x30},
        {"Mm50x70", tovira::LabelPreset::Mm50x70},
        {"Mm40x40", tovira::LabelPreset::Mm40x40},
        {"Mm25x25QrOnly", tovira::LabelPreset::Mm25x25QrOnly}};
    bool found = false;
    for (const auto& [name, preset] : presets) {
      if (name != layout) continue;
      found = true;
      image = tovira::compose_m2_label(*qr, preset, kFirst, kLast);
      const tovira::QrPrintCheck check = tovira::check_qr_print(preset, qr->width, qr->height, kFirst, kLast);
      dots_per_module = check.module_dots;
      verdict = check.density == tovira::QrDensity::Fine    ? "ok"
                : check.density == tovira::QrDensity::Dense ? "warn"
                                                            : "refuse";
    }
    if (!found) {
      std::fputs("unknown layout\n", stderr);
      return 1;
    }
  }
  const labelprinter::GrayImage gray = labelprinter::to_gray(image);
  labelprinter::GrayImage bw(gray.width, gray.height);
  for (std::size_t i = 0; i < gray.pixels.size(); ++i) bw.pixels[i] = gray.pixels[i] < 128 ? 0 : 255;
  if (auto saved = labelprinter::save_png(argv[3], labelprinter::to_rgba(bw)); !saved) {
    std::fprintf(stderr, "%s\n", saved.error().c_str());
    return 1;
  }
  // render_qr draws 8 pixels per module and 4 modules of quiet zone a side.
  std::printf("%u %.2f %s\n", qr->width / 8 - 8, dots_per_module, verdict.c_str());
  return 0;
}
