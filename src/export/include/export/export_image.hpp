// Making one of the three saved pictures from a rendered code and writing it
// as a PNG file: what the "Save" panel's buttons and `tovira-qr export` do
// once they know the file.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "label/label.hpp"
#include "labelprinter/encoding.hpp"
#include "qr/qr_image.hpp"

namespace tovira {

// Sticker and label PNGs record this resolution so they print at their real size.
inline constexpr std::uint32_t kExportDpi = labelprinter::kDotsPerInch;

enum class ExportedImage : std::uint8_t {
  QrCode,   // the QR image unscaled, without a resolution
  Sticker,  // compose_sticker, 300 dpi
  Label,    // the label plan's drawing for the preset and the name parts, 300 dpi
};

struct ExportLayout {
  ExportedImage image = ExportedImage::QrCode;
  LabelPreset preset = LabelPreset::Mm50x30;  // Label only
  // Label and sticker: the name parts as labels print them, and the phone
  // line ("" for none; the sticker carries the name only with a phone).
  std::string_view first;
  std::string_view last;
  std::string_view phone;

  static ExportLayout of(ExportedImage image) { return {image, LabelPreset::Mm50x30, {}, {}, {}}; }
  static ExportLayout sticker(std::string_view first, std::string_view last, std::string_view phone) {
    return {ExportedImage::Sticker, LabelPreset::Mm50x30, first, last, phone};
  }
  static ExportLayout label(LabelPreset preset, std::string_view first, std::string_view last,
                            std::string_view phone = {}) {
    return {ExportedImage::Label, preset, first, last, phone};
  }
};

// What the plan warned about; all empty for the QR code.
struct ExportNotes {
  std::string missing_fonts;  // characters of the name or phone no font draws
  std::string small_name;     // LabelPlan::small_name
  std::string phone_note;     // LabelPlan::phone_note: the phone did not fit

  // The notes as sentences to follow the saved line, or "".
  std::string sentences() const;
};

// Why a picture was not saved.
struct ExportError {
  // A name that is not a .png file, an encoding failure, the file library's
  // refusal: the reason alone, for after "Could not save ...: ". Or, when
  // `unreadable`, a whole sentence (readback_refusal).
  std::string reason;
  // The picture's code did not read back as its link; nothing was written.
  bool unreadable = false;

  // The status line: the sentence alone when unreadable, otherwise
  // `could_not` ("Could not save PNG") + ": " + reason.
  [[nodiscard]] std::string status_line(std::string_view could_not) const;
};

// Composes `layout` from `qr`, reads its code back from the picture's dots
// (the printer's dots for a label or sticker, the bare code on white paper)
// and, only when it reads as qr.link, replaces `path` with it, whole or not
// at all.
[[nodiscard]] std::expected<ExportNotes, ExportError> save_export_png(const std::filesystem::path& path,
                                                                      const QrImage& qr, const ExportLayout& layout);

// "Saved QR code to PATH", "Saved sticker layout to PATH", "Saved M2 label
// layout to PATH".
[[nodiscard]] std::string saved_line(ExportedImage image, const std::filesystem::path& path);

}  // namespace tovira
