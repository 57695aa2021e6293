// Writes, for OCR, the names of every script the label must print, as the
// printer prints them: each name composed on 50 × 30, 40 × 30 and 50 × 70 mm
// (with a QR code) and reduced to printed dots at the printer's threshold;
// then each line's planned ink is cut out with a white border (turned back
// to read left to right on the landscape labels) and halved in size, dots
// averaged to grey, as if seen from a little further away: Tesseract reads
// text about 30 pixels tall best, and these names are set at up to 72 dots.
// A mark cut off the label is missing from the cut-out too. The phone line
// is cut out the same way from every label that prints it and from the
// sticker. One PNG per script, label and line (and per phone line), and a
// manifest that label_ocr.sh reads back with Tesseract, one process per
// language:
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
#include "label/sticker.hpp"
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
    case LabelPreset::Mm40x40: return "40x40";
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

// One line's ink and the white border a reader expects; nothing else of the
// label (the code, another line) comes along. Turned lines are turned back
// a quarter (three quarters clockwise) to read left to right.
RgbaImage framed_line(const RgbaImage& printed, const tovira::PixelBox& ink, bool turned) {
  constexpr std::int64_t kBorder = 24;
  RgbaImage framed(static_cast<std::uint32_t>(ink.width() + 2 * kBorder),
                   static_cast<std::uint32_t>(ink.height() + 2 * kBorder));
  labelprinter::overlay(framed, crop(printed, ink.x0, ink.y0, ink.x1, ink.y1), kBorder, kBorder);
  if (turned)
    for (int turn = 0; turn < 3; ++turn) framed = labelprinter::rotate_quarter_cw(framed);
  return framed;
}

RgbaImage printed_dots(const RgbaImage& image) {
  return labelprinter::to_rgba(labelprinter::printed_dots(labelprinter::to_gray(image)));
}

constexpr const char* kPhone = "(503) 555-0199";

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
      const RgbaImage printed = printed_dots(tovira::draw_label(plan, *qr));
      const tovira::NameLayout& name = *plan.layout.name;
      std::string language = n.language;
      for (char& c : language)
        if (c == '+') c = '-';
      for (std::size_t i = 0; i < name.line_ink.size(); ++i) {
        // An emoji is drawn, not read.
        if (!name.line_ink[i] || name.lines[i] == "🥜") continue;
        const RgbaImage framed = framed_line(printed, *name.line_ink[i], name.style == tovira::NameStyle::TurnedBlock);
        const std::string file = language + "-" + file_tag(preset) + "-" + std::to_string(i + 1) + ".png";
        if (!write_png(out / file, halved(framed), 150)) {
          std::fprintf(stderr, "label_ocr_labels: could not write %s\n", file.c_str());
          return 1;
        }
        manifest << n.language << '\t' << file << '\t' << name.lines[i] << '\n';
      }
    }

  // The phone line of every label that prints it beside a short name, and of
  // the sticker, which prints it in the picture as saved (no printer's dots).
  const auto write_phone = [&](const std::string& file, const RgbaImage& image, const tovira::NameLayout& phone) {
    if (!phone.ink ||
        !write_png(out / file, halved(framed_line(image, *phone.ink, phone.style == tovira::NameStyle::TurnedBlock)),
                   150)) {
      std::fprintf(stderr, "label_ocr_labels: could not write %s\n", file.c_str());
      return false;
    }
    manifest << "eng\t" << file << '\t' << kPhone << '\n';
    return true;
  };
  for (const LabelPreset preset :
       {LabelPreset::Mm50x70, LabelPreset::Mm40x40, LabelPreset::Mm50x30, LabelPreset::Mm40x30}) {
    const tovira::LabelPlan plan = tovira::plan_label(preset, qr->width, qr->height, "Ana", "Lee", kPhone);
    const std::string tag = file_tag(preset);
    if (!plan.layout.phone) {
      std::fprintf(stderr, "label_ocr_labels: no phone line planned on %s\n", tag.c_str());
      return 1;
    }
    if (!write_phone("phone-" + tag + ".png", printed_dots(tovira::draw_label(plan, *qr)), *plan.layout.phone))
      return 1;
  }
  const tovira::StickerPlan sticker = tovira::plan_sticker(qr->width, qr->height, "Ana", "Lee", kPhone);
  if (!sticker.phone) {
    std::fprintf(stderr, "label_ocr_labels: no phone line planned on the sticker\n");
    return 1;
  }
  if (!write_phone("phone-sticker.png", tovira::draw_sticker(sticker, *qr), *sticker.phone)) return 1;
  return manifest.good() ? 0 : 1;
}
