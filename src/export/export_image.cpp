/*
 * Draws the image a layout asks for, checks that its code still reads back as the link, and only
 * then writes the PNG. save_export_png picks the drawing, save_read_back does the check and
 * save_png_file the writing, and an error from any of them is passed up unchanged. What the
 * sticker or label plan warned about comes back as ExportNotes, a success with remarks.
 */
#include "export/export_image.hpp"

#include <optional>

#include "label/label_plan.hpp"
#include "label/sticker.hpp"
#include "labelprinter/file_write.hpp"
#include "labelprinter/path_text.hpp"
#include "labelprinter/png.hpp"
#include "readback/read_back.hpp"

namespace tovira {
namespace {

// The image library checks the name and encodes; the file library replaces
// the file whole or not at all.
std::expected<void, ExportError> save_png_file(const std::filesystem::path& path, const labelprinter::RgbaImage& image,
                                               std::optional<std::uint32_t> dpi) {
  // Checked first, so a bad name is refused before the work of encoding.
  if (auto named = labelprinter::check_png_file_name(path); !named)
    return std::unexpected(ExportError{named.error().message()});
  auto bytes = labelprinter::encode_png(image, dpi);
  if (!bytes) return std::unexpected(ExportError{bytes.error().message()});
  if (auto written = labelprinter::write_file_atomically(path, *bytes); !written)
    return std::unexpected(ExportError{written.error().message()});
  return {};
}

// A code that does not read back as its link is not saved. Labels and
// stickers are read as the printer's dots, as they would print; the bare
// code, which may have a transparent background, as it looks on white paper.
std::expected<void, ExportError> save_read_back(const std::filesystem::path& path, const labelprinter::RgbaImage& image,
                                                std::optional<std::uint32_t> dpi, const QrImage& qr,
                                                ReadbackSubject subject) {
  const labelprinter::GrayImage dots = subject == ReadbackSubject::QrCode ? dots_on_paper(image) : printer_dots(image);
  // The true marks the error as unreadable, which makes status_line show the reason alone. Nothing
  // has been written at this point.
  if (!read_back(dots, qr.link))
    return std::unexpected(ExportError{readback_refusal(subject, RefusedAction::Saved), true});
  return save_png_file(path, image, dpi);
}

}  // namespace

std::expected<ExportNotes, ExportError> save_export_png(const std::filesystem::path& path, const QrImage& qr,
                                                        const ExportLayout& layout) {
  switch (layout.image) {
    case ExportedImage::QrCode:
      // No dpi is given, as the bare code has no printed size of its own.
      if (auto saved = save_read_back(path, color_image_to_rgba(qr), std::nullopt, qr, ReadbackSubject::QrCode); !saved)
        return std::unexpected(saved.error());
      return ExportNotes{};
    case ExportedImage::Sticker: {
      const StickerPlan plan = plan_sticker(qr.width, qr.height, layout.first, layout.last, layout.phone);
      if (auto saved = save_read_back(path, draw_sticker(plan, qr), kExportDpi, qr, ReadbackSubject::Sticker); !saved)
        return std::unexpected(saved.error());
      return ExportNotes{fonts::missing_font_message(plan.missing), {}, {}};
    }
    case ExportedImage::Label: {
      // Not const, so that its notes can be moved out once the label is drawn and saved.
      LabelPlan plan = plan_label(layout.preset, qr.width, qr.height, layout.first, layout.last, layout.phone);
      if (auto saved = save_read_back(path, draw_label(plan, qr), kExportDpi, qr, ReadbackSubject::Label); !saved)
        return std::unexpected(saved.error());
      return ExportNotes{std::move(plan.missing_fonts), std::move(plan.small_name), std::move(plan.phone_note)};
    }
  }
  return std::unexpected(ExportError{"unknown kind of image"});
}

// With "Could not save PNG" and the reason "disk full" this gives "Could not save PNG: disk full";
// an unreadable code's reason is already a whole sentence.
std::string ExportError::status_line(std::string_view could_not) const {
  if (unreadable) return reason;
  return std::string(could_not) + ": " + reason;
}

// Joins the notes that are not empty with single spaces, in a fixed order; with none it returns
// "", which callers test for.
std::string ExportNotes::sentences() const {
  std::string text;
  for (const std::string* note : {&missing_fonts, &small_name, &phone_note}) {
    if (note->empty()) continue;
    if (!text.empty()) text += ' ';
    text += *note;
  }
  return text;
}

// Has no full stop, so that callers can append notes or a line end.
std::string saved_line(ExportedImage image, const std::filesystem::path& path) {
  const std::string where = labelprinter::path_to_utf8(path);
  switch (image) {
    case ExportedImage::QrCode: return "Saved QR code to " + where;
    case ExportedImage::Sticker: return "Saved sticker layout to " + where;
    case ExportedImage::Label: return "Saved M2 label layout to " + where;
  }
  return "Saved " + where;
}

}  // namespace tovira
