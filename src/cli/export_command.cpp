/*
 * Turns one record file into one PNG: the record is read and checked, its link is rendered as a QR
 * code, a path and a layout are chosen, and the image is saved. A failure in reading, rendering or
 * saving reports one error line and ends with kExitFailed. Warnings come after the save and leave
 * the status at kExitDone.
 */
#include "cli/run.hpp"
#include "export/export_image.hpp"
#include "export/file_names.hpp"
#include "form/form_state.hpp"
#include "label/sticker.hpp"
#include "labelprinter/path_text.hpp"
#include "qr/qr_image.hpp"
#include "record_check.hpp"

namespace tovira::cli {
namespace {

SavedFile saved_file(ExportedImage image) {
  switch (image) {
    case ExportedImage::QrCode: return SavedFile::QrCode;
    case ExportedImage::Sticker: return SavedFile::Sticker;
    case ExportedImage::Label: return SavedFile::Label;
  }
  // Reached only by a value outside the enumerators; without a default case, compilers can warn
  // when one is added.
  return SavedFile::QrCode;
}

}  // namespace

int run_export(const ExportCommand& command, const RunContext& context) {
  const auto record = read_checked_record(command.record, context.today);
  if (!record) {
    report_error(context.err, labelprinter::path_to_utf8(command.record), record.error());
    return kExitFailed;
  }
  const auto qr = render_qr(record->link, QrBackground::Solid);
  if (!qr) {
    report_error(context.err, record->name, qr.error());
    return kExitFailed;
  }
  // The proposed name carries no folder, so the file lands in the current one: the stem "ana" with
  // --label 40x40 gives ana-label-40x40.png.
  const std::filesystem::path path =
      command.out.value_or(labelprinter::path_from_utf8(proposed_file_name(
          saved_file(command.image), child_name_for_files(record->info), command.preset)));
  const std::string file = labelprinter::path_to_utf8(path);

  const auto [first, last] = label_name_parts(record->info);
  const std::string phone = label_phone_line(record->info);
  const ExportLayout layout = [&] {
    switch (command.image) {
      case ExportedImage::Label: return ExportLayout::label(command.preset, first, last, phone);
      case ExportedImage::Sticker: return ExportLayout::sticker(first, last, phone);
      case ExportedImage::QrCode: break;
    }
    // The bare code carries no text, so the name parts and phone line are left out.
    return ExportLayout::of(ExportedImage::QrCode);
  }();
  const auto saved = save_export_png(path, *qr, layout);
  if (!saved) {
    report_error(context.err, file, saved.error().reason);
    return kExitFailed;
  }
  context.out << saved_line(command.image, path) << '\n';
  if (command.image == ExportedImage::Sticker) {
    // Saved either way, as in the window; the verdict is only told.
    if (const QrPrintCheck check = check_qr_sticker(qr->width, qr->height); check.density != QrDensity::Fine)
      report_warning(context.err, file, check.message);
  }
  // An empty note means there is nothing to warn about.
  for (const std::string* note : {&saved->missing_fonts, &saved->small_name, &saved->phone_note})
    if (!note->empty()) report_warning(context.err, file, *note);
  return kExitDone;
}

}  // namespace tovira::cli
