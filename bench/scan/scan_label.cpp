// Writes one layout of a sample URI of a given length as the printer sees it
// (luma thresholded as the printer does) for the phone-photo check in scan_check.py.
//   scan_label [--fractional] LAYOUT LENGTH OUT.png   prints "MODULES DOTS_PER_MODULE VERDICT"
//   scan_label --print LENGTH                         prints the URI itself
// --fractional draws the whole QR image (symbol and 4 modules of quiet zone)
// scaled to fill the QR square, as the layouts did before whole-dot modules,
// so the two can be compared on the same photos; VERDICT is then "-".
// LAYOUT is "sticker" or a label preset (Mm50x30, Mm40x30, Mm50x70, Mm40x40,
// Mm25x25QrOnly); labels carry the name "Ana Lee". VERDICT is what the print
// panel would do: "ok", "warn" (dense warning) or "refuse"; "-" for the sticker.
// Exit status 0 written, 2 too long for a QR code, 1 error.
#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>

#include "../export/layout_names.hpp"
#include "../export/sample_uris.hpp"
#include "label/label.hpp"
#include "label/label_layout.hpp"
#include "label/sticker.hpp"
#include "labelprinter/encoding.hpp"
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
  const bool fractional = argc == 5 && std::string_view(argv[1]) == "--fractional";
  if (fractional) {
    --argc;
    ++argv;
  }
  if (argc != 4 || !parse_length(argv[2], length)) {
    std::fputs("usage: scan_label [--fractional] LAYOUT LENGTH OUT.png\n", stderr);
    return 1;
  }
  const std::string_view layout = argv[1];
  const auto qr = tovira::render_qr(tovira::bench::uri_of_length(length), tovira::QrBackground::Solid);
  if (!qr) return 2;

  const auto modules = tovira::qr_symbol_modules(qr->width, qr->height);
  if (!modules) return 1;
  // The old drawing: the whole image resized (nearest neighbour) onto the square.
  const auto draw_fractional = [&](labelprinter::RgbaImage& canvas, const tovira::PlacedRect& box) {
    labelprinter::overlay(canvas, labelprinter::resize_nearest(tovira::color_image_to_rgba(*qr), box.width, box.height),
                          box.x, box.y);
    return box.width / double(*modules + 2 * tovira::kQrQuietZoneModules);
  };
  labelprinter::RgbaImage image;
  double dots_per_module = 0;
  std::string verdict = "ok";
  if (layout == "sticker") {
    image = tovira::compose_sticker(*qr);
    dots_per_module = tovira::fit_qr_modules(450, *modules, 75).dots;
    if (fractional) dots_per_module = draw_fractional(image, tovira::PlacedRect{300, 75, 450, 450});
    verdict = "-";  // saved as a PNG, never sent to the label printer
  } else {
    const auto found = tovira::bench::preset_named(layout);
    if (!found) {
      std::fputs("unknown layout\n", stderr);
      return 1;
    }
    const tovira::LabelPreset preset = *found;
    image = tovira::compose_m2_label(*qr, preset, kFirst, kLast);
    const tovira::QrPrintCheck check = tovira::check_qr_print(preset, qr->width, qr->height, kFirst, kLast);
    dots_per_module = check.module_dots;
    verdict = check.density == tovira::QrDensity::Fine    ? "ok"
              : check.density == tovira::QrDensity::Dense ? "warn"
                                                          : "refuse";
    if (fractional) {
      const tovira::LabelLayout plan =
          tovira::plan_m2_label(tovira::load_label_font(), preset, qr->width, qr->height, kFirst, kLast);
      dots_per_module = draw_fractional(image, plan.qr_box);
      verdict = "-";
    }
  }
  const labelprinter::GrayImage gray = labelprinter::to_gray(image);
  const labelprinter::GrayImage bw = labelprinter::printed_dots(gray);
  if (auto saved = labelprinter::save_png(argv[3], labelprinter::to_rgba(bw)); !saved) {
    std::fprintf(stderr, "%s\n", saved.error().display().c_str());
    return 1;
  }
  // render_qr draws 8 pixels per module and 4 modules of quiet zone a side.
  std::printf("%u %.2f %s\n", qr->width / 8 - 8, dots_per_module, verdict.c_str());
  return 0;
}
