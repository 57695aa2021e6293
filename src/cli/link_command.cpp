/*
 * Prints a record's link: read_checked_record reads, checks and builds it, and errors go to `err`,
 * so `out` carries the link alone.
 */
#include "cli/run.hpp"
#include "labelprinter/path_text.hpp"
#include "record_check.hpp"

namespace tovira::cli {

int run_link(const LinkCommand& command, const RunContext& context) {
  const auto record = read_checked_record(command.record, context.today);
  if (!record) {
    report_error(context.err, labelprinter::path_to_utf8(command.record), record.error());
    return kExitFailed;
  }
  context.out << record->link << '\n';
  return kExitDone;
}

}  // namespace tovira::cli
