/*
 * Loads a record, validates it as a form and builds its link for the given day. Failures are
 * returned as text, not printed, so the caller picks the subject for report_error.
 */
#include "record_check.hpp"

#include "form/form_state.hpp"
#include "labelprinter/path_text.hpp"
#include "mailto/mailto.hpp"
#include "record/record_file.hpp"

namespace tovira::cli {

std::expected<CheckedRecord, std::string> read_checked_record(const std::filesystem::path& path,
                                                              std::chrono::year_month_day today) {
  auto opened = open_record(path);
  if (!opened) return std::unexpected(opened.error().message());
  FormState form{std::move(*opened), {}};
  if (!form.validate()) {
    std::string reasons;
    // The space goes before each message but the first, leaving none at either end.
    for (const std::string& message : form.errors) reasons += (reasons.empty() ? "" : " ") + message;
    return std::unexpected(std::move(reasons));
  }
  // Built before the next line moves form.info away.
  std::string link = build_uri(form.info, today);
  return CheckedRecord{labelprinter::path_to_utf8(path), std::move(form.info), std::move(link)};
}

void report_error(std::ostream& err, std::string_view subject, std::string_view reason) {
  err << "error: " << subject << ": " << reason << '\n';
}

void report_warning(std::ostream& err, std::string_view subject, std::string_view text) {
  err << "warning: " << subject << ": " << text << '\n';
}

}  // namespace tovira::cli
