// Writes, for OCR, the names of every script the label must print, as the
// printer prints them: each name composed on 50 × 30, 40 × 30 and 50 × 70 mm
// (with a QR code) and reduced to printed dots at the printer's threshold;
// then each line's planned ink is cut out with a white border (turned back
// to read left to right on the landscape labels) and halved in size, dots
// averaged to grey, as if seen from a little further away: Tesseract reads
// text about 30 pixels tall best, and these names are set at up to 72 dots.
// A mark cut off the label is missing from the cut-out too. One PNG per
// script, label and line, and a manifest that label_ocr.sh reads back with
// Tesseract, one process per language:
//
//   LANGUAGE <tab> FILE <tab> THE LINE
//
// usage: label_ocr_labels OUT_DIR
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "label/label.hpp"
#include "label/label_plan.hpp"
#include "labelprinter/encoding.hpp"
#include "labelprinter/png.hpp"
#include "labelprinter/raster.hpp"
#include "qr/qr_image.hpp"

namespace {

// Written plainly: these are scratch files, they need no durable save.
bool write_png(const std::filesystem::path& path, const labelprinter::RgbaImage& image, std::uint32_t dpi) {
  const auto bytes = labelprinter::encode_png(image, dpi);
  if (!bytes) return false;
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()));
  return file.good();
}


using labelprinter::RgbaImage;
using tovira::LabelPreset;

struct Name {
  const char* language;  // Tesseract's
  const char* first;
  const char* last;
};

// The scripts of issue 27 first, then the seven of the earlier label tests
// (the emoji of "Zoë 🥜" is not text to OCR; Zoë is).
constexpr Name kNames[] = {
    {"vie", "NGUYỄN", "TRẦN"},      {"tel", "లక్ష్మి", "రెడ్డి"},   {"mya", "အောင်", "မြင့်"},
    {"tha", "สมชาย", "ใจดี"},        {"chi_sim", "小明", "王芳"},    {"jpn", "花子", "山田"},
    {"ara", "ليلى", "حداد"},          {"heb", "נועה", "כהן"},         {"hin", "अनन्या", "शर्मा"},
    {"fra", "Zoë", "🥜"},          {"pol+ces", "Łucja", "Dvořák"},
};

constexpr LabelPreset kPresets[] = {LabelPreset::Mm50x30, LabelPreset::Mm40x30, LabelPreset::Mm50x70};

const char* file_tag(LabelPreset preset) {
  switch (preset) {
    case LabelPreset::Mm50x30: return "50x30";
    case LabelPreset::Mm40x30: return "40x30";
    case LabelPreset::Mm50x70: return "50x70";
    default: return "other";
  }
}

// Half the size, each pixel the mean of the 2 x 2 it covers.
RgbaImage halved(const RgbaImage& image) {
  RgbaImage out(image.width / 2, image.height / 2);
  for (std::uint32_t y = 0; y < out.height; ++y)
    for (std::uint32_t x = 0; x < out.width; ++x) {
      unsigned sum = 0;
      for (std::uint32_t dy = 0; dy < 2; ++dy)
        for (std::uint32_t dx = 0; dx < 2; ++dx) sum += image.at(2 * x + dx, 2 * y + dy)[0];
      std::uint8_t* p = out.at(x, y);
      p[0] = p[1] = p[2] = static_cast<std::uint8_t>((sum + 2) / 4);
      p[3] = 255;
    }
  return out;
}

RgbaImage crop(const RgbaImage& image, std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1) {
  RgbaImage out(static_cast<std::uint32_t>(x1 - x0), static_cast<std::uint32_t>(y1 - y0));
  labelprinter::overlay(out, image, -x0, -y0);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: label_ocr_labels OUT_DIR\n");
    return 2;
  }
  const std::filesystem::path out = argv[1];
  std::filesystem::create_directories(out);
  auto qr = tovira::render_qr("mailto:?to=pd&subject=OCR&body=OCR%20test", tovira::QrBackground::Solid);
  if (!qr) {
    std::fprintf(stderr, "label_ocr_labels: %s\n", qr.error().c_str());
    return 1;
  }
  std::ofstream manifest(out / "manifest.tsv", std::ios::binary);
  for (const Name& n : kNames)
    for (const LabelPreset preset : kPresets) {
      const tovira::LabelPlan plan = tovira::plan_label(preset, qr->width, qr->height, n.first, n.last);
      if (!plan.layout.name || !plan.layout.name->ink) {
        std::fprintf(stderr, "label_ocr_labels: no name planned for %s on %s\n", n.first,
                     std::string(tovira::display_text(preset)).c_str());
        return 1;
      }
      const RgbaImage printed =
          labelprinter::to_rgba(labelprinter::printed_dots(labelprinter::to_gray(tovira::draw_label(plan, *qr))));
      const tovira::NameLayout& name = *plan.layout.name;
      std::string language = n.language;
      for (char& c : language)
        if (c == '+') c = '-';
      for (std::size_t i = 0; i < name.line_ink.size(); ++i) {
        // An emoji is drawn, not read.
        if (!name.line_ink[i] || name.lines[i] == "🥜") continue;
        // The line's ink and a white border a reader expects; nothing else of
        // the label (the code, the other line) comes along.
        const tovira::PixelBox ink = *name.line_ink[i];
        constexpr std::int64_t kBorder = 24;
        RgbaImage framed(static_cast<std::uint32_t>(ink.width() + 2 * kBorder),
                         static_cast<std::uint32_t>(ink.height() + 2 * kBorder));
        labelprinter::overlay(framed, crop(printed, ink.x0, ink.y0, ink.x1, ink.y1), kBorder, kBorder);
        // Turned back a quarter (three quarters clockwise) to read left to right.
        if (name.style == tovira::NameStyle::TurnedBlock)
          for (int turn = 0; turn < 3; ++turn) framed = labelprinter::rotate_quarter_cw(framed);
        const std::string file = language + "-" + file_tag(preset) + "-" + std::to_string(i + 1) + ".png";
        if (!write_png(out / file, halved(framed), 150)) {
          std::fprintf(stderr, "label_ocr_labels: could not write %s\n", file.c_str());
          return 1;
        }
        manifest << n.language << '\t' << file << '\t' << name.lines[i] << '\n';
      }
    }
  return manifest.good() ? 0 : 1;
}
