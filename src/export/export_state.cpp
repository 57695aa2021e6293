/*
 * Runs the window's three "Save" actions and words the descriptions shown for the layouts. Each
 * action renders the payload afresh, asks the dialog for a path, saves through save_export_png and
 * leaves its outcome in status and status_is_error. Rendering comes first, so the dialog does not
 * open when there is no code to save. A cancelled dialog leaves the previous status in place.
 */
#include "export/export_state.hpp"

#include <charconv>
#include <filesystem>

#include "export/export_image.hpp"
#include "label/sticker.hpp"
#include "labelprinter/numeric.hpp"

namespace tovira {
namespace {

// A missing payload and one that cannot be rendered both give nothing, so the callers answer both
// with the same request to generate a code.
std::optional<QrImage> render(const std::optional<std::string>& payload, QrBackground background) {
  if (!payload) return std::nullopt;
  auto image = render_qr(*payload, background);
  if (!image) return std::nullopt;
  return std::move(*image);
}

}  // namespace

// Sets the text and its error flag together, so a success never keeps the flag of an earlier
// failure.
void ExportState::set_status(std::string text, bool is_error) {
  status = std::move(text);
  status_is_error = is_error;
}

// The dialog has three outcomes: an error, an empty path when the user cancels, or a path to save
// to.
void ExportState::save_qr_png(const std::optional<std::string>& payload, QrBackground background,
                              SaveDialog& dialog, std::string_view child_name) {
  const std::optional<QrImage> qr = render(payload, background);
  if (!qr) return set_status("Generate a QR code before saving.", true);
  const auto answer = dialog.ask(proposed_file_name(SavedFile::QrCode, child_name), kPngFilterName, kPngExtension);
  if (!answer) return set_status("Could not save PNG: " + answer.error(), true);
  const std::optional<std::filesystem::path>& path = *answer;
  if (!path) return;  // cancelled
  if (auto saved = save_export_png(*path, *qr, ExportLayout::of(ExportedImage::QrCode)); !saved)
    return set_status(saved.error().status_line("Could not save PNG"), true);
  // The notes are not used here, since save_export_png returns them empty for a bare code.
  set_status(saved_line(ExportedImage::QrCode, *path), false);
}

namespace {

// The saved line and what the plan warned about, as one status.
std::string with_notes(std::string line, const ExportNotes& notes) {
  // Without notes the line stays as it is; with them it becomes "Saved ... to FILE. " and the
  // sentences.
  if (const std::string sentences = notes.sentences(); !sentences.empty()) line += ". " + sentences;
  return line;
}

}  // namespace

// Follows the same steps as save_qr_png, but adds the plan's notes to the status.
void ExportState::save_sticker(const std::optional<std::string>& payload, QrBackground background,
                               SaveDialog& dialog, std::string_view child_name, std::string_view first,
                               std::string_view last, std::string_view phone) {
  const std::optional<QrImage> qr = render(payload, background);
  if (!qr) return set_status("Generate a QR code before exporting a sticker layout.", true);
  const auto answer = dialog.ask(proposed_file_name(SavedFile::Sticker, child_name), kPngFilterName, kPngExtension);
  if (!answer) return set_status("Could not save sticker layout: " + answer.error(), true);
  const std::optional<std::filesystem::path>& path = *answer;
  if (!path) return;  // cancelled
  const auto saved = save_export_png(*path, *qr, ExportLayout::sticker(first, last, phone));
  if (!saved) return set_status(saved.error().status_line("Could not save sticker layout"), true);
  set_status(with_notes(saved_line(ExportedImage::Sticker, *path), *saved), false);
}

void ExportState::save_m2_label(const std::optional<std::string>& payload, QrBackground background,
                                std::string_view first, std::string_view last, LabelPreset preset,
                                SaveDialog& dialog, std::string_view child_name, std::string_view phone) {
  const std::optional<QrImage> qr = render(payload, background);
  if (!qr) return set_status("Generate a QR code before exporting an M2 label layout.", true);
  // The preset goes into the name as well as the layout, so labels of different sizes get
  // different proposals for a named child.
  const auto answer = dialog.ask(proposed_file_name(SavedFile::Label, child_name, preset), kPngFilterName, kPngExtension);
  if (!answer) return set_status("Could not save M2 label layout: " + answer.error(), true);
  const std::optional<std::filesystem::path>& path = *answer;
  if (!path) return;  // cancelled
  const auto saved = save_export_png(*path, *qr, ExportLayout::label(preset, first, last, phone));
  if (!saved) return set_status(saved.error().status_line("Could not save M2 label layout"), true);
  set_status(with_notes(saved_line(ExportedImage::Label, *path), *saved), false);
}

std::string sticker_description() {
  // One decimal, written without the C locale so the point stays a point.
  const auto inches = [](double value) {
    char text[32];
    // to_chars writes no terminating zero, so the returned end gives the text its length. A value
    // of 2 becomes 2.0 and the inch mark follows.
    const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 1).ptr;
    return std::string(text, end) + "\"";
  };
  return "Sticker layout: " + inches(kStickerWidthInches) + " x " + inches(kStickerHeightInches) + " at " +
         std::to_string(labelprinter::round_saturating<int>(kStickerDotsPerInch)) + " DPI with a " +
         inches(kStickerQrInches) + " QR code.";
}

// The size comes from the preset's row: 50 and 30 give "50×30 mm". The resolution is kExportDpi,
// the one save_export_png writes into the file.
std::string label_layout_description(LabelPreset preset) {
  const LabelSizeRow& row = label_size(preset);
  const std::string size = std::to_string(row.width_mm) + "\u00D7" + std::to_string(row.height_mm) + " mm";
  return "M2 label layout (" + size + "): " + std::string(row.layout_text) + " at " + std::to_string(kExportDpi) +
         " DPI (matches Print label size).";
}

}  // namespace tovira
