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
  std::string_view first;                     // Label only: the name parts as labels print them
  std::string_view last;

  static ExportLayout of(ExportedImage image) { return {image, LabelPreset::Mm50x30, {}, {}}; }
  static ExportLayout label(LabelPreset preset, std::string_view first, std::string_view last) {
    return {ExportedImage::Label, preset, first, last};
  }
};

// What the label plan warned about; both empty for the QR code and the sticker.
struct ExportNotes {
  std::string missing_fonts;  // LabelPlan::missing_fonts
  std::string small_name;     // LabelPlan::small_name
};

// Composes `layout` from `qr` and replaces `path` with it, whole or not at
// all. The error is the reason alone, for after "Could not save ...: " (a
// name that is not a .png file, an encoding failure, the file library's
// refusal).
[[nodiscard]] std::expected<ExportNotes, std::string> save_export_png(const std::filesystem::path& path,
                                                                      const QrImage& qr, const ExportLayout& layout);

// "Saved QR code to PATH", "Saved sticker layout to PATH", "Saved M2 label
// layout to PATH".
[[nodiscard]] std::string saved_line(ExportedImage image, const std::filesystem::path& path);

}  // namespace tovira
