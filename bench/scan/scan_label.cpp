// Writes one layout of a sample URI of a given length as the printer sees it
// (luma thresholded as the printer does) for the phone-photo check in scan_check.py.
//   scan_label [--draw HOW] LAYOUT LENGTH OUT.png
//       prints "MODULES SCALED WHOLE SHRINK DOTS VERDICT X Y W H"
//   scan_label --print LENGTH                         prints the URI itself
// HOW says how the code goes into its square:
//   program  as the program draws it now (the default)
//   before   as it was drawn before whole dots were allowed to shrink the
//            symbol: whole dots only where they were not smaller than the
//            scaled image, or 8 dots or more
//   whole    always in whole dots (whole_module_dots)
//   scaled   always the whole image (symbol and 4 modules of quiet zone)
//            scaled to fill the square, modules of mixed widths
// LAYOUT is "sticker" or a label preset (Mm50x30, Mm40x30, Mm50x70, Mm40x40,
// Mm25x25QrOnly); labels carry the name "Ana Lee". SCALED is the module size
// of the scaled image, WHOLE the whole-dot size, SHRINK 1 - WHOLE / SCALED,
// DOTS what was drawn. VERDICT is the decision for the drawing ("ok",
// "warn", "refuse"): the program's for "program", the thresholds of the time
// (refusal below 2, warning below 5; none for the sticker: "-") for
// "before", and "-" for "whole" and "scaled". X Y W H is the code's square.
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
// White the layouts keep around the code's square: 10 dots on labels, the
// rest of the sticker's height on the sticker.
constexpr std::uint32_t kLabelMargin = 10;
constexpr std::uint32_t kStickerMargin = 75;

bool parse_length(std::string_view text, std::size_t& length) {
  return std::from_chars(text.data(), text.data() + text.size(), length).ec == std::errc{};
}

std::string verdict_of(const tovira::QrPrintCheck& check) {
  switch (check.density) {
    case tovira::QrDensity::Fine: return "ok";
    case tovira::QrDensity::Dense: return "warn";
    case tovira::QrDensity::TooDense: return "refuse";
  }
  return "?";
}

}  // namespace

int main(int argc, char** argv) {
  std::size_t length = 0;
  if (argc == 3 && std::string_view(argv[1]) == "--print") {
    if (!parse_length(argv[2], length)) return 1;
    std::fputs(tovira::bench::uri_of_length(length).c_str(), stdout);
    return 0;
  }
  std::string_view how = "program";
  if (argc == 6 && std::string_view(argv[1]) == "--draw") {
    how = argv[2];
    argc -= 2;
    argv += 2;
  }
  if (argc != 4 || !parse_length(argv[2], length) ||
      (how != "program" && how != "before" && how != "whole" && how != "scaled")) {
    std::fputs("usage: scan_label [--draw program|before|whole|scaled] LAYOUT LENGTH OUT.png\n", stderr);
    return 1;
  }
  const std::string_view layout = argv[1];
  const auto qr = tovira::render_qr(tovira::bench::uri_of_length(length), tovira::QrBackground::Solid);
  if (!qr) return 2;
  const auto modules = tovira::qr_symbol_modules(qr->width, qr->height);
  if (!modules) return 1;

  labelprinter::RgbaImage image;
  tovira::PlacedRect box;
  std::uint32_t margin = 0;
  tovira::QrPrintCheck check;
  const bool sticker = layout == "sticker";
  if (sticker) {
    image = tovira::compose_sticker(*qr);
    box = tovira::PlacedRect{300, 75, 450, 450};
    margin = kStickerMargin;
    check = tovira::check_qr_sticker(qr->width, qr->height);
  } else {
    const auto preset = tovira::bench::preset_named(layout);
    if (!preset) {
      std::fputs("unknown layout\n", stderr);
      return 1;
    }
    image = tovira::compose_m2_label(*qr, *preset, kFirst, kLast);
    box = tovira::plan_m2_label(tovira::load_label_font(), *preset, qr->width, qr->height, kFirst, kLast).qr_box;
    margin = kLabelMargin;
    check = tovira::check_qr_print(*preset, qr->width, qr->height, kFirst, kLast);
  }

  const double scaled = box.width / double(*modules + 2 * tovira::kQrQuietZoneModules);
  const std::uint32_t whole = tovira::whole_module_dots(box.width, *modules, margin);
  const double shrink = 1.0 - whole / scaled;
  double dots = check.module_dots;
  std::string verdict = verdict_of(check);
  if (how != "program") {
    bool use_whole = how == "whole";
    if (how == "before") {
      use_whole = whole >= 2 && (std::uint64_t{whole} * (*modules + 8) >= box.width || whole >= 8);
      const double before_dots = use_whole ? whole : scaled;
      verdict = sticker ? "-" : before_dots < 2 ? "refuse" : before_dots < 5 ? "warn" : "ok";
    } else {
      verdict = "-";
    }
    if (use_whole && whole == 0) return 1;
    // The square holds nothing but the code: clear it and draw the code anew.
    labelprinter::overlay(image, labelprinter::RgbaImage(box.width, box.height), box.x, box.y);
    if (use_whole) {
      const std::uint32_t side = *modules * whole;
      const std::int64_t inset = (std::int64_t{box.width} - side) / 2;
      labelprinter::overlay(image, tovira::qr_symbol_raster(*qr, *modules, whole), box.x + inset, box.y + inset);
      dots = whole;
    } else {
      labelprinter::overlay(
          image, labelprinter::resize_nearest(tovira::color_image_to_rgba(*qr), box.width, box.height), box.x, box.y);
      dots = scaled;
    }
  }
  const labelprinter::GrayImage bw = labelprinter::printed_dots(labelprinter::to_gray(image));
  if (auto saved = labelprinter::save_png(argv[3], labelprinter::to_rgba(bw)); !saved) {
    std::fprintf(stderr, "%s\n", saved.error().display().c_str());
    return 1;
  }
  std::printf("%u %.3f %u %.4f %.3f %s %lld %lld %u %u\n", *modules, scaled, whole, shrink, dots, verdict.c_str(),
              static_cast<long long>(box.x), static_cast<long long>(box.y), box.width, box.height);
  return 0;
}
