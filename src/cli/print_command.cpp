/*
 * Prints labels in two passes. The first turns every record into a LabelJob and reports each one
 * that is refused; the second runs only if none was, and sends the jobs one after another. The
 * jobs hold all that printing needs, so no record file is read again between labels. A stop is
 * looked for before each job and is also handed to the running one.
 */
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cli/run.hpp"
#include "form/form_state.hpp"
#include "label/label_plan.hpp"
#include "labelprinter/path_text.hpp"
#include "print/print_job.hpp"
#include "print/print_with_transport.hpp"
#include "qr/qr_image.hpp"
#include "record_check.hpp"

namespace tovira::cli {
namespace {

// A record that passed every check, ready to print.
struct LabelJob {
  std::string name;
  QrImage qr;
  std::string first;
  std::string last;
  std::string phone;                  // the phone line the label prints, or ""
  std::vector<std::string> warnings;  // what the print panel would show in amber
};

// The checks the print panel makes before it starts a job: a valid form, a
// code, and a code that scans on the label.
std::expected<LabelJob, std::string> prepare_job(const CheckedRecord& record, LabelPreset preset) {
  auto qr = render_qr(record.link, QrBackground::Solid);
  if (!qr) return std::unexpected(std::move(qr.error()));
  auto [first, last] = label_name_parts(record.info);
  std::string phone = label_phone_line(record.info);
  // The plan reads the code and the texts, so it has to be made before they are moved into the job
  // below.
  const LabelPlan plan = plan_label(preset, qr->width, qr->height, first, last, phone);
  if (!plan.qr_check.printable()) return std::unexpected(plan.qr_check.message);
  LabelJob job{record.name, std::move(*qr), std::move(first), std::move(last), std::move(phone), {}};
  // A code too dense to scan was refused above; Dense here still prints, with a warning.
  if (plan.qr_check.density == QrDensity::Dense) job.warnings.push_back(plan.qr_check.message);
  if (!plan.missing_fonts.empty()) job.warnings.push_back(plan.missing_fonts);
  if (!plan.small_name.empty()) job.warnings.push_back(plan.small_name);
  if (!plan.phone_note.empty()) job.warnings.push_back(plan.phone_note);
  return job;
}

std::string labels(std::uint16_t count) { return std::to_string(count) + (count == 1 ? " label" : " labels"); }

}  // namespace

int run_print(const PrintCommand& command, const RunContext& context) {
  std::vector<LabelJob> jobs;
  bool refused = false;
  // A bad record does not end this loop, so one run names them all.
  for (const std::filesystem::path& path : command.records) {
    const auto record = read_checked_record(path, context.today);
    // A failed read becomes a failed job, so both kinds of refusal share one report.
    auto job = record ? prepare_job(*record, command.preset) : std::unexpected(record.error());
    if (!job) {
      report_error(context.err, labelprinter::path_to_utf8(path), job.error());
      refused = true;
    } else {
      jobs.push_back(std::move(*job));
    }
  }
  if (refused) return kExitFailed;

  const std::size_t total = jobs.size();
  for (std::size_t i = 0; i < total; ++i) {
    const LabelJob& job = jobs[i];
    // Only the first job not started is named: a stop after record 1 of 3 reports record 2 and
    // says nothing of record 3.
    if (context.stop.stop_requested()) {
      report_error(context.err, job.name, "not printed: the print was stopped");
      return kInterruptedExitCode;
    }
    // std::endl flushes, so the line shows before the wait for the printer.
    context.out << "Printing " << i + 1 << " of " << total << ": " << job.name << "\u2026" << std::endl;
    for (const std::string& warning : job.warnings) report_warning(context.err, job.name, warning);
    // Stays empty until the printer reports a count, which keeps "no count yet" apart from a count
    // of 0.
    std::optional<std::uint16_t> counted;  // the printer's last count of printed labels
    JobControl control{.copies = command.copies,
                       .stop = context.stop,
                       .on_pages = [&](std::uint16_t printed, std::uint16_t copies) {
                         counted = printed;
                         if (copies > 1 && printed > 0)
                           context.err << job.name << ": " << printed << " of " << copies << " printed" << std::endl;
                       }};
    const auto printed = print_label(command.address, job.qr, command.density, command.preset, job.first, job.last,
                                     job.phone, context.clock, control);
    // Stopped after 1 of 2 copies, the message reads "Print cancelled after 1 of 2 labels."
    if (!printed) {
      // A job the stop ended says how far the printer got, as the labelprinter tool does.
      if (printed.error() == kPrintCancelledMessage && counted)
        report_error(context.err, job.name,
                     "Print cancelled after " + std::to_string(*counted) + " of " + labels(command.copies) + ".");
      else
        report_error(context.err, job.name, printed.error());
      // Any failure counts as interrupted once a stop was requested, whatever its message.
      return context.stop.stop_requested() ? kInterruptedExitCode : kExitFailed;
    }
    context.out << "Printed " << job.name << ": " << labels(command.copies) << '.' << std::endl;
  }
  context.out << total << (total == 1 ? " record" : " records") << " printed." << std::endl;
  return kExitDone;
}

}  // namespace tovira::cli
