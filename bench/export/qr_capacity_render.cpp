// Writes one layout of a sample URI of a given length as a black-and-white
// PNG (thresholded as the printer sees it), for qr_capacity.sh.
//   qr_capacity_render LAYOUT LENGTH OUT.png
//   qr_capacity_render --print LENGTH      (prints the URI itself)
// LAYOUT is "sticker" or a label preset (Mm50x30, Mm40x30, Mm50x70, Mm40x40,
// Mm25x25QrOnly). Exit status 0 written, 2 too long for a QR code, 1 error.
#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>

#include "label/label.hpp"
#include "label/sticker.hpp"
#include "labelprinter/encoding.hpp"
#include "labelprinter/png.hpp"
#include "qr/qr_image.hpp"
#include "layout_names.hpp"
#include "sample_uris.hpp"

int main(int argc, char** argv) {
  if (argc == 3 && std::string_view(argv[1]) == "--print") {
    std::size_t length = 0;
    const std::string_view text = argv[2];
    if (std::from_chars(text.data(), text.data() + text.size(), length).ec != std::errc{}) return 1;
    std::fputs(tovira::bench::uri_of_length(length).c_str(), stdout);
    return 0;
  }
  if (argc != 4) {
    std::fputs("usage: qr_capacity_render LAYOUT LENGTH OUT.png\n", stderr);
    return 1;
  }
  const std::string_view layout = argv[1];
  const std::string_view length_text = argv[2];
  std::size_t length = 0;
  if (std::from_chars(length_text.data(), length_text.data() + length_text.size(), length).ec != std::errc{}) {
    std::fputs("bad length\n", stderr);
    return 1;
  }
  const auto qr = tovira::render_qr(tovira::bench::uri_of_length(length), tovira::QrBackground::Solid);
  if (!qr) return 2;

  labelprinter::RgbaImage image;
  if (layout == "sticker") {
    image = tovira::compose_sticker(*qr);
  } else {
    const auto preset = tovira::bench::preset_named(layout);
    if (!preset) {
      std::fputs("unknown layout\n", stderr);
      return 1;
    }
    image = tovira::compose_m2_label(*qr, *preset, "Ana", "Lee");
  }
  const labelprinter::GrayImage gray = labelprinter::to_gray(image);
  const labelprinter::GrayImage bw = labelprinter::printed_dots(gray);
  if (auto saved = labelprinter::save_png(argv[3], labelprinter::to_rgba(bw)); !saved) {
    std::fprintf(stderr, "%s\n", saved.error().display().c_str());
    return 1;
  }
  std::printf("%zu\n", tovira::bench::uri_of_length(length).size());
  return 0;
}
