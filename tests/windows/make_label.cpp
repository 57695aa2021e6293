// Composes a 50 × 30 mm label for a link and saves it as a PNG: the Windows
// build's QR rendering, label composition and PNG writing in one step, so
// the Wine tests print, and read back, labels the Windows code made.
//
//   make_label OUT.png URI FIRST LAST
#include <cstdio>

#include "label/label.hpp"
#include "labelprinter/path_text.hpp"
#include "labelprinter/png.hpp"
#include "qr/qr_image.hpp"

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: make_label OUT.png URI FIRST LAST\n");
    return 2;
  }
  auto qr = tovira::render_qr(argv[2], tovira::QrBackground::Solid);
  if (!qr) {
    std::fprintf(stderr, "make_label: %s\n", qr.error().c_str());
    return 1;
  }
  const auto label = tovira::compose_m2_label(*qr, tovira::LabelPreset::Mm50x30, argv[3], argv[4]);
  if (auto saved = labelprinter::save_png(labelprinter::path_from_utf8(argv[1]), label, 300); !saved) {
    std::fprintf(stderr, "make_label: %s\n", saved.error().display().c_str());
    return 1;
  }
  return 0;
}
