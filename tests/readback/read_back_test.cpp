// Reading codes back from their dots: every label and sticker the program
// lets out reads back as its link, and spoilt dots are caught.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "codes.hpp"
#include "label/label.hpp"
#include "label/label_plan.hpp"
#include "label/sticker.hpp"
#include "qr/qr_image.hpp"
#include "readback/read_back.hpp"

namespace tovira {
namespace {

using testing::link_of_length;
using testing::with_band_wiped;

constexpr std::size_t kLinkLengths[] = {60, 400, 900, 1500};

QrImage code_for(const std::string& link, QrBackground background = QrBackground::Solid) {
  auto qr = render_qr(link, background);
  EXPECT_TRUE(qr) << qr.error();
  return qr ? *qr : QrImage{};
}

// Two dense codes the label check lets through (with its warning) whose
// modules come out at under three dots, unevenly: the reader finds no code
// in their dots, so they are refused. zbar happens to read both.
bool unreadable_on_label(LabelPreset preset, std::size_t length) {
  return (preset == LabelPreset::Mm50x30 && length == 900) || (preset == LabelPreset::Mm40x40 && length == 1500);
}

// Every preset with every link it agrees to print, name and phone line
// included: the dots the printer gets decode to the link, but for the two
// above. Dense codes (the ones the panel warns about) are among them.
TEST(ReadBack, EveryPrintableLabelReadsBackAsItsLink) {
  int dense_read = 0;
  for (const LabelPreset preset : kAllLabelPresets) {
    int printable = 0;
    for (const std::size_t length : kLinkLengths) {
      SCOPED_TRACE(std::string(size_text(preset)) + ", " + std::to_string(length) + " bytes");
      const std::string link = link_of_length(length);
      const QrImage qr = code_for(link);
      const LabelPlan plan = plan_label(preset, qr.width, qr.height, "Ada", "Lee", "(503) 555-0199");
      if (!plan.qr_check.printable()) continue;
      ++printable;
      const auto read = read_back(printer_dots(draw_label(plan, qr)), link);
      if (unreadable_on_label(preset, length)) {
        EXPECT_EQ(plan.qr_check.density, QrDensity::Dense);
        ASSERT_FALSE(read);
        EXPECT_EQ(read.error(), ReadbackError::NotFound);
        continue;
      }
      EXPECT_TRUE(read);
      if (read && plan.qr_check.density == QrDensity::Dense) ++dense_read;
    }
    EXPECT_GT(printable, 0) << size_text(preset);
  }
  EXPECT_GT(dense_read, 0);
}

TEST(ReadBack, StickersAndBareCodesReadBack) {
  for (const std::size_t length : kLinkLengths) {
    SCOPED_TRACE(std::to_string(length) + " bytes");
    const std::string link = link_of_length(length);
    const QrImage qr = code_for(link);
    const QrImage clear = code_for(link, QrBackground::Transparent);
    const StickerPlan plan = plan_sticker(qr.width, qr.height, "Ada", "Lee", "(503) 555-0199");
    EXPECT_TRUE(read_back(printer_dots(draw_sticker(plan, qr)), link));
    EXPECT_TRUE(read_back(printer_dots(draw_sticker(plan, clear)), link));
    // Transparent light modules are the paper, not black.
    EXPECT_TRUE(read_back(dots_on_paper(color_image_to_rgba(clear)), link));
  }
}

TEST(ReadBack, SpoiltDotsAreRefused) {
  const std::string link = link_of_length(900);
  const QrImage qr = code_for(link);
  const std::uint32_t side = qr.width;
  const struct {
    const char* what;
    labelprinter::GrayImage dots;
    ReadbackError error;
  } cases[] = {
      {"a band of modules wiped", printer_dots(color_image_to_rgba(with_band_wiped(qr))), ReadbackError::NotFound},
      // Under one dot per module no module survives as itself.
      {"drawn too small", printer_dots(labelprinter::resize_nearest(qr.view(), side / 12, side / 12)),
       ReadbackError::NotFound},
      {"a blank page", labelprinter::GrayImage(567, 827), ReadbackError::NotFound},
      {"no pixels", labelprinter::GrayImage{}, ReadbackError::NotFound},
      {"another link's code", printer_dots(color_image_to_rgba(code_for(link_of_length(899)))),
       ReadbackError::OtherText},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto read = read_back(c.dots, link);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error(), c.error);
  }
  // The same dots unspoilt do read: the cases above fail for their fault alone.
  EXPECT_TRUE(read_back(printer_dots(color_image_to_rgba(qr)), link));
}

// Transparent pixels: the printer ignores alpha and sees black; on paper
// they are white.
TEST(ReadBack, PrinterDotsIgnoreAlphaAndPaperDotsDoNot) {
  const labelprinter::RgbaImage clear(2, 1, {0, 0, 0, 0});
  EXPECT_EQ(printer_dots(clear).pixels, (std::vector<std::uint8_t>{0, 0}));
  EXPECT_EQ(dots_on_paper(clear).pixels, (std::vector<std::uint8_t>{255, 255}));
}

TEST(ReadBack, RefusalsAreOneSentenceNamingWhatHappened) {
  EXPECT_EQ(readback_refusal(ReadbackSubject::Label, RefusedAction::Printed),
            "This label's QR code did not read back as its link, so it was not printed; choose a larger label or "
            "shorten the notes.");
  EXPECT_EQ(readback_refusal(ReadbackSubject::Sticker, RefusedAction::Saved),
            "This sticker's QR code did not read back as its link, so it was not saved; shorten the notes.");
}

}  // namespace
}  // namespace tovira
