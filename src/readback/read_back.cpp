/*
 * Makes black-or-white dots from a picture, decodes the QR code in them and compares it byte for
 * byte with the expected link, and words the refusal for a failed check. Pictures become dots
 * through printer_dots, or through dots_on_paper when transparency should count as white, and such
 * dots are what read_back takes. Its error tells only the kind of failure; the sentence is built
 * separately from the subject and the action.
 */
#include "readback/read_back.hpp"

#include <exception>

#include "labelprinter/encoding.hpp"

#include <ZXing/DecodeHints.h>
#include <ZXing/ImageView.h>
#include <ZXing/ReadBarcode.h>
#include <ZXing/Result.h>

namespace tovira {

std::expected<void, ReadbackError> read_back(const labelprinter::GrayImage& dots, std::string_view link) {
  // The reader gets a bare pointer and two dimensions, so a pixel list shorter than they claim
  // would be read past its end. Widening before the multiplication keeps the product from wrapping
  // at 32 bits.
  if (dots.width == 0 || dots.height == 0 || dots.pixels.size() != std::size_t{dots.width} * dots.height)
    return std::unexpected(ReadbackError::NotFound);
  // The dots are already black or white: a fixed threshold reads them as
  // they are, where a local one might mend a damaged module. The code is
  // upright, never mirrored or turned, so no rotations are tried.
  ZXing::DecodeHints hints;
  hints.setFormats(ZXing::BarcodeFormat::QRCode)
      .setBinarizer(ZXing::Binarizer::FixedThreshold)
      .setTryRotate(false)
      .setTryHarder(true)
      .setTryDownscale(false)
      .setMaxNumberOfSymbols(1);
  try {
    const ZXing::ImageView view(dots.pixels.data(), static_cast<int>(dots.width), static_cast<int>(dots.height),
                                ZXing::ImageFormat::Lum);
    const ZXing::Result result = ZXing::ReadBarcode(view, hints);
    if (!result.isValid()) return std::unexpected(ReadbackError::NotFound);
    // Compares the raw bytes, not the reader's text, so no character set conversion can alter
    // either side. The string_view borrows from result and must not outlive it.
    const ZXing::ByteArray& bytes = result.bytes();
    const std::string_view read(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (read != link) return std::unexpected(ReadbackError::OtherText);
    return {};
  } catch (const std::exception&) {
    return std::unexpected(ReadbackError::ReaderFault);
  }
}

labelprinter::GrayImage printer_dots(labelprinter::RgbaView picture) {
  return labelprinter::printed_dots(labelprinter::to_gray(picture));
}

labelprinter::GrayImage dots_on_paper(labelprinter::RgbaView picture) {
  // Transparency has to be settled before the gray step, which ignores alpha: a (0, 0, 0, 0)
  // background would otherwise turn black like the modules.
  labelprinter::RgbaImage paper(picture.width, picture.height, labelprinter::kOpaqueWhite);
  labelprinter::overlay(paper, picture, 0, 0);
  return printer_dots(paper);
}

std::string readback_refusal(ReadbackSubject subject, RefusedAction action) {
  const std::string_view what = subject == ReadbackSubject::Label     ? "This label's QR code"
                                : subject == ReadbackSubject::Sticker ? "This sticker's QR code"
                                                                      : "This QR code";
  const std::string_view done = action == RefusedAction::Printed ? "printed" : "saved";
  const std::string_view remedy =
      subject == ReadbackSubject::Label ? "choose a larger label or shorten the notes" : "shorten the notes";
  return std::string(what) + " did not read back as its link, so it was not " + std::string(done) + "; " +
         std::string(remedy) + ".";
}

}  // namespace tovira
